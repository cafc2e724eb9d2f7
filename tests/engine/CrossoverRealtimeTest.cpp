// Real-time contract of the crossover: the per-sample operations never allocate, a crossover
// change at a fixed rate allocates nothing either, and crossover changes between runs of samples
// keep the bands whole and aligned.
#include "engine/BandSplitter.h"
#include "tests/engine/AllocationCounter.h"

#include "tests/engine/UniformNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tessivane {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using testing::uniformNoise;

TEST(CrossoverRealtime, SplittingAndCrossoverChangesNeverAllocate)
{
    BandSplitter s;
    s.setLowCrossover(500.0f);
    s.setHighCrossover(5000.0f);
    const std::vector<float> x = uniformNoise(2000, 1);
    float sink = 0.0f;

    const long before = testing::allocationCount();
    for (float v : x) {
        const ThreeBands three = s.splitThree(v);
        const LowSplitBands low = s.splitLow(v);
        const HighSplitBands high = s.splitHigh(v);
        sink += three.mid + low.rest + high.rest;
    }
    for (float hz : {100.0f, 3000.0f, nan, -1.0f, 1e30f}) {
        s.setLowCrossover(hz);
        s.setHighCrossover(hz * 5.0f);
    }
    s.clear();
    // Storage grown once for a rate serves every rate that needs no more.
    s.setRate(48000.0f);
    s.setRate(22050.0f);
    s.setRate(44100.0f);
    EXPECT_EQ(testing::allocationCount() - before, 0);
    EXPECT_TRUE(std::isfinite(sink));

    s.setRate(87000.0f); // B = 256: the convolver grows past its 256 floats
    EXPECT_GT(testing::allocationCount() - before, 0);
    const long grown = testing::allocationCount();
    s.setRate(44100.0f);
    s.setRate(87000.0f);
    EXPECT_EQ(testing::allocationCount() - grown, 0);
}

TEST(CrossoverRealtime, CrossoverChangesBetweenRunsKeepTheBandsWholeAndAligned)
{
    BandSplitter s;
    s.setSplits(true, true);
    s.setLowCrossover(500.0f);
    s.setHighCrossover(5000.0f);
    const int32_t latency = s.latency();
    ASSERT_EQ(latency, 221);

    // The mid band is formed by subtraction, so the sum holds whatever taps a sample meets,
    // also across a change, and the hostile values keep the last usable filter.
    const float lows[] = {100.0f, 250.0f, 800.0f, 3000.0f, nan, 0.0f, inf, -50.0f};
    const float highs[] = {1000.0f, 4000.0f, 15000.0f, 40000.0f, nan, 0.0f, 1e30f};
    const std::vector<float> x = uniformNoise(60000, 2);
    double worst = 0.0;
    bool finite = true;
    for (size_t i = 0; i < x.size(); ++i) {
        // Runs of uneven lengths, so that changes land at every phase of the FFT block.
        if (i % 997 == 0) {
            s.setLowCrossover(lows[(i / 997) % std::size(lows)]);
            s.setHighCrossover(highs[(i / 997) % std::size(highs)]);
        }
        const ThreeBands b = s.splitThree(x[i]);
        finite = finite && std::isfinite(b.low) && std::isfinite(b.mid) && std::isfinite(b.high);
        if (int32_t(i) >= latency)
            worst = std::max(worst, std::fabs(double(b.low) + b.mid + b.high - x[i - latency]));
    }
    EXPECT_TRUE(finite);
    EXPECT_LT(worst, 1e-5);
    EXPECT_EQ(s.latency(), latency);
}

} // namespace
} // namespace tessivane
