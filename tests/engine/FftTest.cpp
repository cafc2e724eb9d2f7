/*
 * Checks the real FFT in three ways: against a slow double-precision DFT, with cosines whose
 * spectra are known, and against the vectorised kernels bit for bit. The parameterised tests run
 * once for each size in the list near the end, with a RealFft of their own that transforms a
 * buffer in place. They rely on one packed layout: n floats hold n/2 + 1 bins, the real-valued
 * X[0] and X[n/2] in the first two slots and re/im pairs after them. The inverse is unscaled, so a
 * round trip multiplies the signal by n.
 */
#include "engine/FastKernels.h"
#include "engine/RealFft.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace tessivane {
namespace {

// Sums each bin directly in double. Bins 0 to n/2 are enough, since a real signal's other bins are
// their conjugates. Taking j * k modulo n keeps the angle within one turn and so precise: n = 8, j
// = 5, k = 3 gives 15 % 8 = 7 eighths of a turn.
std::vector<std::complex<double>> plainDft(const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> spectrum(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) {
        std::complex<double> acc = 0.0;
        for (size_t j = 0; j < n; ++j)
            acc += double(x[j]) * std::polar(1.0, -2.0 * std::numbers::pi * double(j * k % n) / n);
        spectrum[k] = acc;
    }
    return spectrum;
}

class RealFftSizes : public ::testing::TestWithParam<int32_t> {};

TEST_P(RealFftSizes, ForwardMatchesPlainDftAndInverseRestores)
{
    const int32_t n = GetParam();
    RealFft fft;
    std::mt19937 random(static_cast<uint32_t>(n));
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(random);

    std::vector<float> data = x;
    fft.forward(data.data(), n);
    const auto expected = plainDft(x);
    // Float butterflies: error grows with log n and the spectrum's size, about sqrt(n).
    const double tolerance = 2e-6 * std::sqrt(double(n)) * std::log2(double(n));
    EXPECT_NEAR(data[0], expected[0].real(), tolerance) << "n " << n << " X[0]";
    EXPECT_NEAR(data[1], expected[n / 2].real(), tolerance) << "n " << n << " X[n/2]";
    // For n = 4 this runs for k = 1 alone and reads slots 2 and 3.
    for (int32_t k = 1; k < n / 2; ++k) {
        EXPECT_NEAR(data[2 * k], expected[k].real(), tolerance) << "n " << n << " re X[" << k << "]";
        EXPECT_NEAR(data[2 * k + 1], expected[k].imag(), tolerance) << "n " << n << " im X[" << k << "]";
    }

    fft.inverse(data.data(), n);
    for (int32_t j = 0; j < n; ++j)
        EXPECT_NEAR(data[j] / n, x[j], 1e-6) << "n " << n << " x[" << j << "]";
}

TEST_P(RealFftSizes, PureTonesLandInTheirBins)
{
    const int32_t n = GetParam();
    RealFft fft;
    for (int32_t bin = 0; bin <= n / 2; ++bin) {
        std::vector<float> data(n);
        for (int32_t j = 0; j < n; ++j)
            data[j] = float(std::cos(2.0 * std::numbers::pi * bin * j / n));
        fft.forward(data.data(), n);
        // A cosine puts n/2 into bin k and n/2 into bin n - k; at 0 and n/2 the two coincide. With
        // n = 8, tone 3 peaks at 4, tones 0 and 4 at 8.
        const double peak = (bin == 0 || bin == n / 2) ? n : n / 2.0;
        for (int32_t k = 0; k <= n / 2; ++k) {
            const double re = k == 0 ? data[0] : k == n / 2 ? data[1] : data[2 * k];
            const double im = (k == 0 || k == n / 2) ? 0.0 : data[2 * k + 1];
            EXPECT_NEAR(re, k == bin ? peak : 0.0, 1e-4 * n) << "n " << n << " tone " << bin << " bin " << k;
            EXPECT_NEAR(im, 0.0, 1e-4 * n) << "n " << n << " tone " << bin << " bin " << k;
        }
    }
}

// The block kernels run their own transform, vectorised over the butterflies; on every path it
// must give this one's floats, bit for bit, forward and inverse, whatever the values (here of
// random sign and of magnitudes over twenty decades, so that any change in an operation's order
// shows).
TEST_P(RealFftSizes, EveryKernelPathGivesTheseFloats)
{
    const int32_t n = GetParam();
    RealFft fft;
    std::mt19937 random(17u + static_cast<uint32_t>(n));
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<float> x(n);
    for (float& v : x)
        v = std::ldexp(mantissa(random), exponent(random)) * (random() % 2 ? 1.0f : -1.0f);
    int32_t paths = 0;
    for (SimdLevel level : allSimdLevels) {
        const FastKernels* k = fastKernels(level);
        if (!k)
            continue;
        ++paths;
        for (bool inverse : {false, true}) {
            std::vector<float> expected = x;
            std::vector<float> data = x;
            if (inverse)
                fft.inverse(expected.data(), n);
            else
                fft.forward(expected.data(), n);
            // The kernel gets this same RealFft's tables, so a mismatch points to the butterflies
            // and not to constants computed twice.
            k->realFft(fft.tablesView(), data.data(), n, inverse);
            for (int32_t j = 0; j < n; ++j)
                ASSERT_EQ(std::bit_cast<uint32_t>(data[j]), std::bit_cast<uint32_t>(expected[j]))
                    << simdLevelName(level) << (inverse ? " inverse" : " forward") << ", n " << n << ", value " << j;
        }
    }
    // Without this, a run in which fastKernels gave null for every level would pass having
    // compared nothing.
    EXPECT_GE(paths, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPowerOfTwo, RealFftSizes, ::testing::Values(4, 8, 16, 32, 64, 128, 256, 512),
                         [](const auto& info) { return "n" + std::to_string(info.param); });

TEST(RealFft, ValidSizesArePowersOfTwoFrom4To512)
{
    for (int32_t n : {4, 8, 16, 32, 64, 128, 256, 512})
        EXPECT_TRUE(RealFft::isValidSize(n)) << n;
    // 1 and 2 are powers of two but too small; 1024 is one but too large.
    for (int32_t n : {-4, 0, 1, 2, 3, 6, 100, 1024})
        EXPECT_FALSE(RealFft::isValidSize(n)) << n;
}

} // namespace
} // namespace tessivane
