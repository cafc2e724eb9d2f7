#pragma once

#include "engine/RealFft.h"

#include <cstdint>
#include <memory>

namespace tessivane {

/// Uniform overlap-add FFT convolution in blocks of B samples: y[n] = sum over m < 2B of
/// K[m] x[n - B - m], K being the kernel as placed by setKernel (centre at B/2).
/// setKernel may allocate (only when 2B grows past the capacity); process and clear never do.
class BlockConvolver {
public:
    static constexpr int32_t initialCapacity = 256;
    static constexpr int32_t initialBlockSize = 128;
    static constexpr int32_t maxBlockSize = RealFft::maxSize / 2;

    BlockConvolver();

    /// Takes n taps (n - 1 at most 256): B becomes the smallest power of two, at least 2, not
    /// below n - 1. At an unchanged B the running state stays and the kernel applies from the
    /// next block; this may run while process runs (the spectrum is stored value by value).
    /// A new B resets positions and buffers and must not overlap process. A failed allocation
    /// (std::bad_alloc) leaves kernel, blocks and positions as they were. [parameter thread]
    void setKernel(const float* taps, int32_t n);

    /// One sample in, one out. [audio thread]
    float process(float x) noexcept
    {
        *inputPos++ = x;
        const float y = *readA++ + *readB++;
        if (inputPos > inputEnd)
            convolveBlock();
        if (readA > endA)
            readA = bufferA.get();
        if (readB > endB)
            readB = bufferB.get();
        return y;
    }

    /// Zeroes both buffers; positions and kernel stay. Must not overlap process.
    void clear() noexcept;

    /// Convolves the block that has just been filled and starts the next one; process calls it
    /// when inputPos has passed inputEnd, and so do the block kernels. [audio thread]
    void convolveBlock() noexcept;

    // Fields in the documented order.
    int32_t capacity = initialCapacity;
    int32_t blockSize = initialBlockSize;
    // Spectrum of the kernel, already scaled by 1 / 2B so that the inverse needs no scaling.
    // Written by setKernel while process may read it: accessed through std::atomic_ref, relaxed
    // (each value arrives whole; a block that meets a change in progress mixes two kernels that
    // both fit, and the next block has the new one).
    std::unique_ptr<float[]> kernelSpectrum;
    std::unique_ptr<float[]> scratch; // setKernel's work area only
    std::unique_ptr<float[]> bufferA;
    float* endA = nullptr;
    float* readA = nullptr;
    std::unique_ptr<float[]> bufferB;
    float* endB = nullptr;
    float* readB = nullptr;
    float* inputPos = nullptr;
    float* inputEnd = nullptr;

private:
    void allocate(int32_t floats);
    void resetPositions() noexcept;

    RealFft fft;
};

} // namespace tessivane
