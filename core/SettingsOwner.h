#pragma once

// The engine's one owner: it hands the values marked changed to the engine at the start of the
// next block, on the audio thread, and all of them during set-up while no audio runs. So the
// engine's settings are only ever written by one thread at a time, and a block runs on whole
// designs: the setters' work is done before its first sample. That work (shelf designs,
// crossover taps, decay gains) allocates nothing once the engine is set up for its rate and
// costs a small part of a block even when every setting changes at once
// (bench/EngineBench.cpp, blockStart).

#include "core/ParameterValues.h"
#include "engine/SimdLevel.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tessivane {

class ReverbEngine;

class SettingsOwner {
public:
    /// Throws std::bad_alloc when the engine cannot be had.
    SettingsOwner();
    ~SettingsOwner();

    /// [main-thread] The rate first, then every value; marks nothing left over.
    void applyAll(ParameterValues& values, float rate);
    /// [main-thread] Throws std::bad_alloc and keeps the old rate when its storage cannot be had.
    void setSampleRate(float rate);
    /// [main-thread] Erases the signal history.
    void reset() noexcept;

    /// [audio-thread] The changed values to the engine, then the block through the kernel the
    /// band switches pick.
    void process(ParameterValues& values, const float* inL, const float* inR, float* outL, float* outR,
                 std::int32_t frames, bool accumulate) noexcept;

    const char* kernelName() const noexcept;
    /// [main-thread] Pins the kernels to one instruction set; false for one that cannot run.
    bool setKernelLevel(SimdLevel level) noexcept;

private:
    friend struct CoreProbe;  // tests only

    void applyParameter(const ParameterValues& values, int index) noexcept;
    void applyGains(const ParameterValues& values) noexcept;

    std::unique_ptr<ReverbEngine> engine;
    // The kernel's band layout: written with the switches by the owner, read once per block.
    std::atomic<bool> lowBandOn{false};
    std::atomic<bool> highBandOn{false};
};

} // namespace tessivane
