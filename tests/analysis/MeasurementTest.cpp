// The acoustic measurements on signals whose answers are known by construction: decaying
// noise with a chosen T30 per band, with a noise floor and cut short; pure delays; identical,
// independent and partly correlated channels; Gaussian noise and click trains; filters whose
// response has a formula.

#include "analysis/DecayTimes.h"
#include "analysis/EchoDensity.h"
#include "analysis/EnergyDecay.h"
#include "analysis/InterauralCorrelation.h"
#include "analysis/MagnitudeResponse.h"
#include "analysis/OctaveBands.h"
#include "analysis/RealTransform.h"
#include "analysis/RepetitionPeriod.h"
#include "analysis/ResponseAnalysis.h"
#include "analysis/SignalLevel.h"
#include "analysis/Spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>

using namespace tessivane;

namespace {

constexpr double rate = 48000.0;

// Seeded Gaussian noise (Box-Muller over a Mersenne Twister): the same on every library.
Signal gaussianNoise(std::size_t n, std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto uniform = [&] { return (static_cast<double>(random()) + 0.5) / 4294967296.0; };
    Signal x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * std::numbers::pi * uniform());
    return x;
}

// The amplitude envelope of a 60 dB decay in `t60` seconds.
double decayEnvelope(double seconds, double t60) { return std::pow(10.0, -3.0 * seconds / t60); }

// Noise confined to [low, high] Hz by zeroing the other bins of its transform: a band made
// without the band filters under test.
Signal bandNoise(std::size_t n, double low, double high, std::uint32_t seed)
{
    Signal x = gaussianNoise(n, seed);
    RealTransform transform(n);
    std::vector<std::complex<double>> bins(transform.bins());
    transform.forward(x.data(), n, bins.data());
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double f = static_cast<double>(k) * rate / static_cast<double>(n);
        if (f < low || f > high)
            bins[k] = 0.0;
    }
    transform.inverse(bins.data(), x.data());
    return x;
}

TEST(OctaveBands, SplitTheSpectrumBetweenThemWithoutLoss)
{
    // Neighbours share every frequency between their centres: the squared gains add to 1.
    for (double f = 62.5; f <= 16000.0; f *= 1.0137) {
        double sum = 0.0;
        for (std::size_t b = 0; b < octaveBands.size(); ++b)
            sum += octaveBandGain(b, f) * octaveBandGain(b, f);
        EXPECT_NEAR(sum, 1.0, 1e-12) << f << " Hz";
    }
    // A band passes its centre whole and nothing from a neighbour's centre on.
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        EXPECT_DOUBLE_EQ(octaveBandGain(b, octaveBands[b].centre), 1.0);
        EXPECT_EQ(octaveBandGain(b, octaveBands[b].centre * 2.0), 0.0);
        EXPECT_EQ(octaveBandGain(b, octaveBands[b].centre / 2.0), 0.0);
    }
    // A tone at a band's centre lands in that band with its whole energy.
    // (Faded in and out, so that no edge spreads it over the spectrum.)
    const std::size_t n = 24000;
    Signal tone(n);
    for (std::size_t i = 0; i < n; ++i)
        tone[i] = std::sin(2.0 * std::numbers::pi * 500.0 * static_cast<double>(i) / rate) *
                  std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    const auto bands = splitOctaveBands(tone, rate);
    const double whole = energyDb(tone);
    EXPECT_NEAR(energyDb(bands[3]), whole, 0.05);
    EXPECT_LT(energyDb(bands[2]), whole - 40.0);
    EXPECT_LT(energyDb(bands[4]), whole - 40.0);
    EXPECT_TRUE(bands[8].size() == n && octaveBandMeasurable(8, rate));
    EXPECT_FALSE(octaveBandMeasurable(8, 32000.0));
    EXPECT_TRUE(splitOctaveBands(tone, 32000.0)[8].empty());
}

// A room whose bands decay at their own rates, as real rooms do: long in the bass, short in
// the treble. Each band is its own octave of noise, in each channel independent.
TEST(DecayTimes, ReadEachBandsT30FromDecayingNoise)
{
    const double t30[] = {1.2, 1.1, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4};
    const std::size_t n = static_cast<std::size_t>(1.6 * rate);
    Signal left(n, 0.0), right(n, 0.0);
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        const double centre = octaveBands[b].centre, low = centre * std::sqrt(0.5), high = centre * std::sqrt(2.0);
        const auto seed = 100 + 2 * static_cast<std::uint32_t>(b);
        const Signal l = bandNoise(n, low, high, seed), r = bandNoise(n, low, high, seed + 1);
        for (std::size_t i = 0; i < n; ++i) {
            left[i] += l[i] * decayEnvelope(static_cast<double>(i) / rate, t30[b]);
            right[i] += r[i] * decayEnvelope(static_cast<double>(i) / rate, t30[b]);
        }
    }
    const ResponseAnalysis analysis = analyseResponse(left, right, rate);
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        ASSERT_TRUE(analysis.bands[b].measured);
        const DecayTimes& times = analysis.bands[b].times;
        // A band of noise holds about bandwidth x T independent samples of its decay, and a
        // T30 read from it scatters as one over the square root of that: with two channels
        // about 0.4 / sqrt(B T). Three times that; and never less than 4 %, since a band also
        // hears its neighbours' edges, which here decay 10 to 25 % differently. EDT, read
        // over a third of the range, is allowed twice as much.
        const double bandwidth = octaveBands[b].centre * (std::sqrt(2.0) - std::sqrt(0.5));
        const double tolerance = std::max(0.04, 1.2 / std::sqrt(bandwidth * t30[b]));
        EXPECT_NEAR(times.t30, t30[b], tolerance * t30[b]) << octaveBands[b].name;
        EXPECT_NEAR(times.t20, t30[b], 1.5 * tolerance * t30[b]) << octaveBands[b].name;
        EXPECT_NEAR(times.edt, t30[b], 2.0 * tolerance * t30[b]) << octaveBands[b].name;
    }
}

struct FloorCase {
    const char* name;
    double floorDb;    // stationary noise below the decay's start; 0: none
    double lengthT60s; // how long the signal runs, in decay times
};

class NoiseFloor : public ::testing::TestWithParam<FloorCase> {};

// The decay meets a noise floor, or is cut off before it is done: integrated to the end,
// the first bends the curve up (T30 far too long), the second down (too short).
TEST_P(NoiseFloor, NeitherBendsTheDecay)
{
    const FloorCase& c = GetParam();
    const double t60 = 0.5;
    const auto n = static_cast<std::size_t>(c.lengthT60s * t60 * rate);
    const Signal decay = gaussianNoise(n, 7), floor = gaussianNoise(n, 8);
    Signal x(n);
    const double floorGain = c.floorDb < 0.0 ? std::pow(10.0, c.floorDb / 20.0) : 0.0;
    for (std::size_t i = 0; i < n; ++i)
        x[i] = decay[i] * decayEnvelope(static_cast<double>(i) / rate, t60) + floorGain * floor[i];
    const EnergyDecay curve = energyDecay(squared(x), rate, 0);
    EXPECT_NEAR(decayTimes(curve).t30, t60, 0.02 * t60);
    if (c.floorDb < 0.0) {
        EXPECT_NEAR(curve.noiseDb, c.floorDb, 1.5);
        // Integration stops where the decay meets the floor, about a decay time in.
        EXPECT_NEAR(static_cast<double>(curve.level.size()) / rate, t60 * -c.floorDb / 60.0, 0.1 * t60);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoiseFloor,
                         ::testing::Values(FloorCase{"FloorAt60dB", -60.0, 3.0},
                                           FloorCase{"FloorAt50dB", -50.0, 3.0},
                                           FloorCase{"CutAt45dB", 0.0, 0.75},
                                           FloorCase{"CleanToTheEnd", 0.0, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Onset, IsThePureDelay)
{
    Signal impulse(4800, 0.0);
    impulse[1234] = 0.8;
    EXPECT_EQ(onsetSample(impulse), 1234u);
    // A reflection 30 dB down before the main sound does not count; a 10 dB one does.
    impulse[100] = 0.8 * std::pow(10.0, -30.0 / 20.0);
    EXPECT_EQ(onsetSample(impulse), 1234u);
    impulse[200] = 0.8 * std::pow(10.0, -10.0 / 20.0);
    EXPECT_EQ(onsetSample(impulse), 200u);
    // Delaying a decaying noise delays its onset by exactly as many samples.
    const Signal noise = gaussianNoise(9600, 3);
    Signal early(20000, 0.0), late(20000, 0.0);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        early[i + 10] = noise[i] * decayEnvelope(static_cast<double>(i) / rate, 0.1);
        late[i + 10 + 2345] = early[i + 10];
    }
    EXPECT_EQ(onsetSample(late) - onsetSample(early), 2345u);
    EXPECT_EQ(onsetSample(early, late), onsetSample(early));
    EXPECT_EQ(onsetSample(Signal(100, 0.0)), 100u);
}

TEST(Level, CountsEnergyAgainstAUnitImpulse)
{
    Signal x(100, 0.0);
    x[0] = 1.0;
    EXPECT_NEAR(energyDb(x), 0.0, 1e-12);
    x[0] = 0.5;
    EXPECT_NEAR(energyDb(x), 20.0 * std::log10(0.5), 1e-12);
    x[50] = 0.5;
    EXPECT_NEAR(energyDb(x), 10.0 * std::log10(0.5), 1e-12);
}

TEST(Iacc, IsOneForIdenticalChannelsAndNearZeroForIndependentOnes)
{
    const std::size_t n = 48000, lag = 48; // 1 ms
    const Signal left = gaussianNoise(n, 11), other = gaussianNoise(n, 12);
    EXPECT_NEAR(interauralCrossCorrelation(left, left, 0, n, lag), 1.0, 1e-9);
    Signal inverted(left), delayed(n, 0.0), tooLate(n, 0.0), partly(n);
    for (double& x : inverted)
        x = -x;
    EXPECT_NEAR(interauralCrossCorrelation(left, inverted, 0, n, lag), 1.0, 1e-9);
    // Half a millisecond apart is within the span of a head; two milliseconds is not.
    for (std::size_t i = 24; i < n; ++i)
        delayed[i] = left[i - 24];
    for (std::size_t i = 96; i < n; ++i)
        tooLate[i] = left[i - 96];
    EXPECT_NEAR(interauralCrossCorrelation(left, delayed, 0, n, lag), 1.0, 0.01);
    EXPECT_NEAR(interauralCrossCorrelation(delayed, left, 0, n, lag), 1.0, 0.01);
    // 48000 independent samples correlate by about 1/sqrt(48000) = 0.005 at any one lag.
    EXPECT_LT(interauralCrossCorrelation(left, other, 0, n, lag), 0.03);
    EXPECT_LT(interauralCrossCorrelation(left, tooLate, 0, n, lag), 0.03);
    // A common part of 0.6 in amplitude correlates by 0.6.
    for (std::size_t i = 0; i < n; ++i)
        partly[i] = 0.6 * left[i] + 0.8 * other[i];
    EXPECT_NEAR(interauralCrossCorrelation(left, partly, 0, n, lag), 0.6, 0.03);
    // Only the window counts: identical there, independent elsewhere.
    Signal spliced(other);
    std::copy(left.begin() + 1000, left.begin() + 5000, spliced.begin() + 1000);
    EXPECT_NEAR(interauralCrossCorrelation(left, spliced, 1000, 5000, lag), 1.0, 1e-9);
    EXPECT_EQ(interauralCrossCorrelation(left, Signal(n, 0.0), 0, n, lag), 0.0);
}

TEST(EchoDensity, IsOneForGaussianNoiseAndNearZeroForAClickTrain)
{
    const std::size_t n = 48000;
    const EchoDensityProfile noise = echoDensity(gaussianNoise(n, 21), rate);
    ASSERT_FALSE(noise.values.empty());
    EXPECT_NEAR(noise.mean(0.0, 1.0), 1.0, 0.03);
    // One click every 10 ms: two in a 20 ms window of 960 samples.
    Signal clicks(n, 0.0);
    for (std::size_t i = 0; i < n; i += 480)
        clicks[i] = 1.0;
    const EchoDensityProfile sparse = echoDensity(clicks, rate);
    for (double value : sparse.values)
        EXPECT_LT(value, 0.02);
    // Clicks for 300 ms, then noise: full density arrives with the noise, within half a window.
    Signal mixed(clicks);
    const Signal tail = gaussianNoise(n, 22);
    for (std::size_t i = 14400; i < n; ++i)
        mixed[i] = 0.1 * tail[i];
    const EchoDensityProfile profile = echoDensity(mixed, rate);
    EXPECT_NEAR(profile.timeToReach(fullEchoDensity), 0.3, 0.01);
    EXPECT_TRUE(std::isnan(sparse.timeToReach(fullEchoDensity)));
}

TEST(MagnitudeResponse, FollowsTheTransferFunction)
{
    Signal x(4800, 0.0);
    x[0] = 0.5;
    const MagnitudeResponse flat = magnitudeResponse(x, rate);
    for (double level : flat.levelDb)
        EXPECT_NEAR(level, 20.0 * std::log10(0.5), 1e-9);
    EXPECT_GE(flat.frequency.front(), 20.0);
    EXPECT_LE(flat.frequency.back(), rate / 2.0);
    // Two equal taps a sample apart: |H| = 2 |cos(pi f / rate)|, +6 dB at low frequencies,
    // +3 dB at a quarter of the rate.
    x[0] = x[1] = 1.0;
    const MagnitudeResponse comb = magnitudeResponse(x, rate, 20.0, 24, 0.0);
    for (double f : {100.0, 1000.0, 6000.0, 12000.0, 18000.0})
        EXPECT_NEAR(comb.at(f), 20.0 * std::log10(2.0 * std::cos(std::numbers::pi * f / rate)), 0.05) << f << " Hz";
    EXPECT_TRUE(std::isnan(comb.at(10.0)));
}

TEST(RepetitionPeriod, FindsTheLoopOfARecirculatingDelay)
{
    // Noise through a 300 ms feedback loop with a 1 s decay: the pattern recurs every 300 ms.
    const std::size_t n = 48000, loop = 14400;
    const double gain = decayEnvelope(0.3, 1.0);
    const Signal burst = gaussianNoise(4800, 31);
    Signal x(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = (i < burst.size() ? burst[i] : 0.0) + (i >= loop ? gain * x[i - loop] : 0.0);
    const Repetition found = repetitionPeriod(x, n, rate, -60.0 / 1.0, 0.05, 0.5);
    EXPECT_NEAR(found.periodSeconds, 0.3, 1.0 / rate);
    EXPECT_GT(found.strength, 0.9);
    // Decaying noise never comes back.
    Signal noise = gaussianNoise(n, 32);
    for (std::size_t i = 0; i < n; ++i)
        noise[i] *= decayEnvelope(static_cast<double>(i) / rate, 1.0);
    EXPECT_LT(repetitionPeriod(noise, n, rate, -60.0, 0.05, 0.5).strength, 0.1);
}

TEST(Spectrogram, PlacesAToneAtItsFrequencyAndLevel)
{
    const std::size_t n = 9600;
    Signal tone(n);
    const double f = 1500.0; // a whole number of cycles per 1024-sample frame at 48 kHz: bin 32
    for (std::size_t i = 0; i < n; ++i)
        tone[i] = std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / rate);
    const Spectrogram s = spectrogram(tone, rate, 1024, 512);
    ASSERT_GE(s.frames.size(), 10u);
    const auto& frame = s.frames[5];
    const auto peak = static_cast<std::size_t>(std::max_element(frame.begin(), frame.end()) - frame.begin());
    EXPECT_NEAR(s.binFrequency(peak), f, 1.0);
    EXPECT_NEAR(frame[peak], 0.0, 0.05);
    EXPECT_LT(frame[peak + 8], -60.0f);
}

} // namespace
