#pragma once

// The effect the host talks to: owns the engine and the program bank, stores the current
// parameter values, maps them into the engine, picks the engine kernel per block and answers
// the host's queries.
//
// Threads: the host's audio thread runs process/processReplacing; its other threads run the
// dispatcher, setParameter and the program operations, so parameter changes arrive while a
// kernel runs, from any two threads at once and from the audio thread itself. The engine has
// one owner: setParameter only stores the value (an atomic, so getParameter and the texts have
// it at once) and marks it changed; the audio thread hands the changed values to the engine at
// the start of the next block, and the set-up (construction, resume) hands over all of them
// while no audio runs. So the engine's settings are only ever written by one thread at a time,
// and a block runs on whole designs: the setters' work is done before its first sample. That
// work (shelf designs, crossover taps, decay gains) allocates nothing once the engine is set up
// for its rate and costs a small part of a block even when every setting changes at once
// (bench/EngineBench.cpp, blockStart), so it needs no second, prepared copy of the settings.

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

    // [any thread] stores the value and marks it for the engine; allocates nothing.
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

    // [parameter thread] set-up, while processing is stopped. A rate whose storage cannot be
    // had throws std::bad_alloc (the dispatcher answers 0) and leaves effect and engine at the
    // old rate.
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

    // Pushes every current value into the engine, the sample rate first. [set-up: not while
    // processing]
    void applyAllParameters();

protected:
    // Maps the stored value of one parameter into the engine. [the engine's owner]
    void applyParameter(VstInt32 index) noexcept;
    void applyGains() noexcept;
    // Hands the values marked changed to the engine, in the order of applyAllParameters.
    // Allocates nothing: the engine is set up for its rate. [audio thread, at a block start]
    void applyChanges() noexcept;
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
    // Bit i: parameter i changed since the engine last had it. Set after the value is stored
    // (release) and taken whole by the engine's owner (acquire), so the owner reads a value at
    // least as new as the one that set the bit; a value stored after the take sets its bit
    // again for the next block.
    std::atomic<std::uint32_t> changed{0};
    // Chosen kernel: written with the switches' values by the engine's owner, read once per
    // block by the audio thread.
    std::atomic<bool> lowBandOn{false};
    std::atomic<bool> highBandOn{false};
};

} // namespace tessivane
