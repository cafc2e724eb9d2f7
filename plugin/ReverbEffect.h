#pragma once

// The VST 2 face of the effect: it answers the host's dispatcher calls over the core (values,
// programs, process, tail) and keeps every text and answer a VST 2 host has always seen.
//
// Threads: the host's audio thread runs process/processReplacing; its other threads run the
// dispatcher, setParameter and the program operations, sometimes two at once, sometimes on the
// audio thread itself. The core takes each of them as it comes (core/ReverbCore.h): values are
// stored whole and reach the engine at the next block.

#include "core/ReverbCore.h"
#include "vst2/AudioEffectX.h"

#include <memory>

namespace tessivane {

inline constexpr VstInt32 kTessivaneUniqueId = VST_FOURCC('T', 'S', 'V', 'N');

class ReverbEffect : public AudioEffectX {
public:
    explicit ReverbEffect(audioMasterCallback host);
    ~ReverbEffect() override;

    // [thread-safe] stores the value for the engine's next block; allocates nothing.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    // [audio-thread]
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // [thread-safe] programs
    void setProgram(VstInt32 program) override;
    VstInt32 getProgram() override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool copyProgram(VstInt32 destination) override;

    // [main-thread] parameter texts
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    // [main-thread] set-up, while processing is stopped. A rate whose storage cannot be had
    // throws std::bad_alloc (the dispatcher answers 0) and leaves effect and engine at the old
    // rate.
    void setSampleRate(float rate) override;
    void suspend() override;
    void resume() override;

    // [main-thread] host queries
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    VstInt32 getPlugCategory() override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(const char* text) override;
    VstInt32 getGetTailSize() override;
    // Our kernel-name query (vst2/KernelNameQuery.h); anything else answers 0.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    ReverbCore& reverb() noexcept { return *core; }

protected:
    /// After every change of a value, from the host, a program or the editor: the editor hears
    /// of it after the effect. [any thread]
    virtual void valueChanged(VstInt32 index, float value);

private:
    std::unique_ptr<ReverbCore> core;
};

} // namespace tessivane
