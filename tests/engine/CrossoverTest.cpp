/*
 * Checks the ring delay that lines signals up in time and the splitter that cuts one input into
 * low, middle and high bands. The sum checks push noise one sample at a time and compare the added
 * bands with the input from a latency earlier, so a wrong delay or a gap between bands shows as a
 * difference. EngineProbe opens the private filters, delays and cursors that the public results do
 * not show. A parameterized fixture repeats the latency, sum and tone checks over a table of host
 * rates, and the last tests change the rate of a running splitter and feed it unusable values.
 */
#include "engine/BandSplitter.h"
#include "engine/CompensationDelay.h"
#include "engine/FirDesign.h"

#include "tests/engine/EngineProbe.h"
#include "tests/engine/UniformNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace tessivane {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using testing::uniformNoise;

// ---- CompensationDelay ----

TEST(CompensationDelay, DelaysByItsDelayAndZeroPassesThrough)
{
    CompensationDelay d;
    EXPECT_EQ(d.delay(), 0);
    // The ring holds one float more than the delay, so no delay still needs one: a sample is
    // written and then read back from the same place.
    EXPECT_EQ(EngineProbe::buffer(d).size, 1);
    EXPECT_EQ(d.push(0.25f), 0.25f);
    EXPECT_EQ(d.push(-3.0f), -3.0f);

    for (int32_t delay : {1, 2, 29, 192, 384}) {
        CompensationDelay c;
        c.setDelay(delay);
        EXPECT_EQ(c.delay(), delay);
        const std::vector<float> x = uniformNoise(1000, uint32_t(delay));
        for (size_t i = 0; i < x.size(); ++i) {
            // Fresh storage is silent, so the first `delay` outputs are zero. Exact comparison is
            // right here, because a delay copies floats and does no arithmetic on them.
            const float expected = int32_t(i) >= delay ? x[i - delay] : 0.0f;
            ASSERT_EQ(c.push(x[i]), expected) << "delay " << delay << " sample " << i;
        }
    }
}

TEST(CompensationDelay, SettingTheSameDelayMovesNothingAndChangesKeepContents)
{
    CompensationDelay c;
    c.setDelay(10);
    for (int32_t i = 0; i < 25; ++i)
        c.push(float(i + 1));
    // Repeating the delay in use must leave both cursors where they are, or audio already in the
    // ring would be read at the wrong time. After pushes of 1 to 25, pushing 26 returns the value
    // from ten pushes back, 16.
    const float* in = EngineProbe::in(c).position;
    const float* out = EngineProbe::out(c).position;
    c.setDelay(10);
    EXPECT_EQ(EngineProbe::in(c).position, in);
    EXPECT_EQ(EngineProbe::out(c).position, out);
    EXPECT_EQ(c.push(26.0f), 16.0f);

    // A shorter delay within the storage re-places the cursors over the old contents.
    c.setDelay(4);
    // Still 10 + 1 floats: a shorter delay does not shrink the storage.
    EXPECT_EQ(EngineProbe::buffer(c).size, 11);
    // The ring held only positive values, so the four zeros pushed here bring old samples out. The
    // fifth push then returns the first of those zeros, which shows that the new delay is exactly
    // four.
    float nonZero = 0.0f;
    for (int32_t i = 0; i < 4; ++i)
        nonZero += std::fabs(c.push(0.0f));
    EXPECT_GT(nonZero, 0.0f);
    EXPECT_EQ(c.push(7.0f), 0.0f);
}

TEST(CompensationDelay, NegativeDelayActsAsNone)
{
    CompensationDelay c;
    c.setDelay(-5);
    EXPECT_EQ(c.delay(), 0);
    EXPECT_EQ(c.push(1.5f), 1.5f);
}

// ---- BandSplitter ----

TEST(BandSplitter, ConstructionState)
{
    BandSplitter s;
    EXPECT_EQ(s.rate(), 44100.0f);
    EXPECT_EQ(s.lowCrossover(), 2000.0f);
    EXPECT_EQ(s.highCrossover(), 5000.0f);
    EXPECT_FALSE(EngineProbe::lowOn(s));
    EXPECT_FALSE(EngineProbe::highOn(s));
    EXPECT_EQ(s.latency(), 0);
    // The stored crossovers wait for their setters: both filters hold the 1000 Hz low-pass.
    FastFirFilter& lowPass = EngineProbe::lowPass(s);
    DirectFirFilter& highPass = EngineProbe::highPass(s);
    EXPECT_EQ(EngineProbe::frequency(lowPass), 1000.0f);
    EXPECT_EQ(EngineProbe::width(lowPass), 4.0f);
    EXPECT_EQ(lowPass.blockSize(), 128);
    EXPECT_EQ(highPass.type(), 0);
    EXPECT_EQ(EngineProbe::frequency(highPass), 1000.0f);
    EXPECT_EQ(highPass.ringSize(), 119);
    // The low-pass latency is one and a half blocks, 128 x 3 / 2 = 192. The other two delays
    // follow the high-pass ring: (119 - 1) / 2 = 59.
    EXPECT_EQ(EngineProbe::inputDelay(s).delay(), 192);
    EXPECT_EQ(EngineProbe::lowBandDelay(s).delay(), 59);
    EXPECT_EQ(EngineProbe::restDelay(s).delay(), 59);
    // The value equals the stored crossover, yet the call must still design the filter; a setter
    // that returned early on an equal value would leave the 1000 Hz low-pass in place. The delays
    // then become 29, half the order of 58 for this rate, although only 9 taps are in use, so
    // latency does not depend on the tap count.
    s.setHighCrossover(5000.0f);
    EXPECT_EQ(highPass.type(), 1);
    EXPECT_EQ(highPass.tapCount(), 9);
    EXPECT_EQ(EngineProbe::lowBandDelay(s).delay(), 29);
    EXPECT_EQ(EngineProbe::restDelay(s).delay(), 29);
}

// What one host rate must give: the rate in Hz, the rest in samples. The block is the smallest
// power of two not below lowOrder, lowLatency is one and a half blocks, highLatency is half of
// highOrder, and `both` is the sum of the two latencies. At 44100 Hz, order 118 gives a block of
// 128 and 192 samples, order 58 gives 29, together 221.
struct LatencyRow {
    float rate;
    int32_t lowOrder, blockSize, lowLatency, highOrder, highLatency, both;
};

class BandSplitterRates : public ::testing::TestWithParam<LatencyRow> {
protected:
    // GoogleTest builds a new fixture for each test and rate, so the splitter starts with both
    // splits off. Both crossovers have to be set, since a new splitter's filters do not yet hold
    // its stored crossovers.
    void SetUp() override
    {
        splitter.setRate(GetParam().rate);
        splitter.setLowCrossover(2000.0f);
        splitter.setHighCrossover(5000.0f);
    }
    BandSplitter splitter;
};

TEST_P(BandSplitterRates, LatencyTable)
{
    const LatencyRow& row = GetParam();
    EXPECT_EQ(firLengthForRate(firLowPass, row.rate), row.lowOrder);
    EXPECT_EQ(EngineProbe::lowPass(splitter).blockSize(), row.blockSize);
    EXPECT_EQ(EngineProbe::lowPass(splitter).latency(), row.lowLatency);
    EXPECT_EQ(EngineProbe::highPass(splitter).ringSize(), row.highOrder + 1);
    EXPECT_EQ(EngineProbe::highPass(splitter).latency(), row.highLatency);
    EXPECT_EQ(EngineProbe::inputDelay(splitter).delay(), row.lowLatency);
    EXPECT_EQ(EngineProbe::lowBandDelay(splitter).delay(), row.highLatency);
    EXPECT_EQ(EngineProbe::restDelay(splitter).delay(), row.highLatency);
    // The reported latency counts only the splits switched on, although both filters and the three
    // delays are already set up.
    EXPECT_EQ(splitter.latency(), 0);
    splitter.setSplits(true, false);
    EXPECT_EQ(splitter.latency(), row.lowLatency);
    splitter.setSplits(true, true);
    EXPECT_EQ(splitter.latency(), row.both);
    splitter.setSplits(false, true);
    EXPECT_EQ(splitter.latency(), row.highLatency);

    // Moving a crossover keeps every latency and delay.
    splitter.setSplits(true, true);
    // The second pass asks for a high crossover of 15000 Hz, above half the rate at 8000 and 22050
    // Hz. Even then the latency must depend on the rate alone, so that moving a crossover never
    // shifts the audio in time.
    for (float hz : {100.0f, 3000.0f}) {
        splitter.setLowCrossover(hz);
        splitter.setHighCrossover(hz * 5.0f);
        EXPECT_EQ(splitter.latency(), row.both) << hz;
        EXPECT_EQ(EngineProbe::inputDelay(splitter).delay(), row.lowLatency) << hz;
        EXPECT_EQ(EngineProbe::restDelay(splitter).delay(), row.highLatency) << hz;
    }
}

TEST_P(BandSplitterRates, BandsAddUpToTheDelayedInputInEveryMode)
{
    const LatencyRow& row = GetParam();
    const std::vector<float> x = uniformNoise(4000, 21);
    for (size_t i = 0; i < x.size(); ++i) {
        // The splits are still off here: the flags decide what latency() reports, while each split
        // method delivers its bands with its own full delay.
        const ThreeBands b = splitter.splitThree(x[i]);
        const float expected = int32_t(i) >= row.both ? x[i - row.both] : 0.0f;
        ASSERT_NEAR(b.low + b.mid + b.high, expected, 1e-6) << "three bands, sample " << i;
    }
    // Each pass expects silence until its own latency has gone by, so what the pass before left in
    // the filters and delays has to go first.
    splitter.clear();
    for (size_t i = 0; i < x.size(); ++i) {
        const LowSplitBands b = splitter.splitLow(x[i]);
        const float expected = int32_t(i) >= row.lowLatency ? x[i - row.lowLatency] : 0.0f;
        ASSERT_NEAR(b.low + b.rest, expected, 1e-6) << "low split, sample " << i;
    }
    splitter.clear();
    for (size_t i = 0; i < x.size(); ++i) {
        const HighSplitBands b = splitter.splitHigh(x[i]);
        const float expected = int32_t(i) >= row.highLatency ? x[i - row.highLatency] : 0.0f;
        ASSERT_NEAR(b.rest + b.high, expected, 1e-6) << "high split, sample " << i;
    }
}

TEST_P(BandSplitterRates, EachBandCarriesItsOwnTone)
{
    // Tones two octaves and more from the crossovers land in their own band, aligned in time
    // with the delayed input.
    const float rate = GetParam().rate;
    splitter.setLowCrossover(400.0f);
    splitter.setHighCrossover(std::min(6000.0f, rate / 8.0f));
    // The high tone stays below half the rate. Eight times the crossover is the smaller limit only
    // at 192000 Hz, with 48000 Hz; at 8000 Hz the tone is 0.45 x 8000 = 3600 Hz.
    const double lowTone = 50.0, midTone = 1200.0, highTone = std::min(0.45 * rate, 8.0 * splitter.highCrossover());
    struct Tone { double hz; int band; };
    for (const Tone tone : {Tone {lowTone, 0}, Tone {midTone, 1}, Tone {highTone, 2}}) {
        // Without room between the crossovers, or above 96 kHz where the longest low-pass
        // is too short for 400 Hz, there is no clean mid band.
        if (tone.band == 1 && (midTone * 4.0 > splitter.highCrossover() || rate > 96000.0f))
            continue;
        splitter.clear();
        double energy[3] = {0.0, 0.0, 0.0};
        double aligned = 0.0;
        const int32_t latency = GetParam().both;
        for (int32_t i = 0; i < 16000; ++i) {
            const float x = float(std::sin(2.0 * std::numbers::pi * tone.hz / rate * i));
            const ThreeBands b = splitter.splitThree(x);
            // Measuring starts after 8000 samples, far beyond the longest latency of 511, so the
            // onset of the tone does not count.
            if (i < 8000)
                continue;
            energy[0] += double(b.low) * b.low;
            energy[1] += double(b.mid) * b.mid;
            energy[2] += double(b.high) * b.high;
            const float band = tone.band == 0 ? b.low : tone.band == 1 ? b.mid : b.high;
            const double delayed = std::sin(2.0 * std::numbers::pi * tone.hz / rate * (i - latency));
            // Energy alone would not notice a band that arrives early or late; the squared
            // difference from the delayed sine does. Its limit of 0.01 of the band's energy allows
            // an error of about a tenth in amplitude.
            aligned += (band - delayed) * (band - delayed);
        }
        const double total = energy[0] + energy[1] + energy[2];
        EXPECT_GT(energy[tone.band] / total, 0.99) << tone.hz << " Hz at " << rate;
        EXPECT_LT(aligned / energy[tone.band], 0.01) << tone.hz << " Hz at " << rate;
    }
}

// The low-pass order grows with the rate but stops at 256: in proportion to 44100 Hz, 192000 Hz
// would need more than 500. Test names are made from the whole-number rate, so two rows must not
// share one.
INSTANTIATE_TEST_SUITE_P(HostRates, BandSplitterRates,
                         ::testing::Values(LatencyRow {22050.0f, 58, 64, 96, 28, 14, 110},
                                           LatencyRow {32000.0f, 84, 128, 192, 42, 21, 213},
                                           LatencyRow {44100.0f, 118, 128, 192, 58, 29, 221},
                                           LatencyRow {48000.0f, 128, 128, 192, 62, 31, 223},
                                           LatencyRow {87000.0f, 232, 256, 384, 114, 57, 441},
                                           LatencyRow {8000.0f, 20, 32, 48, 10, 5, 53},
                                           LatencyRow {192000.0f, 256, 256, 384, 254, 127, 511}),
                         [](const auto& info) { return std::to_string(int(info.param.rate)) + "Hz"; });

TEST(BandSplitter, RateChangesBackAndForthKeepTheBandsAligned)
{
    BandSplitter s;
    s.setSplits(true, true);
    s.setLowCrossover(300.0f);
    s.setHighCrossover(4000.0f);
    const std::vector<float> x = uniformNoise(3000, 31);
    for (float rate : {192000.0f, 22050.0f, 87000.0f, 8000.0f, 48000.0f, 44100.0f, 192000.0f}) {
        s.setRate(rate);
        const int32_t latency = s.latency();
        ASSERT_EQ(latency, EngineProbe::lowPass(s).latency() + EngineProbe::highPass(s).latency());
        for (size_t i = 0; i < x.size(); ++i) {
            const ThreeBands b = s.splitThree(x[i]);
            // Nothing is cleared between rates, so the samples before the latency are left
            // unchecked. The crossovers are set once, before the loop, and the sum must hold
            // through growing and shrinking filters.
            if (int32_t(i) >= latency) {
                ASSERT_NEAR(b.low + b.mid + b.high, x[i - latency], 1e-6) << rate << " sample " << i;
            }
        }
    }
}

TEST(BandSplitter, HostileFrequenciesAndRatesStayFiniteAndAligned)
{
    const float rates[] = {8000.0f, 11025.0f, 22050.0f, 43500.0f, 44100.0f, 87000.0f, 96000.0f, 192000.0f, 384000.0f,
                           0.0f, -44100.0f, nan, inf, 1e30f, 1.0f};
    const float frequencies[] = {nan, inf, -inf, -300.0f, 0.0f, 1e-30f, 1e30f, 3000.0f, 15000.0f, 100000.0f};
    // With a latency of at most 512, 700 samples leave at least 188 for the sum check.
    const std::vector<float> x = uniformNoise(700, 41);
    for (float rate : rates) {
        for (float low : frequencies) {
            // A new splitter for each pair keeps a usable filter from an earlier pair from hiding
            // what these values do.
            BandSplitter s;
            s.setSplits(true, true);
            s.setRate(rate);
            s.setLowCrossover(low);
            s.setHighCrossover(frequencies[(&low - frequencies + 3) % std::size(frequencies)]);
            s.setHighCrossover(low);
            const int32_t latency = s.latency();
            const std::string where = std::to_string(low) + " Hz at " + std::to_string(rate);
            ASSERT_GE(latency, 0) << where;
            // The longest latency in the table above is 384 + 127 = 511, and rates beyond it may
            // not add more than one sample.
            ASSERT_LE(latency, 384 + 128) << where;
            for (size_t i = 0; i < x.size(); ++i) {
                const ThreeBands b = s.splitThree(x[i]);
                ASSERT_TRUE(std::isfinite(b.low) && std::isfinite(b.mid) && std::isfinite(b.high)) << where;
                // Bands could grow huge and still cancel in the sum, which the check below would
                // not notice.
                ASSERT_LT(std::fabs(b.low) + std::fabs(b.mid) + std::fabs(b.high), 20.0f) << where;
                if (int32_t(i) >= latency) {
                    // Wider than the 1e-6 used elsewhere: bands may reach nearly 20 here, and
                    // floats near 16 are already about 2e-6 apart.
                    ASSERT_NEAR(b.low + b.mid + b.high, x[i - latency], 1e-5) << where << " sample " << i;
                }
            }
        }
    }
}

} // namespace
} // namespace tessivane
