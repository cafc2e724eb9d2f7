#pragma once

// Base class of a VST 2 effect: owns the AEffect record the host sees, turns dispatcher opcodes
// into virtual operations and wraps the host callback. Derived effects override what they need;
// every other operation keeps the answer given here.

#include "vst2/VstInterface.h"

#include <atomic>
#include <cstddef>

namespace tessivane {

class AEffEditor;

// Bytes, terminating zero included, that we ever write into a host's text buffer. The texts of
// this effect fit them, and every host checked passes 64 bytes or more (the documented sizes of
// some fields are smaller than the names hosts show in practice).
inline constexpr std::size_t kParamTextBytes = 24;    // parameter names, labels, display texts
inline constexpr std::size_t kProgramNameBytes = 24;  // program names
inline constexpr std::size_t kEffectNameBytes = 32;   // effect name
inline constexpr std::size_t kVendorTextBytes = 64;   // vendor and product strings

class AudioEffect {
public:
    AudioEffect(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect(); // deletes the editor, if any

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() noexcept { return &aeffect; }

    // ---- Called by the host through the dispatcher ----------------------------------------

    // Turns one dispatcher call into the virtual operation it names. Unknown opcodes answer 0.
    // effClose deletes this object and answers 1.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    virtual void open() {}
    virtual void close() {}

    // [parameter thread]
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Sets the parameter, then tells the host (audioMasterAutomate). Used by the editor.
    virtual void setParameterAutomated(VstInt32 index, float value);

    // [audio thread] accumulating and replacing forms.
    virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
    virtual void processReplacing(float** /*inputs*/, float** /*outputs*/,
                                  VstInt32 /*sampleFrames*/) {}
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                        VstInt32 /*sampleFrames*/) {}

    // Programs. setProgram is reached from the host only for 0 <= program < numPrograms.
    virtual VstInt32 getProgram() { return curProgram.load(std::memory_order_relaxed); }
    virtual void setProgram(VstInt32 program) { curProgram.store(program, std::memory_order_relaxed); }
    // `name` is the host's zero-terminated text of any length.
    virtual void setProgramName(const char* /*name*/) {}
    // Writes at most kProgramNameBytes bytes, zero included.
    virtual void getProgramName(char* name) { name[0] = 0; }

    // Parameter texts: each writes at most kParamTextBytes bytes, zero included.
    virtual void getParameterLabel(VstInt32 /*index*/, char* /*label*/) {}
    virtual void getParameterDisplay(VstInt32 /*index*/, char* /*text*/) {}
    virtual void getParameterName(VstInt32 /*index*/, char* /*text*/) {}

    // Chunks: not used; programs travel as parameter values.
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/) { return 0; }

    // Set-up; the host calls these while processing is stopped.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    virtual void suspend() {}
    virtual void resume() {}

    // ---- Host callback wrappers ------------------------------------------------------------

    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    // ---- Set-up of the AEffect record -------------------------------------------------------

    void setUniqueID(VstInt32 id) noexcept { aeffect.uniqueID = id; }
    void setNumInputs(VstInt32 count) noexcept { aeffect.numInputs = count; }
    void setNumOutputs(VstInt32 count) noexcept { aeffect.numOutputs = count; }
    void setInitialDelay(VstInt32 frames) noexcept { aeffect.initialDelay = frames; }
    void setEffectVersion(VstInt32 version) noexcept { aeffect.version = version; }
    void canProcessReplacing(bool state = true) noexcept { setFlag(effFlagsCanReplacing, state); }
    void canMono(bool state = true) noexcept { setFlag(effFlagsCanMono, state); }
    void programsAreChunks(bool state = true) noexcept { setFlag(effFlagsProgramChunks, state); }

    // The editor belongs to the effect from here on; setting one raises effFlagsHasEditor,
    // clearing it lowers the flag.
    virtual void setEditor(AEffEditor* newEditor) noexcept;
    AEffEditor* getEditor() const noexcept { return editor; }

    float getSampleRate() const noexcept { return sampleRate; }
    VstInt32 getBlockSize() const noexcept { return blockSize; }
    VstInt32 getNumPrograms() const noexcept { return numPrograms; }
    VstInt32 getNumParams() const noexcept { return numParams; }
    audioMasterCallback getAudioMaster() const noexcept { return audioMaster; }

    // ---- Text helpers (all bounded, always zero-terminated when size > 0) -------------------

    // Copies at most size - 1 characters of `source` and a terminating zero.
    static void copyText(char* destination, const char* source, std::size_t size) noexcept;
    // The integer right-aligned in seven characters, as "%7d" prints it.
    static void long2string(long value, char* text, std::size_t size = kParamTextBytes) noexcept;
    // The number in eight characters: sign, integer digits, the point and as many fraction
    // digits as fill eight (160 -> "160.0000", 0.67 -> "0.670000"). Longer integer parts are
    // printed whole, without fraction.
    static void float2string(float value, char* text, std::size_t size = kParamTextBytes) noexcept;

protected:
    void setFlag(VstInt32 flag, bool state) noexcept;
    // Calls the host with this effect; answers 0 when there is no host.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    // Hosts automate parameters from the audio thread while their other thread changes the
    // program; the number itself is all that is shared, so relaxed order is enough.
    std::atomic<VstInt32> curProgram{0};
    AEffect aeffect;
};

} // namespace tessivane
