#pragma once

// The effect the host talks to: owns the engine and the program bank, stores the current
// parameter values, maps them into the engine, picks the engine kernel per block and answers
// the host's queries.
//
// Threads: the host's audio thread runs process/processReplacing; its other threads run the
// dispatcher, setParameter and the program operations, so parameter changes arrive while a
// kernel runs. Values shared between them are atomics read and written whole.

#include "plugin/ReverbProgram.h"
#include "vst2/AudioEffectX.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tessivane {

class ReverbEngine;

inline constexpr int kNumPrograms = 16;
inline constexpr VstInt32 kTessivaneUniqueId = VST_FOURCC('T', 'S', 'V', 'N');

class ReverbEffect : public AudioEffectX {
public:
    explicit ReverbEffect(audioMasterCallback host);
    ~ReverbEffect() override;

    // [parameter thread] (hosts also automate from the audio thread)
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    // [audio thread] the kernel is chosen by the band switches, once per block.
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // [parameter thread] programs
    void setProgram(VstInt32 program) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool copyProgram(VstInt32 destination) override;

    // [parameter thread] parameter texts
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    // [parameter thread] set-up, while processing is stopped
    void setSampleRate(float rate) override;
    void suspend() override;
    void resume() override;

    // [parameter thread] host queries
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    VstInt32 getPlugCategory() override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(const char* text) override;
    VstInt32 getGetTailSize() override;

    // Pushes every current value into the engine, the sample rate first.
    void applyAllParameters();

protected:
    // Maps the stored value of one parameter into the engine.
    void applyParameter(VstInt32 index);
    void applyGains();
    float value(VstInt32 index) const noexcept;
    ReverbProgram& currentProgram() noexcept;

    std::unique_ptr<ReverbEngine> engine;
    std::unique_ptr<std::array<ReverbProgram, kNumPrograms>> programs;

private:
    using Kernel = void (ReverbEngine::*)(const float*, const float*, float*, float*, int32_t) noexcept;
    // [audio thread] runs the kernel that the band flags pick from a [low][high] table.
    void runKernel(const Kernel (&kernels)[2][2], float** inputs, float** outputs,
                   VstInt32 sampleFrames) noexcept;

    // Current normalised values, parameter index order. Each is read and written whole by any
    // thread; nothing orders them against each other, so relaxed is enough.
    std::array<std::atomic<float>, kNumParameters> values{};
    // Chosen kernel; read once per block by the audio thread.
    std::atomic<bool> lowBandOn{false};
    std::atomic<bool> highBandOn{false};
};

} // namespace tessivane
