#include "engine/BlockConvolver.h"

#include <algorithm>

namespace tessivane {

BlockConvolver::BlockConvolver()
{
    allocate(initialCapacity);
    resetPositions();
}

void BlockConvolver::allocate(int32_t n)
{
    // All four first, then swapped in: a failed allocation leaves the old arrays in place.
    // Value-initialised: all four start at zero.
    auto spectrum = std::make_unique<float[]>(n);
    auto work = std::make_unique<float[]>(n);
    auto a = std::make_unique<float[]>(n);
    auto b = std::make_unique<float[]>(n);
    kernelSpectrum = std::move(spectrum);
    scratch = std::move(work);
    bufferA = std::move(a);
    bufferB = std::move(b);
    floats = n;
}

void BlockConvolver::resetPositions() noexcept
{
    endA = bufferA.get() + 2 * block - 1;
    endB = bufferB.get() + 2 * block - 1;
    inputPos = bufferA.get();
    inputEnd = bufferA.get() + block - 1;
    readA = bufferA.get() + block;
    readB = bufferB.get();
}

void BlockConvolver::setKernel(const float* taps, int32_t n)
{
    n = std::clamp(n, 0, maxFirTaps);
    int32_t b = 2;
    while (b < n - 1)
        b *= 2;

    if (2 * b > floats) {
        allocate(2 * b);
        block = b;
        resetPositions();
    } else if (b != block) {
        block = b;
        resetPositions();
        std::fill(bufferA.get(), bufferA.get() + floats, 0.0f);
        std::fill(bufferB.get(), bufferB.get() + floats, 0.0f);
        std::fill(kernelSpectrum.get(), kernelSpectrum.get() + floats, 0.0f);
    }

    // Place the kernel with its centre at B/2, transform, fold in the inverse's 1 / 2B.
    const int32_t size = 2 * b;
    std::fill(scratch.get(), scratch.get() + size, 0.0f);
    if (n > 0)
        std::copy(taps, taps + n, scratch.get() + (b - n + 1) / 2);
    fft.forward(scratch.get(), size);
    const float scale = 1.0f / static_cast<float>(size);
    for (int32_t i = 0; i < size; ++i)
        kernelSpectrum[i] = scratch[i] * scale;
}

float* BlockConvolver::convolveBlock(float* next) noexcept
{
    const int32_t b = block;
    const int32_t size = 2 * b;
    float* const data = next - b;

    // The block's second half has been read out by now; it receives the tail.
    std::fill(data + b, data + size, 0.0f);
    fft.forward(data, size);
    const float* const k = kernelSpectrum.get();
    data[0] *= k[0];
    data[1] *= k[1];
    for (int32_t i = 2; i < size; i += 2) {
        const float kr = k[i];
        const float ki = k[i + 1];
        const float xr = data[i];
        const float xi = data[i + 1];
        data[i] = xr * kr - xi * ki;
        data[i + 1] = xr * ki + xi * kr;
    }
    fft.inverse(data, size);

    // Input continues at the start of the other buffer.
    return data == bufferA.get() ? bufferB.get() : bufferA.get();
}

void BlockConvolver::clear() noexcept
{
    std::fill(bufferA.get(), bufferA.get() + floats, 0.0f);
    std::fill(bufferB.get(), bufferB.get() + floats, 0.0f);
}

} // namespace tessivane
