#pragma once

#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/Denormal.h"
#include "engine/EngineLimits.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"

#include <array>
#include <cstdint>

namespace tessivane {

/// Six allpass stages in series sharing one buffer. setRate may allocate; setTimeConstant,
/// process and clear never do. [one thread at a time]
class AllpassDiffuser {
public:
    /// Stage delays, ms.
    static constexpr std::array<double, diffuserStages> stageDelaysMs {3.6, 4.77, 9.31, 12.7, 14.9, 17.44};
    /// Sum of the stage delays, ms: the buffer's length.
    static constexpr double totalDelayMs = 62.72;

    AllpassDiffuser();

    /// Places the stages for `rate` Hz. A failed allocation (std::bad_alloc) leaves the diffuser
    /// at its old rate.
    void setRate(float rate);
    /// Time constant T, ms: stage gains follow a 60 dB decay in T, at most 0.8, and the last
    /// stages are off for short T.
    void setTimeConstant(float T);

    /// One sample through the six stages. [audio-thread]
    float process(float x) noexcept
    {
        float u = x;
        DelayCursor* store = &write;
        for (int32_t k = 0; k < diffuserStages; ++k) {
            const double g = gains[k];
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

    float rate() const noexcept { return currentRate; }
    float timeConstant() const noexcept { return constant; }
    /// The gain of stage k (0..5).
    float stageGain(int32_t k) const noexcept { return gains[static_cast<std::size_t>(k)]; }
    /// Distance of stage k's tap from the write position, samples: the cumulative sum of the
    /// stage delays, each rounded up on its own.
    int32_t tapDistance(int32_t k) const noexcept { return distances[static_cast<std::size_t>(k)]; }

    /// Erases the history.
    void clear() noexcept { buffer.clearIfWritten(); }

    /// The block kernels' view, and the positions they leave. The kernels store without the
    /// cursors: the buffer counts as written from the view on. [audio-thread]
    DiffuserView kernelView() noexcept
    {
        buffer.markWritten();
        return {{buffer.data, buffer.size}, write.position, distances.data(), gains.data(), longestRun};
    }
    void adopt(const DiffuserView& v) noexcept
    {
        write.position = v.write;
        // Every cursor steps once per sample: each tap keeps its distance from `write`.
        for (int32_t k = 0; k < diffuserStages; ++k)
            stageTaps[static_cast<std::size_t>(k)].placeAfter(write, distances[static_cast<std::size_t>(k)]);
    }

private:
    friend struct EngineProbe;

    void placeTaps() noexcept;
    void computeGains() noexcept;
    int32_t clampDelay(int32_t d) const noexcept
    {
        return d < 0 ? 0 : (d > buffer.size - 1 ? buffer.size - 1 : d);
    }

    DelayBuffer buffer;
    DelayCursor write;
    std::array<DelayCursor, diffuserStages> stageTaps;
    float currentRate = 0.0f;
    float constant = 100.0f;
    std::array<float, diffuserStages> gains {};
    std::array<int32_t, diffuserStages> distances {};
    // Longest run a block kernel may take in one go: within it no stage reads what the run
    // itself stores.
    int32_t longestRun = 1;
};

}  // namespace tessivane
