#pragma once

#include "engine/EngineLimits.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"
#include "engine/FirDesign.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tessivane {

/// Linear-phase windowed-sinc FIR run directly over a ring of past inputs; low- or high-pass.
/// Its latency, L/2 samples, depends on the type and the rate only. Never allocates.
/// [one thread at a time]
class DirectFirFilter {
public:
    DirectFirFilter();

    void designLowPass(float frequency, float width);
    void designHighPass(float frequency, float width);
    /// Redesigns with the stored type, frequency and width; nothing when unchanged.
    void setRate(float rate);

    /// One sample in, one out: the taps over the input delayed by (L - M)/2. [audio-thread]
    float process(float x) noexcept
    {
        history[writeIndex] = x;
        int32_t start = writeIndex + readOffset;
        if (start >= ringLength)
            start -= ringLength;
        readIndex = start;

        // The taps run up to the end of the ring, then on from its start.
        const int32_t first = std::min(count, ringLength - start);
        double y = 0.0;
        for (int32_t k = 0; k < first; ++k)
            y += static_cast<double>(coefficients[k]) * history[start + k];
        for (int32_t k = first; k < count; ++k)
            y += static_cast<double>(coefficients[k]) * history[k - first];

        writeIndex = (writeIndex == 0 ? ringLength : writeIndex) - 1;
        return static_cast<float>(y);
    }

    /// Samples from input to the centre of the taps.
    int32_t latency() const noexcept { return firLengthForRate(filterType, currentRate) / 2; }
    int32_t type() const noexcept { return filterType; }
    float rate() const noexcept { return currentRate; }
    /// Taps in use (M + 1) and the ring's length (L + 1).
    int32_t tapCount() const noexcept { return count; }
    int32_t ringSize() const noexcept { return ringLength; }

    /// Zeroes the history.
    void clear() noexcept { history.fill(0.0f); }

    /// The block kernels' view, and the ring indices they leave. [audio-thread]
    FirView kernelView() noexcept
    {
        return {history.data(), coefficients.data(), ringLength, writeIndex, readIndex, readOffset, count};
    }
    void adopt(const FirView& v) noexcept
    {
        writeIndex = v.writeIndex;
        readIndex = v.readIndex;
    }

private:
    friend struct EngineProbe;

    void design(int32_t type, float frequency, float width);

    std::array<float, maxFirTaps> history {};
    std::array<float, maxFirTaps> coefficients {};
    int32_t count = 0;
    // Ring indices: readIndex is where the first tap of the last sample read.
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    int32_t ringLength = 0;
    // (L - M)/2, the distance from the newest input to the first tap.
    int32_t readOffset = 0;
    int32_t filterType = 0;
    float frequency = 1000.0f;
    float width = 4.0f;
    float currentRate = 0.0f;
};

} // namespace tessivane
