#pragma once

#include "engine/EngineLimits.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"
#include "engine/RealFft.h"

#include <cstdint>
#include <memory>

namespace tessivane {

/// Uniform overlap-add FFT convolution in blocks of B samples: y[n] = sum over m < 2B of
/// K[m] x[n - B - m], K being the kernel as placed by setKernel (centre at B/2).
/// setKernel may allocate (only when 2B grows past the capacity); process, convolveBlock and
/// clear never do. [one thread at a time]
class BlockConvolver {
public:
    static constexpr int32_t initialCapacity = 256;
    static constexpr int32_t initialBlockSize = 128;
    static_assert(2 * maxConvolverBlock <= RealFft::maxSize, "the largest block's transform");

    BlockConvolver();

    /// Takes n taps (n - 1 at most 256): B becomes the smallest power of two, at least 2, not
    /// below n - 1. At an unchanged B the running state stays and the kernel applies from the
    /// next block. A new B resets positions and buffers. A failed allocation (std::bad_alloc)
    /// leaves kernel, blocks and positions as they were.
    void setKernel(const float* taps, int32_t n);

    /// One sample in, one out. [audio-thread]
    float process(float x) noexcept
    {
        *inputPos++ = x;
        const float y = *readA++ + *readB++;
        if (inputPos > inputEnd) {
            inputPos = convolveBlock(inputPos);
            inputEnd = inputPos + block - 1;
        }
        if (readA > endA)
            readA = bufferA.get();
        if (readB > endB)
            readB = bufferB.get();
        return y;
    }

    /// Convolves the block whose last input went just before `next` and returns where the next
    /// block's input starts: the start of the other buffer. [audio-thread]
    float* convolveBlock(float* next) noexcept;

    int32_t blockSize() const noexcept { return block; }
    int32_t capacity() const noexcept { return floats; }

    /// Zeroes both buffers; positions and kernel stay.
    void clear() noexcept;

    /// The block kernels' view, and the positions they leave. [audio-thread]
    ConvolverView kernelView() noexcept
    {
        return {kernelSpectrum.get(), fft.tablesView(), block, bufferA.get(), endA, bufferB.get(), endB,
                readA, readB, inputPos, inputEnd};
    }
    void adopt(const ConvolverView& v) noexcept
    {
        readA = v.readA;
        readB = v.readB;
        inputPos = v.inputPos;
        inputEnd = v.inputEnd;
    }

private:
    friend struct EngineProbe;

    void allocate(int32_t floats);
    void resetPositions() noexcept;

    int32_t floats = initialCapacity;
    int32_t block = initialBlockSize;
    // Spectrum of the kernel, already scaled by 1 / 2B so that the inverse needs no scaling.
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
    RealFft fft;
};

} // namespace tessivane
