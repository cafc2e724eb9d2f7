/*
 * Checks the design of windowed-sinc crossover filters: how long they are at a given sample rate,
 * where the taps lie and what response they give. firLengthForRate returns an order, so callers
 * allocate one slot more and pass that length to designWindowedSinc. The design may need fewer
 * taps than there are slots; it returns the odd number it used and sets the rest to zero. Its last
 * two flags choose centring in the array and high-pass.
 */
#include "engine/FirDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace tessivane {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
// Transition width in octaves, used by every design here except the degenerate widths in the last
// test.
constexpr float crossoverWidth = 4.6f;

// Magnitude of the response at one frequency, summed directly from the taps. Moving the taps along
// the array changes only the phase, so the result doesn't depend on centring; at frequency 0 it is
// the absolute sum of the taps.
double gainAt(const std::vector<float>& taps, double frequency, double rate)
{
    std::complex<double> acc = 0.0;
    for (size_t i = 0; i < taps.size(); ++i)
        acc += double(taps[i]) * std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate * double(i));
    return std::abs(acc);
}

TEST(FirLengthForRate, OrdersOfBothTypesAtHostRates)
{
    // The orders are even, so order + 1 slots have a middle one. 256 is the ceiling: the low-pass
    // reaches it at 96000 Hz, while the high-pass still has 254 at 192000 Hz.
    struct Case { float rate; int32_t lowPass; int32_t highPass; };
    const Case cases[] = {
        {8000.0f, 20, 10},     {22050.0f, 58, 28},   {32000.0f, 84, 42},
        {44100.0f, 118, 58},   {48000.0f, 128, 62},  {87000.0f, 232, 114},
        {96000.0f, 256, 126},  {192000.0f, 256, 254}, {384000.0f, 256, 256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firLengthForRate(firLowPass, c.rate), c.lowPass) << "rate " << c.rate;
        EXPECT_EQ(firLengthForRate(firHighPass, c.rate), c.highPass) << "rate " << c.rate;
    }
}

TEST(FirLengthForRate, RatesOutsideTheRangeGiveAnEvenOrderWithinTheArray)
{
    // Converting a NaN or an out-of-range float to int32_t is undefined in C++, so the limits have
    // to act before the conversion. Order 0 still leaves one slot to design into.
    struct Case { float rate; int32_t order; };
    const Case cases[] = {{nan, 0}, {-inf, 0}, {-44100.0f, 0}, {0.0f, 0}, {100.0f, 0},
                          {1e30f, 256}, {inf, 256}};
    for (const Case& c : cases) {
        for (int32_t type : {firLowPass, firHighPass})
            EXPECT_EQ(firLengthForRate(type, c.rate), c.order) << "rate " << c.rate << " type " << type;
    }
}

TEST(DesignWindowedSinc, CentredLowPassTapPositions)
{
    // Filled with ones so that the zeros expected around the taps show that the design writes them
    // itself.
    std::vector<float> taps(119, 1.0f);
    // The 21 taps start at (119 - 21) / 2 = 49 and end at 69, with the middle one at 59.
    ASSERT_EQ(designWindowedSinc(taps.data(), 119, 2000.0f, crossoverWidth, 44100.0f, true, false), 21);
    double sum = 0.0;
    for (int32_t i = 0; i < 119; ++i) {
        if (i < 49 || i > 69)
            EXPECT_EQ(taps[i], 0.0f) << "position " << i;
        else
            EXPECT_NE(taps[i], 0.0f) << "position " << i;
        sum += taps[i];
    }
    // The sum of the taps is the gain at 0 Hz, which a low-pass must keep at 1.
    EXPECT_NEAR(sum, 1.0, 1e-6);
    for (int32_t k = 1; k <= 10; ++k)
        EXPECT_NEAR(taps[59 - k], taps[59 + k], 1e-7) << "offset " << k;
    EXPECT_GT(taps[59], taps[58]);
}

TEST(DesignWindowedSinc, HighPassIsTheNegatedLowPassPlusAnImpulse)
{
    std::vector<float> low(119), high(119), uncentred(119);
    designWindowedSinc(low.data(), 119, 2000.0f, crossoverWidth, 44100.0f, true, false);
    ASSERT_EQ(designWindowedSinc(high.data(), 119, 2000.0f, crossoverWidth, 44100.0f, true, true), 21);
    ASSERT_EQ(designWindowedSinc(uncentred.data(), 119, 2000.0f, crossoverWidth, 44100.0f, false, true), 21);
    for (int32_t i = 0; i < 119; ++i) {
        // Subtracting the low-pass from a unit impulse at the middle tap leaves the high-pass. As
        // the low-pass taps sum to 1, the high-pass taps sum to 0 and block a constant input.
        const float expected = i == 59 ? 1.0f - low[i] : -low[i];
        EXPECT_FLOAT_EQ(high[i], expected) << "position " << i;
        // Uncentred taps start at slot 0 instead of 49, which puts the middle one at slot 10.
        EXPECT_EQ(uncentred[i], i <= 20 ? high[i + 49] : 0.0f) << "position " << i;
    }
    EXPECT_GT(uncentred[10], 0.5f);
}

TEST(DesignWindowedSinc, OrderFollowsTheCrossover)
{
    // The lower the crossover, the more taps it takes: 21 at 2000 Hz, 77 at 500 Hz. At 100 Hz the
    // design fills all 119 slots and can grow no further.
    struct Case { float frequency; int32_t n; bool highPass; int32_t taps; };
    const Case cases[] = {
        {2000.0f, 119, false, 21}, {500.0f, 119, false, 77}, {100.0f, 119, false, 119},
        {5000.0f, 59, true, 9},    {15000.0f, 59, true, 5},
    };
    std::vector<float> taps(119);
    for (const Case& c : cases)
        EXPECT_EQ(designWindowedSinc(taps.data(), c.n, c.frequency, crossoverWidth, 44100.0f, true, c.highPass), c.taps)
            << c.frequency << " Hz";
}

TEST(DesignWindowedSinc, LowAndHighPassResponses)
{
    // The transition spans 4.6 octaves around the crossover: flat two octaves below, about
    // -3 dB at the crossover, far down two octaves above; the high-pass is the complement.
    struct Case { float frequency; float rate; int32_t n; };
    const Case cases[] = {{500.0f, 44100.0f, 119}, {2000.0f, 44100.0f, 119}, {1000.0f, 48000.0f, 129},
                          {5000.0f, 44100.0f, 59}};
    for (const Case& c : cases) {
        std::vector<float> low(c.n), high(c.n);
        designWindowedSinc(low.data(), c.n, c.frequency, crossoverWidth, c.rate, true, false);
        designWindowedSinc(high.data(), c.n, c.frequency, crossoverWidth, c.rate, true, true);
        // Both filters are symmetric about the same middle tap, so their gains add up to 1 with
        // sign. That links the bounds: a low-pass gain above 0.97 at f / 4 leaves the high-pass
        // less than 0.03. Even 4 * 5000 = 20000 Hz stays below half the rate, so no probe
        // frequency folds back.
        const double f = c.frequency;
        EXPECT_NEAR(gainAt(low, 0.0, c.rate), 1.0, 1e-6) << f << " Hz";
        EXPECT_GT(gainAt(low, f / 4.0, c.rate), 0.97) << f << " Hz";
        EXPECT_NEAR(gainAt(low, f, c.rate), 0.72, 0.03) << f << " Hz";
        EXPECT_LT(gainAt(low, f * 4.0, c.rate), 0.002) << f << " Hz";
        EXPECT_NEAR(gainAt(high, 0.0, c.rate), 0.0, 1e-6) << f << " Hz";
        EXPECT_LT(gainAt(high, f / 4.0, c.rate), 0.03) << f << " Hz";
        EXPECT_NEAR(gainAt(high, f * 4.0, c.rate), 1.0, 0.002) << f << " Hz";
    }
}

TEST(DesignWindowedSinc, AnyFrequencyAndRateGiveFiniteUnityGainTaps)
{
    const float frequencies[] = {nan, inf, -inf, -2000.0f, 0.0f, 1e-30f, 1e-5f, 1e30f, 7000.0f, 20000.0f, 500000.0f};
    const float rates[] = {8000.0f, 22050.0f, 44100.0f, 87000.0f, 192000.0f, 0.0f, -48000.0f, nan, inf, 1e30f};
    for (float rate : rates) {
        for (float frequency : frequencies) {
            for (bool highPass : {false, true}) {
                for (int32_t type : {firLowPass, firHighPass}) {
                    // Rates of 0, NaN or below zero give n = 1. The single low-pass tap must then
                    // be 1 and the high-pass one 1 - 1 = 0, which the sum check further down still
                    // covers.
                    const int32_t n = firLengthForRate(type, rate) + 1;
                    std::vector<float> taps(n);
                    const int32_t count = designWindowedSinc(taps.data(), n, frequency, crossoverWidth, rate, true, highPass);
                    const std::string where = std::to_string(frequency) + " Hz at " + std::to_string(rate)
                        + (highPass ? " high-pass" : " low-pass") + " n " + std::to_string(n);
                    ASSERT_GE(count, 1) << where;
                    ASSERT_LE(count, n) << where;
                    ASSERT_EQ(count % 2, 1) << where;
                    double sum = 0.0;
                    for (float t : taps) {
                        ASSERT_TRUE(std::isfinite(t)) << where;
                        ASSERT_LE(std::fabs(t), 1.0f) << where;
                        sum += t;
                    }
                    EXPECT_NEAR(sum, highPass ? 0.0 : 1.0, 1e-5) << where;
                }
            }
        }
    }
}

// A real filter responds alike at f and -f, so the sign of the crossover carries no information.
TEST(DesignWindowedSinc, NegativeFrequencyDesignsItsMirror)
{
    std::vector<float> positive(119), negative(119);
    designWindowedSinc(positive.data(), 119, 1500.0f, crossoverWidth, 44100.0f, true, false);
    designWindowedSinc(negative.data(), 119, -1500.0f, crossoverWidth, 44100.0f, true, false);
    for (int32_t i = 0; i < 119; ++i)
        EXPECT_FLOAT_EQ(negative[i], positive[i]) << "position " << i;
}

TEST(DesignWindowedSinc, DegenerateArraysAndWidths)
{
    std::vector<float> taps(9, 5.0f);
    EXPECT_EQ(designWindowedSinc(taps.data(), 0, 1000.0f, crossoverWidth, 44100.0f, true, false), 0);
    // A length of 0 must write nothing, so the initial 5 stays.
    EXPECT_EQ(taps[0], 5.0f);
    ASSERT_EQ(designWindowedSinc(taps.data(), 1, 1000.0f, crossoverWidth, 44100.0f, true, false), 1);
    EXPECT_FLOAT_EQ(taps[0], 1.0f);
    // An even array keeps an even order, one slot stays unused.
    EXPECT_EQ(designWindowedSinc(taps.data(), 8, 10.0f, crossoverWidth, 44100.0f, true, false), 7);
    // A width that is zero, negative or NaN defines no usable transition; the design then takes
    // all 9 slots and must still give finite taps.
    for (float width : {0.0f, -4.6f, nan}) {
        EXPECT_EQ(designWindowedSinc(taps.data(), 9, 1000.0f, width, 44100.0f, false, false), 9) << "width " << width;
        for (float t : taps)
            EXPECT_TRUE(std::isfinite(t)) << "width " << width;
    }
}

} // namespace
} // namespace tessivane
