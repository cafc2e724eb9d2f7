/*
 * Checks the delay, filter and decay blocks of the audio engine one at a time, from the ring
 * buffer and its cursors up to the allpass diffuser and the decay tank. The two unit conversions
 * are pinned to literal numbers first, because the tank tests then use msToSamples and decayGain
 * to compute what they expect. Where the public methods don't show enough, EngineProbe gives
 * access to the buffer, the write cursor and the taps, so that a reported distance can be compared
 * with the real cursor positions. Diffusers and tanks start out at 44100 Hz, and a test that needs
 * another rate calls setRate. Tests build their own objects and share no state.
 */
#include "engine/AllpassDiffuser.h"
#include "engine/DecayTank.h"
#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/Denormal.h"
#include "engine/ShelfFilter.h"
#include "engine/TimeConversion.h"
#include "tests/engine/EngineProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace tessivane {
namespace {

// A request for a delay of n samples yields n + 1 floats, since the sample being written needs a
// place beside the n older ones; last points at the final float, not one past it.
TEST(DelayBuffer, GrowsOnlyAndKeepsContentsWhenLargeEnough)
{
    DelayBuffer b;
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.data, nullptr);
    b.clear();  // empty: nothing to do, must not touch memory

    b.ensureCapacity(9);
    ASSERT_EQ(b.size, 10);
    EXPECT_EQ(b.last, b.data + 9);
    for (int32_t i = 0; i < b.size; ++i)
        EXPECT_EQ(b.data[i], 0.0f);

    // The marker and the saved pointer together show that an equal or smaller request neither
    // moves nor clears the storage.
    b.data[3] = 0.5f;
    float* const storage = b.data;
    b.ensureCapacity(9);
    b.ensureCapacity(2);
    EXPECT_EQ(b.data, storage);
    EXPECT_EQ(b.size, 10);
    EXPECT_EQ(b.data[3], 0.5f);

    // Ten floats serve delays up to 9, so 10 is the smallest request that forces a new allocation.
    b.ensureCapacity(10);
    EXPECT_EQ(b.size, 11);
    EXPECT_EQ(b.data[3], 0.0f);  // a longer buffer comes back zeroed

    b.data[0] = 1.0f;
    b.clear();
    EXPECT_EQ(b.data[0], 0.0f);
}

// Tries each delay the six-float ring can hold, from 0 to 5, with the buffer cleared and new
// cursors each time, because the samples before the first delayed one are expected to be zero.
TEST(DelayCursor, PlacedAfterTheWriteCursorReadsWhatWasWrittenThatLongAgo)
{
    DelayBuffer b;
    b.ensureCapacity(5);
    for (int32_t d = 0; d <= 5; ++d) {
        b.clear();
        DelayCursor w;
        w.attach(b);
        EXPECT_EQ(w.position, b.data);
        // Start the write cursor off the first float so that placement has to wrap.
        for (int32_t s = 0; s < 3; ++s)
            w.step();
        // Three steps from the first of six floats leave the write cursor at index 3, so a reader
        // 3 or more floats further on passes the end and must come back to the start.
        DelayCursor r;
        r.placeAfter(w, d);
        ASSERT_GE(r.position, b.data);
        ASSERT_LE(r.position, b.last);
        std::vector<float> read;
        for (int32_t n = 0; n < 20; ++n) {
            // The write has to come before the read: at delay 0 both cursors stand on the same
            // float, and the reader must get the sample of this very step.
            w.write(static_cast<float>(n + 1));
            read.push_back(r.read());
            w.step();
            r.step();
        }
        // With d = 2 the reads are 0, 0, 1, 2 and so on. Twenty steps take both cursors round the
        // six floats more than three times, so wrapping while stepping is covered too.
        for (int32_t n = 0; n < 20; ++n)
            EXPECT_EQ(read[n], n >= d ? static_cast<float>(n - d + 1) : 0.0f) << "d " << d << " n " << n;
    }
}

TEST(TimeConversion, MillisecondsRoundUpWithTheSinglePrecisionConstant)
{
    // On paper 10 ms is exactly 441 samples, yet the result is 442, so switching to a more precise
    // constant could shift delays by a sample. The others are plain rounding up: 3.6 ms is 158.76
    // samples, giving 159, and 1012.5 ms is 44651.25, giving 44652.
    EXPECT_EQ(msToSamples(10.0, 44100.0), 442);  // exact product rounds up one further
    EXPECT_EQ(msToSamples(3.6, 44100.0), 159);
    EXPECT_EQ(msToSamples(0.0, 44100.0), 0);
    EXPECT_EQ(msToSamples(1012.5, 44100.0), 44652);
    // Inputs no set-up should produce still give a defined count.
    EXPECT_EQ(msToSamples(-5.0, 44100.0), 0);
    // Casting NaN or a value beyond the range to an integer is undefined in C++, so the function
    // has to settle these cases before it converts.
    EXPECT_EQ(msToSamples(std::nan(""), 44100.0), 0);
    EXPECT_EQ(msToSamples(1e30, 44100.0), std::numeric_limits<int32_t>::max());
}

TEST(TimeConversion, DecayGainFallsSixtyDecibelsInTheDecayTime)
{
    // The gain is 10^(-3 t / T): sixty decibels is a factor of 0.001, and half the decay time
    // gives its square root, about 0.0316.
    EXPECT_NEAR(decayGain(100.0, 100.0), 0.001, 1e-15);
    EXPECT_NEAR(decayGain(50.0, 100.0), std::sqrt(0.001), 1e-15);
    EXPECT_EQ(decayGain(0.0, 100.0), 1.0);
    // A decay time of zero means silence at once, not a division by zero.
    EXPECT_EQ(decayGain(3.6, 0.0), 0.0);
}

TEST(Denormal, GuardBoundsAreExclusive)
{
    // Values of magnitude 1e-20 and above pass through, rounded to float; those closer to zero
    // become exactly 0.
    EXPECT_EQ(guardDenormal(1e-20), static_cast<float>(1e-20));
    EXPECT_EQ(guardDenormal(-1e-20), static_cast<float>(-1e-20));
    EXPECT_EQ(guardDenormal(9.9e-21), 0.0f);
    EXPECT_EQ(guardDenormal(-9.9e-21), 0.0f);
    EXPECT_EQ(guardDenormal(0.25), 0.25f);
}

// Stable when both poles lie inside the unit circle (the stability triangle).
bool shelfIsStable(const ShelfFilter& f)
{
    // Assumes the denominator 1 + a1 z^-1 + a2 z^-2, as the response below does. A double pole at
    // 0.9 gives a1 = -1.8 and a2 = 0.81, and 1.8 < 1.81 passes. Poles on the circle fail, and so
    // do NaN coefficients, since comparisons with NaN are false.
    const double a1 = f.coefficients().a1, a2 = f.coefficients().a2;
    return std::fabs(a2) < 1.0 && std::fabs(a1) < 1.0 + a2;
}

TEST(ShelfFilter, ZeroDecibelsIsExactlyTransparent)
{
    for (int32_t type : {lowShelfType, highShelfType}) {
        ShelfFilter f;
        f.designShelf(type, 0.0f, 0.4f, 1234.0f, 44100.0f);
        // Numerator and denominator must be identical, not just close: only then do they cancel
        // and let the samples below be compared without a tolerance.
        EXPECT_EQ(f.coefficients().b0, 1.0f);
        EXPECT_EQ(f.coefficients().b1, f.coefficients().a1);
        EXPECT_EQ(f.coefficients().b2, f.coefficients().a2);
        f.reset();
        for (int32_t n = 0; n < 64; ++n) {
            const float x = std::sin(0.3f * n) * 0.7f;
            EXPECT_EQ(f.process(x), x) << "type " << type << " n " << n;
        }
    }
}

TEST(ShelfFilter, ShelfGainsAtTheBandEdges)
{
    // |H| at DC and at half the rate: the low shelf lifts DC, the high shelf the top.
    auto response = [](const ShelfFilter& shelf, double w) {
        // Evaluates the transfer function on the unit circle, with w in radians per sample: 0 is
        // DC and pi is half the rate. The numerator and denominator are split into real and
        // imaginary parts.
        const ShelfFilter::Coefficients f = shelf.coefficients();
        const double c = std::cos(w), s = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
        const double nr = f.b0 + f.b1 * c + f.b2 * c2, ni = -(f.b1 * s + f.b2 * s2);
        const double dr = 1 + f.a1 * c + f.a2 * c2, di = -(f.a1 * s + f.a2 * s2);
        return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
    };
    ShelfFilter low, high;
    low.designShelf(lowShelfType, 12.0f, 0.4f, 400.0f, 44100.0f);
    high.designShelf(highShelfType, -12.0f, 0.4f, 4000.0f, 44100.0f);
    // 12 dB is a factor of about 3.98, so the high shelf's cut of 12 dB leaves about 0.25 at the
    // top.
    const double g12 = std::pow(10.0, 12.0 / 20.0);
    EXPECT_NEAR(response(low, 0.0), g12, 1e-3);
    EXPECT_NEAR(response(low, M_PI), 1.0, 1e-3);
    EXPECT_NEAR(response(high, 0.0), 1.0, 1e-3);
    EXPECT_NEAR(response(high, M_PI), 1.0 / g12, 1e-3);
    // Another type changes nothing.
    const float b0 = low.coefficients().b0;
    low.designShelf(5, 3.0f, 0.4f, 100.0f, 44100.0f);
    EXPECT_EQ(low.coefficients().b0, b0);
}

TEST(ShelfFilter, StableForEveryFrequencyAndGainAtEveryRate)
{
    // The network's rates run from 8000 Hz to 192000 Hz (half of 384000 Hz); the High Freq
    // curve reaches far above half of the low ones, the Low Freq curve far below a hundredth
    // of the high ones.
    const std::array<float, 8> rates {8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f, 87000.0f, 96000.0f, 192000.0f};
    struct Range {
        int32_t type;
        float lowest;
        float highest;
    };
    // Frequencies rise in steps of 3 percent. The small slack on the upper limit lets in the high
    // shelf's last step, which lands near 21000.7 Hz; without it the sweep would end near 20390
    // Hz.
    int unstable = 0;
    for (float rate : rates)
        for (const Range& range : {Range {lowShelfType, 10.0f, 1500.0f}, Range {highShelfType, 1000.0f, 21000.0f}})
            for (float freq = range.lowest; freq <= range.highest * 1.0001f; freq *= 1.03f)
                for (float gain : {-24.0f, -12.0f, -6.0f, 0.5f, 6.0f, 12.0f}) {
                    const int32_t type = range.type;
                    // A new filter for each combination: a refused design keeps the earlier
                    // coefficients, so a shared filter could pass on the strength of the previous
                    // case.
                    ShelfFilter f;
                    f.designShelf(type, gain, 0.4f, freq, rate);
                    if (!shelfIsStable(f)) {
                        // ADD_FAILURE doesn't end the test, so one run lists all the unstable
                        // combinations.
                        ++unstable;
                        ADD_FAILURE() << "type " << type << " gain " << gain << " freq " << freq << " rate " << rate
                                      << " a1 " << f.coefficients().a1 << " a2 " << f.coefficients().a2;
                    }
                }
    EXPECT_EQ(unstable, 0);
}

TEST(ShelfFilter, UnusableInputKeepsThePreviousFilter)
{
    ShelfFilter f;
    f.designShelf(lowShelfType, 6.0f, 0.4f, 300.0f, 44100.0f);
    const float b1 = f.coefficients().b1;
    // A gain of 1e30 dB overflows when turned into a factor, and a rate of 0 leaves no finite
    // ratio of frequency to rate. Had NaN reached the coefficients, the last check would fail as
    // well, since NaN equals nothing.
    f.designShelf(lowShelfType, 1e30f, 0.4f, 300.0f, 44100.0f);
    f.designShelf(lowShelfType, 6.0f, 0.4f, 300.0f, 0.0f);
    EXPECT_EQ(f.coefficients().b1, b1);
}

// The delays are the lengths of the single stages in samples, not running totals.
struct DiffuserCase {
    float rate;
    std::array<int32_t, 6> stageDelays;
};

TEST(AllpassDiffuser, StageDelaysAreRoundedOneByOne)
{
    const std::array<DiffuserCase, 2> cases {{
        {44100.0f, {159, 211, 411, 561, 658, 770}},
        {48000.0f, {173, 229, 447, 610, 716, 838}},
    }};
    for (const DiffuserCase& c : cases) {
        AllpassDiffuser d;
        d.setRate(c.rate);
        int32_t previous = 0;
        for (int32_t k = 0; k < 6; ++k) {
            // Tap distances are cumulative, so the difference from the previous tap is the stage's
            // own length. At 44100 Hz the first two taps lie at 159 and 159 + 211 = 370. Rounding
            // the running total instead would give other lengths.
            const int32_t at = d.tapDistance(k);
            EXPECT_EQ(at - previous, c.stageDelays[k]) << "rate " << c.rate << " stage " << k + 1;
            EXPECT_EQ(EngineProbe::stageTap(d, k).position - EngineProbe::write(d).position, at) << "rate " << c.rate;
            previous = at;
        }
    }
}

TEST(AllpassDiffuser, BufferSizesAtConstructionAndAfterGrowth)
{
    AllpassDiffuser d;
    EXPECT_EQ(EngineProbe::buffer(d).size, 3018);  // sized for 48100 Hz; 44100 Hz fits
    // The last tap at 48000 Hz lies at 3013 and would fit into the 3018 floats; the buffer grows
    // because the margin is part of the request.
    d.setRate(48000.0f);
    EXPECT_EQ(EngineProbe::buffer(d).size, 3163);  // 48000 Hz with the 1.05 margin
}

TEST(AllpassDiffuser, StageGainsFollowTheTimeConstant)
{
    struct Case {
        float T;
        int32_t activeStages;
    };
    // The pairs around 60 and 250 show that a stage comes into use at the threshold itself. At T =
    // 5000 the bare decay formula would give the first stage about 0.995, so that case depends on
    // the cap of 0.8.
    for (const Case& c : {Case {59.9f, 3}, Case {60.0f, 4}, Case {124.9f, 4}, Case {249.9f, 5}, Case {250.0f, 6},
                          Case {5000.0f, 6}, Case {0.0f, 0}}) {
        AllpassDiffuser d;
        d.setTimeConstant(c.T);
        for (int32_t k = 0; k < 6; ++k) {
            const float g = d.stageGain(k);
            EXPECT_LE(g, 0.8f) << "T " << c.T << " stage " << k + 1;
            if (k < c.activeStages) {
                EXPECT_GT(g, 0.0f) << "T " << c.T << " stage " << k + 1;
            } else {
                EXPECT_EQ(g, 0.0f) << "T " << c.T << " stage " << k + 1;
            }
        }
        if (c.T == 60.0f) {
            // The first stage lasts 3.6 ms, which gives 10^-0.18, about 0.66 and below the cap.
            EXPECT_NEAR(d.stageGain(0), std::pow(10.0, -3.0 * 3.6 / 60.0), 1e-6);
        }
    }
}

TEST(AllpassDiffuser, ZeroTimeConstantIsAPureDelayAndOthersPassAllFrequencies)
{
    // With all gains at zero each stage only delays, so the impulse comes out once, unchanged,
    // after 159 + 211 + 411 + 561 + 658 + 770 = 2770 samples.
    AllpassDiffuser d;
    d.setTimeConstant(0.0f);
    std::vector<float> out;
    for (int32_t n = 0; n < 2800; ++n)
        out.push_back(d.process(n == 0 ? 1.0f : 0.0f));
    for (int32_t n = 0; n < 2800; ++n)
        EXPECT_EQ(out[n], n == 2770 ? 1.0f : 0.0f) << "n " << n;

    // An allpass keeps the energy of an impulse.
    AllpassDiffuser e;
    e.setTimeConstant(400.0f);
    double energy = 0.0;
    // The sum has to run until the tail has died away; 200000 samples are about 4.5 s, more than
    // eleven times the 400 ms constant.
    for (int32_t n = 0; n < 200000; ++n) {
        const double y = e.process(n == 0 ? 1.0f : 0.0f);
        energy += y * y;
    }
    EXPECT_NEAR(energy, 1.0, 1e-3);
}

TEST(AllpassDiffuser, RateChangeReplacesTheTapsAtOnce)
{
    AllpassDiffuser d;
    d.setTimeConstant(0.0f);
    d.process(1.0f);
    d.setRate(48000.0f);  // re-places at once, over the old contents
    // No sample is processed between setRate and this check, so the taps can't wait for the next
    // process call to move.
    EXPECT_EQ(EngineProbe::stageTap(d, 5).position - EngineProbe::write(d).position,
              173 + 229 + 447 + 610 + 716 + 838);
}

TEST(DecayTank, TapCountFollowsQualityAndStaysInRange)
{
    struct Case {
        float quality;
        int32_t taps;
    };
    // Quality outside 0 to 1 counts as the nearer end, and NaN as the lowest, so the tap count
    // stays between 13 and 44.
    for (const Case& c : {Case {0.0f, 13}, Case {0.4f, 26}, Case {1.0f, 44}, Case {-3.0f, 13}, Case {7.0f, 44},
                          Case {std::nanf(""), 13}}) {
        DecayTank t {true};
        t.setQuality(c.quality);
        EXPECT_EQ(t.tapCount(), c.taps) << "quality " << c.quality;
    }
}

TEST(DecayTank, TapsAndRecirculationOfBothChannels)
{
    DecayTank a {true};
    DecayTank b {false};
    for (DecayTank* t : {&a, &b}) {
        t->setQuality(1.0f);
        t->setDecayTime(1000.0f);
    }
    EXPECT_EQ(b.loopDistance(), msToSamples(1012.5, 44100.0));  // 22.5 ms x 45
    EXPECT_EQ(b.loopDistance(), 44652);
    EXPECT_EQ(a.loopDistance(), msToSamples(static_cast<double>(22.4f) * 45, 44100.0));
    EXPECT_NEAR(b.loopGainValue(), std::pow(10.0, -3.0 * 1012.5 / 1000.0), 1e-7);
    // Tap 0 lies at 22.5 x 1.0568 = 23.778 ms, or 1049 samples. The jitter is widened from float,
    // as a double literal would differ slightly.
    const double t0 = 22.5 * (0.5 + static_cast<double>(0.5568f));
    EXPECT_EQ(b.tapDistance(0), msToSamples(t0, 44100.0));
    EXPECT_NEAR(b.tapGain(0), decayGain(t0, 1000.0), 1e-7);
    // Jitter stays below 1, so the last tap lies less than 44.5 spacings back, short of the loop
    // at 45.
    for (int32_t i = 1; i < 44; ++i) {
        EXPECT_GT(a.tapDistance(i), a.tapDistance(i - 1) - 1000) << i;
        EXPECT_LT(a.tapDistance(i), a.loopDistance()) << i;
        EXPECT_LT(b.tapDistance(i), b.loopDistance()) << i;
    }
}

TEST(DecayTank, BufferSizesAtConstructionAndAfterGrowth)
{
    DecayTank t {true};
    // Channel A also gets room for the longer 22.5 ms spacing: 1012.5 ms at 48100 Hz is 48701.25
    // samples, rounded up to 48702, plus one float.
    EXPECT_EQ(EngineProbe::buffer(t).size, 48703);
    t.setRate(44100.0f);
    EXPECT_EQ(EngineProbe::buffer(t).size, 48703);
    t.setRate(48000.0f);
    EXPECT_EQ(EngineProbe::buffer(t).size, 51032);
}

TEST(DecayTank, ImpulsePassesAtOnceThenTapsAndRecirculate)
{
    DecayTank t {true};
    t.setQuality(0.0f);
    t.setDecayTime(500.0f);
    const int32_t loop = t.loopDistance();
    std::vector<float> out;
    for (int32_t n = 0; n <= 2 * loop; ++n)
        out.push_back(t.process(n == 0 ? 1.0f : 0.0f));
    // The input itself appears undelayed. The taps all lie before the loop point, so the samples
    // at loop and 2 * loop hold only the recirculated impulse, scaled once and twice by the loop
    // gain.
    EXPECT_EQ(out[0], 1.0f);
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(out[t.tapDistance(i)], t.tapGain(i)) << "tap " << i;
    EXPECT_FLOAT_EQ(out[loop], t.loopGainValue());
    EXPECT_FLOAT_EQ(out[2 * loop], t.loopGainValue() * t.loopGainValue());
}

TEST(DecayTank, QualityChangePlacesNewTapsOverTheHistory)
{
    DecayTank t {true};
    t.setQuality(0.0f);
    for (int32_t n = 0; n < 5000; ++n)
        t.process(0.0f);
    t.setQuality(1.0f);
    // Taps that came into use read the same history as they would have had they been in use.
    const DelayBuffer& b = EngineProbe::buffer(t);
    // The write cursor has moved, so a tap may have wrapped to a lower address. With the cursor at
    // index 43703, a tap 44000 away sits at 39000; the difference of -4703 plus 48703 gives 44000
    // again.
    for (int32_t i = 0; i < 44; ++i)
        EXPECT_EQ((EngineProbe::tap(t, i).position - EngineProbe::write(t).position + b.size) % b.size,
                  t.tapDistance(i))
            << "tap " << i;
}

// The tap tables as typed once more here, independent of the engine's: each tap sits at
// spacing x (i + 0.5 + jitter) ms and has the gain of that time on the decay. A short decay
// makes the gains tell apart jitters that differ in their last digit.
TEST(DecayTank, TapsFollowTheirOwnCopyOfTheJitterTables)
{
    constexpr std::array<float, 44> jitterA {
        0.43546f, 0.6234f,   0.7818f,  0.24829f, 0.957f,   0.124678f, 0.1256f,  0.35876f, 0.1247f,
        0.1237f,  0.1258f,   0.89745f, 0.893456f, 0.5491f, 0.423987f, 0.9254f,  0.541249f, 0.3764f,
        0.76978f, 0.8236f,   0.8565f,  0.126965f, 0.837f,  0.128f,    0.6276f,  0.95671f, 0.37f,
        0.8562f,  0.56285f,  0.8975f,  0.3512f,   0.231841f, 0.48926f, 0.34764f, 0.932475f, 0.128765f,
        0.12486f, 0.58365f,  0.35f,    0.616f,    0.346f,  0.9183f,   0.91356f, 0.63267f};
    constexpr std::array<float, 44> jitterB {
        0.5568f,  0.7812f,  0.22762f, 0.3581f,  0.278f,   0.1238f,  0.45757f,   0.62341f, 0.789f,
        0.005f,   0.9845f,  0.88756f, 0.50589f, 0.0868f,  0.9758f,  0.9675f,    0.1089f,  0.4745f,
        0.101634f, 0.762f,  0.3502f,  0.468f,   0.4844f,  0.43756f, 0.0623f,    0.7762f,  0.836f,
        0.401f,   0.92138f, 0.97651f, 0.29478905f, 0.0128f, 0.78f,  0.923f,     0.56391f, 0.2786f,
        0.646f,   0.4641f,  0.808f,   0.78123f, 0.987f,   0.12356f, 0.1938f,    0.4891f};
    constexpr float decayMs = 60.0f;
    for (float rate : {44100.0f, 96000.0f}) {
        for (bool channelA : {true, false}) {
            DecayTank t {channelA};
            t.setRate(rate);
            t.setQuality(1.0f);
            t.setDecayTime(decayMs);
            // The float literals are widened to double on purpose of equality: 22.4f is not the
            // double 22.4, and the gains below are compared exactly.
            const double spacing = channelA ? 22.4f : 22.5f;
            const std::array<float, 44>& jitter = channelA ? jitterA : jitterB;
            ASSERT_EQ(t.tapCount(), 44);
            for (int32_t i = 0; i < 44; ++i) {
                const double ms = spacing * (i + 0.5 + static_cast<double>(jitter[static_cast<size_t>(i)]));
                EXPECT_EQ(t.tapDistance(i), msToSamples(ms, rate))
                    << (channelA ? "A" : "B") << " tap " << i << " at " << rate;
                // A jitter off by 0.00001 moves a tap by only about 0.01 sample at 44100 Hz, which
                // rounding usually hides, but changes its gain by about 0.0026 percent, far more
                // than the spacing of normal floats.
                EXPECT_EQ(t.tapGain(i), static_cast<float>(decayGain(ms, decayMs)))
                    << (channelA ? "A" : "B") << " tap " << i << " at " << rate;
            }
        }
    }
}

}  // namespace
}  // namespace tessivane
