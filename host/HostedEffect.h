#pragma once

#include "host/HostCall.h"
#include "host/PluginLibrary.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// What the host answers to the plug-in's queries.
struct HostSettings {
    VstIntPtr versionAnswer = 2400; // audioMasterVersion; 0 plays a host the plug-in must refuse
    float sampleRate = 44100.0f;    // audioMasterGetSampleRate until setSampleRate changes it
    VstInt32 blockSize = 512;       // audioMasterGetBlockSize until setBlockSize changes it
};

// The answer of a dispatcher call that writes a text into a host buffer.
struct HostText {
    VstIntPtr answer = 0;
    std::string text;        // up to the first zero, or the whole buffer when there is none
    bool terminated = false; // a zero was written within the buffer
};

// One effect instance made by a plug-in's entry, as a host holds it: the host callback answers
// and records every call, and typed wrappers stand for the dispatcher opcodes. Several
// instances, of one or of several plug-ins, live side by side in one process: the callback
// finds its instance through the AEffect (a process-wide table), and calls that come during the
// entry, before the AEffect is known (the version query comes with a null AEffect), go to the
// instance being created on that thread.
//
// Not a real-time host: the callback takes a lock to record. Closes the effect on destruction.
class HostedEffect {
public:
    // Calls the entry of `library` with this host's callback. `effect()` is null when the entry
    // refused; the calls it made are recorded all the same. `library` must outlive the instance.
    explicit HostedEffect(const PluginLibrary& library, HostSettings settings = {});
    ~HostedEffect();
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    // Null when the entry refused or after close().
    AEffect* effect() const noexcept { return effect_; }
    bool loaded() const noexcept { return effect_ != nullptr; }

    // ---- Recorded host calls
    std::vector<HostCall> calls() const;
    std::size_t countCalls(VstInt32 opcode) const;
    void clearCalls();

    // ---- Dispatcher, raw and typed (all answer 0 / empty once the effect is closed)
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // A text opcode into a buffer of `bufferSize` bytes pre-filled with `fill`: the default
    // non-zero pattern shows a missing terminator. The typed text wrappers below zero the buffer
    // first, as hosts do, so an opcode that writes nothing reads as "".
    HostText dispatchText(VstInt32 opcode, VstInt32 index = 0, std::size_t bufferSize = 256,
                          char fill = '\x7f');

    void open();
    void close(); // effClose; the effect object is gone afterwards
    void setSampleRate(float rate);
    void setBlockSize(VstInt32 frames);
    void mainsChanged(bool on); // false: suspend, true: resume

    std::string effectName();
    std::string vendorString();
    std::string productString();
    VstIntPtr vendorVersion();
    VstIntPtr plugCategory();
    VstIntPtr vstVersion();
    VstIntPtr canDo(const std::string& text);
    VstIntPtr tailSize();
    // Pin properties; the record is pre-filled by the caller (the plug-in writes only some fields).
    bool inputProperties(VstInt32 index, VstPinProperties& properties);
    bool outputProperties(VstInt32 index, VstPinProperties& properties);

    VstInt32 numParams() const noexcept { return effect_ ? effect_->numParams : 0; }
    VstInt32 numPrograms() const noexcept { return effect_ ? effect_->numPrograms : 0; }
    VstInt32 numInputs() const noexcept { return effect_ ? effect_->numInputs : 0; }
    VstInt32 numOutputs() const noexcept { return effect_ ? effect_->numOutputs : 0; }
    VstInt32 flags() const noexcept { return effect_ ? effect_->flags : 0; }
    VstInt32 uniqueId() const noexcept { return effect_ ? effect_->uniqueID : 0; }

    std::string parameterName(VstInt32 index);
    std::string parameterLabel(VstInt32 index);
    std::string parameterDisplay(VstInt32 index);
    float getParameter(VstInt32 index);
    void setParameter(VstInt32 index, float value);
    bool canBeAutomated(VstInt32 index);

    VstIntPtr program();
    void setProgram(VstInt32 program);
    // As hosts pick a preset: effBeginSetProgram, effSetProgram, effEndSetProgram.
    void selectProgram(VstInt32 program);
    std::string programName();
    void setProgramName(const std::string& name);
    // effGetProgramNameIndexed; nullopt when the plug-in answers 0.
    std::optional<std::string> programNameIndexed(VstInt32 program);
    VstIntPtr copyProgram(VstInt32 destination);

    // The two process forms; `inputs` and `outputs` hold numInputs() / numOutputs() channels.
    void process(float** inputs, float** outputs, VstInt32 frames);
    void processReplacing(float** inputs, float** outputs, VstInt32 frames);

    float sampleRate() const noexcept { return sampleRate_.load(std::memory_order_relaxed); }
    VstInt32 blockSize() const noexcept { return blockSize_.load(std::memory_order_relaxed); }

private:
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                  VstIntPtr value, void* ptr, float opt);
    VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt);
    std::string text(VstInt32 opcode, VstInt32 index = 0);

    VstIntPtr versionAnswer_;
    // Set on the dispatcher thread, read by the callback on whichever thread the plug-in calls
    // from; each is one value on its own, so relaxed order suffices.
    std::atomic<float> sampleRate_;
    std::atomic<VstInt32> blockSize_;
    AEffect* effect_ = nullptr;
    mutable std::mutex callsMutex_;
    std::vector<HostCall> calls_;
};

} // namespace tessivane
