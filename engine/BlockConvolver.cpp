#include "engine/BlockConvolver.h"

#include "engine/FirDesign.h"

#include <algorithm>
#include <atomic>

namespace tessivane {

namespace {

float loadRelaxed(float& value) noexcept
{
    return std::atomic_ref<float>(value).load(std::memory_order_relaxed);
}

void storeRelaxed(float& value, float v) noexcept
{
    std::atomic_ref<float>(value).store(v, std::memory_order_relaxed);
}

} // namespace

BlockConvolver::BlockConvolver()
{
    allocate(initialCapacity);
    resetPositions();
}

void BlockConvolver::allocate(int32_t floats)
{
    // All four first, then swapped in: a failed allocation leaves the old arrays in place.
    // Value-initialised: all four start at zero.
    auto spectrum = std::make_unique<float[]>(floats);
    auto work = std::make_unique<float[]>(floats);
    auto a = std::make_unique<float[]>(floats);
    auto b = std::make_unique<float[]>(floats);
    kernelSpectrum = std::move(spectrum);
    scratch = std::move(work);
    bufferA = std::move(a);
    bufferB = std::move(b);
    capacity = floats;
}

void BlockConvolver::resetPositions() noexcept
{
    const int32_t b = blockSize;
    endA = bufferA.get() + 2 * b - 1;
    endB = bufferB.get() + 2 * b - 1;
    inputPos = bufferA.get();
    inputEnd = bufferA.get() + b - 1;
    readA = bufferA.get() + b;
    readB = bufferB.get();
}

void BlockConvolver::setKernel(const float* taps, int32_t n)
{
    n = std::clamp(n, 0, maxFirTaps);
    int32_t b = 2;
    while (b < n - 1)
        b *= 2;

    if (2 * b > capacity) {
        allocate(2 * b);
        blockSize = b;
        resetPositions();
    } else if (b != blockSize) {
        blockSize = b;
        resetPositions();
        std::fill(bufferA.get(), bufferA.get() + capacity, 0.0f);
        std::fill(bufferB.get(), bufferB.get() + capacity, 0.0f);
        for (int32_t i = 0; i < capacity; ++i)
            storeRelaxed(kernelSpectrum[i], 0.0f);
    }

    // Place the kernel with its centre at B/2, transform, fold in the inverse's 1 / 2B.
    const int32_t size = 2 * b;
    std::fill(scratch.get(), scratch.get() + size, 0.0f);
    if (n > 0)
        std::copy(taps, taps + n, scratch.get() + (b - n + 1) / 2);
    fft.forward(scratch.get(), size);
    const float scale = 1.0f / static_cast<float>(size);
    for (int32_t i = 0; i < size; ++i)
        storeRelaxed(kernelSpectrum[i], scratch[i] * scale);
}

void BlockConvolver::convolveBlock() noexcept
{
    const int32_t b = blockSize;
    const int32_t size = 2 * b;
    float* block = inputPos - b;

    // The block's second half has been read out by now; it receives the tail.
    std::fill(block + b, block + size, 0.0f);
    fft.forward(block, size);
    float* k = kernelSpectrum.get();
    block[0] *= loadRelaxed(k[0]);
    block[1] *= loadRelaxed(k[1]);
    for (int32_t i = 2; i < size; i += 2) {
        const float kr = loadRelaxed(k[i]);
        const float ki = loadRelaxed(k[i + 1]);
        const float xr = block[i];
        const float xi = block[i + 1];
        block[i] = xr * kr - xi * ki;
        block[i + 1] = xr * ki + xi * kr;
    }
    fft.inverse(block, size);

    // Input continues at the start of the other buffer.
    inputPos = block == bufferA.get() ? bufferB.get() : bufferA.get();
    inputEnd = inputPos + b - 1;
}

void BlockConvolver::clear() noexcept
{
    std::fill(bufferA.get(), bufferA.get() + capacity, 0.0f);
    std::fill(bufferB.get(), bufferB.get() + capacity, 0.0f);
}

} // namespace tessivane
