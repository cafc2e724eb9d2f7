#pragma once

// The engine's one owner. The values cross threads in core/ParameterValues; the engine does
// not: it is touched by one thread at a time. The audio thread hands the values marked changed
// to the engine at the start of the next block, as one set of settings in engineering units,
// so a block runs on whole designs: their work is done before its first sample, allocates
// nothing once the engine is set up for its rate and costs a small part of a block even when
// every setting changes at once (bench/EngineBench.cpp, blockStart). Set-up on the main thread
// (the rate, suspend and resume, the kernel path) takes the engine between blocks through the
// guard in core/SetUpGuard.h; a block that meets it plays the dry signal.

#include "core/ParameterValues.h"
#include "core/SetUpGuard.h"
#include "engine/EngineSettings.h"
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

    /// [main-thread] Every value to the engine at `rate`; marks nothing left over. Throws
    /// std::bad_alloc and keeps the old rate when the new one's storage cannot be had.
    void applyAll(ParameterValues& values, float rate);
    /// [main-thread] Throws std::bad_alloc and keeps the old rate when its storage cannot be had.
    void setSampleRate(float rate);
    /// [main-thread] Erases the signal history.
    void reset() noexcept;

    /// [audio-thread] The changed values to the engine, then the block. During set-up on the
    /// main thread the block gets the dry signal instead (written or added as the block's form
    /// says). Never allocates, locks or waits.
    void process(ParameterValues& values, const float* inL, const float* inR, float* outL, float* outR,
                 std::int32_t frames, bool accumulate) noexcept;

    /// [thread-safe] The name of the kernel path that runs ("reference", "generic", "avx2", ...).
    const char* kernelName() const noexcept { return simdLevelName(level.load(std::memory_order_relaxed)); }
    /// [main-thread] Pins the kernels to one path; false for one that cannot run here.
    bool setKernelLevel(SimdLevel level) noexcept;

private:
    friend struct CoreProbe;  // tests only

    std::unique_ptr<ReverbEngine> engine;
    // What the engine was last given. Whoever holds the engine holds these: the audio thread
    // in a block, the main thread in set-up.
    EngineSettings settings;
    SetUpGuard guard;
    // Written in set-up, read by kernelName from any thread; one value, so relaxed suffices.
    std::atomic<SimdLevel> level;
};

} // namespace tessivane
