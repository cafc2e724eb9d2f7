#pragma once

#include "engine/FirDesign.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace tessivane {

/// Linear-phase windowed-sinc FIR run directly over a ring of past inputs; low- or high-pass.
/// Its latency, L/2 samples, depends on the type and the rate only. Never allocates. Designs
/// run on the parameter thread and may overlap process when they keep the type and the rate;
/// setRate and a change of type must not overlap process.
class DirectFirFilter {
public:
    DirectFirFilter();

    /// [parameter thread]
    void designLowPass(float frequency, float width);
    /// [parameter thread]
    void designHighPass(float frequency, float width);
    /// Redesigns with the stored type, frequency and width; nothing when unchanged.
    /// [parameter thread]
    void setRate(float rate);

    /// One sample in, one out: the taps over the input delayed by (L - M)/2. [audio thread]
    float process(float x) noexcept
    {
        // A design may land between two samples. Each value arrives whole, and the clamps keep
        // every index inside the ring whatever mix of old and new values this sample sees.
        const int32_t ring = ringLength.load(std::memory_order_relaxed);
        const int32_t taps = std::min(count.load(std::memory_order_relaxed), ring);
        if (writeIndex >= ring)
            writeIndex = 0; // the ring has been shortened
        history[writeIndex] = x;
        int32_t start = writeIndex + readOffset.load(std::memory_order_relaxed);
        if (start >= ring)
            start -= ring;
        if (start >= ring)
            start = writeIndex;
        readIndex = start;

        // The taps run up to the end of the ring, then on from its start.
        const int32_t first = std::min(taps, ring - start);
        double y = 0.0;
        for (int32_t k = 0; k < first; ++k)
            y += static_cast<double>(tap(k)) * history[start + k];
        for (int32_t k = first; k < taps; ++k)
            y += static_cast<double>(tap(k)) * history[k - first];

        writeIndex = (writeIndex == 0 ? ring : writeIndex) - 1;
        return static_cast<float>(y);
    }

    /// Samples from input to the centre of the taps.
    int32_t latency() const noexcept { return firLengthForRate(filterType, rate) / 2; }

    /// Zeroes the history; must not overlap process.
    void clear() noexcept { history.fill(0.0f); }

    std::array<float, maxFirTaps> history {};
    // Rewritten by a design while process may read them: std::atomic_ref, relaxed. Each tap
    // arrives whole; a sample that meets a design in progress mixes two filters that both fit.
    std::array<float, maxFirTaps> coefficients {};
    // Taps in use, 1..ringLength after the first design. Relaxed: a whole integer is all that
    // process needs; it clamps against the other two.
    std::atomic<int32_t> count {0};
    // Ring indices, owned by process: readIndex is where the first tap of the last sample read.
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    // L + 1. Relaxed, as count.
    std::atomic<int32_t> ringLength {0};
    int32_t filterType = 0;
    float frequency = 1000.0f;
    float width = 4.0f;
    float rate = 0.0f;
    // (L - M)/2, the distance from the newest input to the first tap. A design publishes it
    // and process derives readIndex from it, so the two threads never step the same index.
    // Relaxed, as count.
    std::atomic<int32_t> readOffset {0};

private:
    void design(int32_t type, float frequency, float width);
    float tap(int32_t k) const noexcept
    {
        return std::atomic_ref<const float>(coefficients[k]).load(std::memory_order_relaxed);
    }
};

} // namespace tessivane
