#pragma once

#include "engine/BlockConvolver.h"

#include <cstdint>

namespace tessivane {

/// Linear-phase windowed-sinc low-pass run by FFT block convolution. Its latency, B + B/2
/// samples, depends on the rate only. Designs run on the parameter thread (a design at an
/// unchanged rate may overlap process); setRate may allocate and must not overlap process.
class FastFirFilter {
public:
    FastFirFilter();

    /// Designs a low-pass at frequency Hz with a transition of width octaves. [parameter thread]
    void designLowPass(float frequency, float width);
    /// Redesigns for a new rate; nothing when the rate is unchanged. [parameter thread]
    void setRate(float rate);

    /// [audio thread]
    float process(float x) noexcept { return convolver.process(x); }

    /// Samples from input to the centre of the kernel.
    int32_t latency() const noexcept { return convolver.blockSize + convolver.blockSize / 2; }

    /// Erases the signal history; must not overlap process.
    void clear() noexcept { convolver.clear(); }

    BlockConvolver convolver;
    int32_t filterType = 0;
    float frequency = 1000.0f;
    float width = 4.0f;
    float rate = 0.0f;
};

} // namespace tessivane
