#pragma once

#include "engine/EngineLimits.h"
#include "engine/EngineView.h"

#include <array>
#include <cstdint>

namespace tessivane {

/// In-place real FFT of 4 to 512 points (powers of two), computed as a complex FFT of half the
/// size plus one split step. Construction fills the tables (may call cos and sin); the transforms
/// use only the tables and touch nothing but the array they are given, so one object may serve
/// several threads at once. [thread-safe]
///
/// Packed spectrum of n real points: data[0] = X[0], data[1] = X[n/2] (both real), and
/// data[2k], data[2k+1] = real and imaginary part of X[k] for k = 1..n/2-1, where
/// X[k] = sum over j of x[j] e^(-2 pi i j k / n).
class RealFft {
public:
    static constexpr int32_t minSize = 4;
    static constexpr int32_t maxSize = maxFftSize;

    RealFft();

    static constexpr bool isValidSize(int32_t n) noexcept
    {
        return n >= minSize && n <= maxSize && (n & (n - 1)) == 0;
    }

    /// n real samples in, packed spectrum out. n must satisfy isValidSize. [thread-safe]
    void forward(float* data, int32_t n) const noexcept;

    /// Packed spectrum in, n times the real signal out (unnormalised). [thread-safe]
    void inverse(float* data, int32_t n) const noexcept;

    /// The tables, for the block kernels' own transform of the same floats.
    FftTablesView tablesView() const noexcept
    {
        return {twiddleCos.data(), twiddleSin.data(), bitReverse.data(), tableBits};
    }

private:
    static constexpr int32_t maxComplexPoints = maxSize / 2;
    static constexpr int32_t tableBits = 8; // log2(maxComplexPoints)

    void complexTransform(float* data, int32_t points, bool backward) const noexcept;

    // Twiddles by stage: entry h + j holds e^(-i pi j / h) for h = 1, 2, 4, ..., maxSize/2 and
    // j < h, so that each stage reads its own contiguous run.
    alignas(16) std::array<float, maxSize> twiddleCos {};
    alignas(16) std::array<float, maxSize> twiddleSin {};
    // Bit reversal of 8-bit indices; a transform of 2^p points shifts it right by 8 - p.
    std::array<uint16_t, maxComplexPoints> bitReverse {};
};

} // namespace tessivane
