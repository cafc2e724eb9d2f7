#pragma once

#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/Denormal.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tessivane {

/// Six allpass stages in series sharing one buffer. setRate may allocate and must not overlap
/// processing; setTimeConstant may. process and syncTaps never allocate.
class AllpassDiffuser {
public:
    static constexpr int32_t stageCount = 6;
    /// Stage delays, ms.
    static constexpr std::array<double, stageCount> stageDelaysMs {3.6, 4.77, 9.31, 12.7, 14.9, 17.44};
    /// Sum of the stage delays, ms: the buffer's length.
    static constexpr double totalDelayMs = 62.72;

    AllpassDiffuser();

    /// [parameter thread; not while processing]
    void setRate(float rate);
    /// Time constant T, ms: stage gains follow a 60 dB decay in T, at most 0.8, and the last
    /// stages are off for short T. [parameter thread]
    void setTimeConstant(float T);

    /// Adopts the published gains and re-places the stage taps whose published delays changed
    /// since the last call; nothing when nothing was published since. [audio thread, at a block
    /// boundary]
    void syncTaps() noexcept
    {
        const uint32_t version = published.load(std::memory_order_acquire);
        if (version == adoptedVersion)
            return;
        adoptedVersion = version;
        for (int32_t k = 0; k < stageCount; ++k) {
            activeGains[k] = gains[k].load(std::memory_order_relaxed);
            const int32_t d = tapDelays[k].load(std::memory_order_relaxed);
            if (d != placedDelays[k]) {
                stageTaps[k].placeAfter(write, clampDelay(d));
                placedDelays[k] = d;
            }
        }
        measureRun();
    }

    /// One sample through the six stages. [audio thread]
    float process(float x) noexcept
    {
        float u = x;
        DelayCursor* store = &write;
        for (int32_t k = 0; k < stageCount; ++k) {
            const double g = activeGains[k];
            const double d = stageTaps[k].read();
            const float v = guardDenormal(d - g * u);
            store->write(static_cast<float>(u + g * v));
            store = &stageTaps[k];
            u = v;
        }
        write.step();
        for (DelayCursor& tap : stageTaps)
            tap.step();
        return u;
    }

    /// The six stage gains as last adopted. [audio thread]
    const float* adoptedGains() const noexcept { return activeGains.data(); }
    /// Longest run of samples a block kernel may take in one go: within it no stage reads what
    /// the run itself stores.
    int32_t longestRun() const noexcept { return runLimit; }

    /// Erases the history. [not while processing]
    void clear() noexcept { buffer.clear(); }

    DelayBuffer buffer;
    DelayCursor write;
    std::array<DelayCursor, stageCount> stageTaps;
    float rate = 0.0f;
    float timeConstant = 100.0f;
    // Written by the set-up while the kernel may run. Relaxed suffices: every gain and delay is
    // a self-contained value, and syncTaps compares each delay with the one it placed, so a
    // value that arrives late is adopted at the next block.
    std::array<std::atomic<float>, stageCount> gains {};
    /// Distance of stage tap k from `write`, samples (cumulative sums of the stage delays).
    std::array<std::atomic<int32_t>, stageCount> tapDelays {};
    // Counts the sets placeTaps published; released after the set, acquired by syncTaps.
    std::atomic<uint32_t> published {0};

private:
    void placeTaps();
    void measureRun() noexcept;
    int32_t clampDelay(int32_t d) const noexcept
    {
        return d < 0 ? 0 : (d > buffer.size - 1 ? buffer.size - 1 : d);
    }

    // Audio thread: what syncTaps adopted last.
    std::array<int32_t, stageCount> placedDelays {};
    std::array<float, stageCount> activeGains {};
    uint32_t adoptedVersion = ~0u;
    int32_t runLimit = 1;
};

}  // namespace tessivane
