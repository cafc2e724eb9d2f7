#pragma once

#include "engine/BlockConvolver.h"
#include "engine/EngineProbe.h"

#include <cstdint>

namespace tessivane {

/// Linear-phase windowed-sinc low-pass run by FFT block convolution. Its latency, B + B/2
/// samples, depends on the rate only. setRate and a design may allocate (when a rate needs a
/// larger block); process and clear never do. [one thread at a time]
class FastFirFilter {
public:
    FastFirFilter();

    /// Designs a low-pass at frequency Hz with a transition of width octaves.
    void designLowPass(float frequency, float width);
    /// Redesigns for a new rate; nothing when the rate is unchanged. A failed allocation
    /// (std::bad_alloc) leaves the filter as it was.
    void setRate(float rate);

    /// [audio-thread]
    float process(float x) noexcept { return convolver.process(x); }

    /// Samples from input to the centre of the kernel.
    int32_t latency() const noexcept { return convolver.blockSize() + convolver.blockSize() / 2; }
    float rate() const noexcept { return currentRate; }
    int32_t blockSize() const noexcept { return convolver.blockSize(); }

    /// Erases the signal history.
    void clear() noexcept { convolver.clear(); }

    /// The block kernels' view, and the positions they leave. [audio-thread]
    ConvolverView kernelView() noexcept { return convolver.kernelView(); }
    void adopt(const ConvolverView& v) noexcept { convolver.adopt(v); }

private:
    friend struct EngineProbe;

    BlockConvolver convolver;
    int32_t filterType = 0;
    float frequency = 1000.0f;
    float width = 4.0f;
    float currentRate = 0.0f;
};

} // namespace tessivane
