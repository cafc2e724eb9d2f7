/*
 * Checks the engine in three ways: by numbers it derives from its settings, by cursor positions
 * before and after processing, and by rendered audio. EngineProbe gives access to the inner
 * blocks, while runBlocks and runCase render. Audio tests configure an engine first and then
 * compare frames with a formula, with silence or with another engine's output. Several set the
 * density to 0, which makes the diffuser a pure delay, so the frame where the wet signal first
 * arrives is known exactly.
 */
#include "engine/ReverbEngine.h"
#include "engine/FirDesign.h"
#include "engine/TimeConversion.h"
#include "tests/engine/EngineProbe.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tessivane {
namespace {

using testing::allKernels;
using testing::baseSettings;
using testing::KernelCase;
using testing::noise;
using testing::runBlocks;
using testing::runCase;
using testing::Stereo;
using testing::withBands;
using Band = EngineProbe::Band;

// Distance in samples from one cursor to another in the same ring buffer. Adding the size before
// the modulo handles the wrap: with a size of 8082, from index 8000 to index 360 gives (360 - 8000
// + 8082) % 8082 = 442. Both cursors must belong to one buffer.
int32_t offset(const DelayCursor& from, const DelayCursor& to)
{
    return static_cast<int32_t>((to.position - from.position + to.buffer->size) % to.buffer->size);
}

// Pins the state before any configure call, including sizes and distances that follow from the
// default settings.
TEST(ReverbEngine, ConstructionState)
{
    auto e = std::make_unique<ReverbEngine>();
    const EngineSettings& s = e->settings();
    EXPECT_EQ(s, EngineSettings {});
    EXPECT_EQ(s.hostRate, 44100.0f);
    EXPECT_EQ(e->networkRate(), 44100.0f);
    EXPECT_EQ(s.decayTime, 200.0f);
    EXPECT_EQ(s.density, 0.5f);
    EXPECT_EQ(s.predelay, 10.0f);
    EXPECT_EQ(s.wetGain, 0.2f);
    EXPECT_EQ(s.dryGain, 0.8f);
    EXPECT_EQ(s.lowFreq, 400.0f);
    EXPECT_EQ(s.highFreq, 10000.0f);
    EXPECT_EQ(s.bands, BandLayout::one);
    EXPECT_EQ(e->simdLevel(), startingSimdLevel());

    // Buffers: predelay for 48100 Hz with margin, the others for 48100 Hz without.
    EXPECT_EQ(EngineProbe::predelayBuffer(*e).size, 8082);
    for (Band b : EngineProbe::bands) {
        EXPECT_EQ(EngineProbe::buffer(EngineProbe::diffuser(*e, b)).size, 3018);
        for (bool a : {true, false}) {
            DecayTank& t = EngineProbe::tank(*e, b, a);
            EXPECT_EQ(EngineProbe::buffer(t).size, 48703);
            EXPECT_EQ(t.decayTime(), 200.0f);
            EXPECT_EQ(t.tapCount(), 26);
            EXPECT_EQ(t.isChannelA(), a);
        }
    }
    // Each tank has the taps of its own spacing.
    EXPECT_EQ(EngineProbe::tank(*e, Band::mid, false).loopDistance(), msToSamples(22.5 * 27, 44100.0));
    // The loop is 27 spacings long for 26 taps, so 607.5 ms for B and 604.8 ms for A. The value
    // 22.4 has no exact float form, so the expected value goes through 22.4f to carry the same
    // rounding; 22.5 is exact.
    EXPECT_EQ(EngineProbe::tank(*e, Band::mid, true).loopDistance(), msToSamples(static_cast<double>(22.4f) * 27, 44100.0));
    // Both crossovers are designed: the high split is a high-pass.
    EXPECT_EQ(EngineProbe::highPass(EngineProbe::splitter(*e)).type(), firHighPass);
    // Predelay 10 ms: 442 samples, in place at once.
    EXPECT_EQ(EngineProbe::predelaySamples(*e), 442);
    EXPECT_EQ(offset(EngineProbe::predelayWrite(*e), EngineProbe::predelayRead(*e)), 442);
}

// Covers the choice of network rate, the buffer sizes after a rate change, repeated configuration
// and rejected rates.
TEST(ReverbEngine, SampleRateSetUp)
{
    struct Case {
        float hostRate;
        float rate;
    };
    // Host rates above 87000 Hz are halved. The limit itself still runs at full rate, so 87000
    // stays 87000 while 88200 becomes 44100.
    for (const Case& c : {Case {88200.0f, 44100.0f}, Case {87000.0f, 87000.0f}, Case {96000.0f, 48000.0f},
                          Case {384000.0f, 192000.0f}, Case {8000.0f, 8000.0f}}) {
        auto e = std::make_unique<ReverbEngine>();
        EngineSettings s = e->settings();
        s.hostRate = c.hostRate;
        e->configure(s);
        EXPECT_EQ(e->settings().hostRate, c.hostRate);
        EXPECT_EQ(e->networkRate(), c.rate) << "host rate " << c.hostRate;
        EXPECT_EQ(e->runsAtHalfRate(), c.hostRate > 87000.0f);
        EXPECT_EQ(EngineProbe::splitter(*e).rate(), c.rate);
        EXPECT_EQ(EngineProbe::tank(*e, Band::high, false).rate(), c.rate);
        EXPECT_EQ(EngineProbe::diffuser(*e, Band::low).rate(), c.rate);
    }

    auto e = std::make_unique<ReverbEngine>();
    EngineSettings s = e->settings();
    s.hostRate = 48000.0f;
    e->configure(s);
    AllpassDiffuser& d = EngineProbe::diffuser(*e, Band::mid);
    DecayTank& t = EngineProbe::tank(*e, Band::mid, true);
    EXPECT_EQ(EngineProbe::buffer(d).size, 3163);
    EXPECT_EQ(EngineProbe::buffer(t).size, 51032);
    EXPECT_EQ(EngineProbe::predelayBuffer(*e).size, 8082);  // 48000 Hz fits the construction size
    // The first diffuser stage is 173 samples long at 48000 Hz, the same number that opens the
    // delay sum in the half-rate test below.
    EXPECT_EQ(offset(EngineProbe::write(d), EngineProbe::stageTap(d, 0)), 173);

    // The same rate again does nothing, not even re-placing cursors that have moved on.
    std::vector<float> in(100, 0.1f), out(100);
    // Processing first moves the cursors away from where configure put them, otherwise placing
    // them again would go unnoticed.
    e->process(in.data(), in.data(), out.data(), out.data(), 100, false);
    const float* writeAt = EngineProbe::predelayWrite(*e).position;
    const float* tapAt = EngineProbe::tap(t, 3).position;
    e->configure(s);
    EXPECT_EQ(EngineProbe::predelayWrite(*e).position, writeAt);
    EXPECT_EQ(EngineProbe::tap(t, 3).position, tapAt);

    // Rates that are not positive numbers up to 1 MHz are ignored; the rest is taken.
    for (float bad : {0.0f, -44100.0f, std::nanf(""), INFINITY, 1e30f}) {
        // Only the rate is refused. The decay time set in the same call must still arrive, which
        // shows that a bad field does not discard the rest.
        EngineSettings b = s;
        b.hostRate = bad;
        b.decayTime = 777.0f;
        e->configure(b);
        EXPECT_EQ(e->settings().hostRate, 48000.0f) << bad;
        EXPECT_EQ(e->settings().decayTime, 777.0f) << bad;
    }
}

// Follows the decay settings from the global time through the band factors into the tanks, and
// from there into the diffusers.
TEST(ReverbEngine, DecaySettingsReachBandsWithTheirFloors)
{
    auto e = std::make_unique<ReverbEngine>();
    EngineSettings s = e->settings();
    s.density = 1.0f;  // 540 ms: the third of the decay time decides
    s.decayTime = 100.0f;
    s.decayLow = 0.1f;
    s.decayHigh = 2.0f;
    e->configure(s);
    // 100 ms x 0.1 would be 10 ms, and the band time is held at 50 ms. The high band gets 100 x 2
    // = 200 ms.
    EXPECT_EQ(EngineProbe::tank(*e, Band::low, true).decayTime(), 50.0f);  // not 10
    EXPECT_EQ(EngineProbe::tank(*e, Band::low, false).decayTime(), 50.0f);
    EXPECT_EQ(EngineProbe::tank(*e, Band::mid, true).decayTime(), 100.0f);
    EXPECT_EQ(EngineProbe::tank(*e, Band::high, false).decayTime(), 200.0f);
    // The comparison is exact, so the expected value multiplies by the float nearest to one third.
    // Dividing by 3 can round differently.
    EXPECT_EQ(EngineProbe::diffuser(*e, Band::low).timeConstant(), 50.0f * 0.333333343f);
    EXPECT_EQ(EngineProbe::diffuser(*e, Band::mid).timeConstant(), 100.0f * 0.333333343f);
    EXPECT_EQ(EngineProbe::diffuser(*e, Band::high).timeConstant(), 200.0f * 0.333333343f);
    // The low band's time constant of about 16.7 ms leaves the last three stages without gain,
    // while the high band's 66.7 ms still gives the fourth stage some.
    for (int32_t k = 3; k < 6; ++k)
        EXPECT_EQ(EngineProbe::diffuser(*e, Band::low).stageGain(k), 0.0f) << "stage " << k + 1;
    EXPECT_GT(EngineProbe::diffuser(*e, Band::high).stageGain(3), 0.0f);

    s.decayTime = 3000.0f;
    s.density = 0.25f;
    e->configure(s);
    // Now the density decides: 540 ms x 0.25 = 135 ms is less than a third of the decay time, 1000
    // ms.
    EXPECT_EQ(EngineProbe::diffuser(*e, Band::mid).timeConstant(), 135.0f);
    // With density 0 all six stages have zero gain. The arrival tests further down depend on this.
    s.density = 0.0f;
    e->configure(s);
    for (Band b : EngineProbe::bands)
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(EngineProbe::diffuser(*e, b).stageGain(k), 0.0f);

    // Full quality gives 44 taps per tank, against 26 with the default settings.
    s.quality = 1.0f;
    e->configure(s);
    for (Band b : EngineProbe::bands)
        for (bool a : {true, false})
            EXPECT_EQ(EngineProbe::tank(*e, b, a).tapCount(), 44);
}

// The splitter delays the signal by itself, so the engine shortens the predelay line by that
// latency and the total stays at the time that was set.
TEST(ReverbEngine, PredelayIsLimitedAndCompensatesTheSplitterLatency)
{
    auto e = std::make_unique<ReverbEngine>();
    EngineSettings s = e->settings();
    s.lowCrossover = 400.0f;
    s.highCrossover = 5000.0f;
    s.predelay = 200.0f;
    e->configure(s);
    // Out-of-range values are stored already limited: 200 becomes 160, while -1 and NaN become 0.
    EXPECT_EQ(e->settings().predelay, 160.0f);
    s.predelay = -1.0f;
    e->configure(s);
    EXPECT_EQ(e->settings().predelay, 0.0f);
    s.predelay = std::nanf("");
    e->configure(s);
    EXPECT_EQ(e->settings().predelay, 0.0f);

    s.predelay = 10.0f;
    e->configure(s);
    EXPECT_EQ(EngineProbe::predelaySamples(*e), 442);
    // Both splits: 221 samples of the 10 ms are the splitter's; the layout moves the read
    // point at once.
    struct Case {
        BandLayout bands;
        int32_t latency;
    };
    // The low split costs 192 samples, the high split 29, and the three-band layout the sum of
    // both, 221. With three bands the line keeps 442 - 221 = 221 samples.
    for (const Case& c : {Case {BandLayout::three, 221}, Case {BandLayout::lowSplit, 192}, Case {BandLayout::highSplit, 29},
                          Case {BandLayout::one, 0}}) {
        s.bands = c.bands;
        e->configure(s);
        EXPECT_EQ(EngineProbe::splitter(*e).latency(), c.latency);
        EXPECT_EQ(EngineProbe::predelaySamples(*e), 442 - c.latency);
        EXPECT_EQ(offset(EngineProbe::predelayWrite(*e), EngineProbe::predelayRead(*e)), 442 - c.latency);
    }

    // A predelay below the latency leaves the read cursor on the write cursor.
    s.bands = BandLayout::three;
    // 2 ms is about 88 samples, less than the latency of 221, so the difference is held at 0 and
    // does not turn negative.
    s.predelay = 2.0f;
    e->configure(s);
    EXPECT_EQ(EngineProbe::predelaySamples(*e), 0);
    std::vector<float> buf(8, 0.0f);
    e->process(buf.data(), buf.data(), buf.data(), buf.data(), 8, false);
    // The cursors still coincide after 8 frames, because they step together.
    EXPECT_EQ(EngineProbe::predelayRead(*e).position, EngineProbe::predelayWrite(*e).position);

    // At half rate the latency and the predelay are both counted at the network rate.
    s.hostRate = 96000.0f;
    s.predelay = 10.0f;
    e->configure(s);
    EXPECT_EQ(EngineProbe::splitter(*e).latency(), 223);
    // The latency of 223 samples is about 4.65 ms at 48000 Hz, which leaves about 5.35 ms, or some
    // 257 samples. Counting at the host rate of 96000 Hz would give a different length.
    EXPECT_EQ(EngineProbe::predelaySamples(*e), msToSamples(10.0 - 223 * (1000.0 / 48000.0), 48000.0));
}

// The settings are one value: whatever changed since the last configure, in whatever order and
// in as many calls, the engine ends in the same state as one set up with the final settings.
TEST(ReverbEngine, ConfigureInAnyOrderOfChangesGivesOneState)
{
    EngineSettings target = baseSettings();
    target.hostRate = 96000.0f;
    target.bands = BandLayout::three;
    target.predelay = 37.0f;
    target.decayTime = 900.0f;
    target.decayLow = 0.3f;
    target.density = 0.9f;
    target.quality = 0.8f;
    target.lowCrossover = 700.0f;
    target.highFreq = 3000.0f;
    target.highGain = -9.0f;
    using Step = void (*)(EngineSettings&, const EngineSettings&);
    // Each step copies one group of settings from the target. A field changed in the target needs
    // a step here, otherwise the settings comparison at the end fails.
    const Step steps[] = {
        [](EngineSettings& s, const EngineSettings& t) { s.hostRate = t.hostRate; },
        [](EngineSettings& s, const EngineSettings& t) { s.bands = t.bands; },
        [](EngineSettings& s, const EngineSettings& t) { s.predelay = t.predelay; },
        [](EngineSettings& s, const EngineSettings& t) {
            s.decayTime = t.decayTime;
            s.decayLow = t.decayLow;
        },
        [](EngineSettings& s, const EngineSettings& t) { s.density = t.density; },
        [](EngineSettings& s, const EngineSettings& t) { s.quality = t.quality; },
        [](EngineSettings& s, const EngineSettings& t) { s.lowCrossover = t.lowCrossover; },
        [](EngineSettings& s, const EngineSettings& t) {
            s.highFreq = t.highFreq;
            s.highGain = t.highGain;
        },
    };
    Stereo impulse {std::vector<float>(9000, 0.0f), std::vector<float>(9000, 0.0f)};
    impulse.left[0] = 1.0f;
    // Resetting first removes history and cursor movement, so that differences in the response can
    // come only from the configured state.
    auto response = [&](ReverbEngine& e) {
        e.reset();
        return runBlocks(e, false, impulse, 128);
    };

    auto direct = std::make_unique<ReverbEngine>();
    direct->configure(baseSettings());
    // The reference takes all changes in a single call.
    direct->configure(target);
    const Stereo expected = response(*direct);
    const int32_t expectedPredelay = EngineProbe::predelaySamples(*direct);

    const size_t n = std::size(steps);
    for (size_t order = 0; order < 3; ++order) {
        auto e = std::make_unique<ReverbEngine>();
        EngineSettings s = baseSettings();
        e->configure(s);
        // With eight steps the third order uses (2 * i + 1) % 9, which gives 1, 3, 5, 7, 0, 2, 4,
        // 6. For an odd number of steps the modulus is the count itself, so each step still runs
        // exactly once.
        for (size_t i = 0; i < n; ++i) {
            // Forwards, backwards, and the odd steps before the even ones.
            const size_t k = order == 0 ? i : order == 1 ? n - 1 - i : (2 * i + 1) % (n + (n % 2 == 0 ? 1 : 0));
            steps[k % n](s, target);
            e->configure(s);
        }
        // Equal settings are asserted before the audio, so a failure in the response points at
        // derived state and not at a setting that was missed.
        ASSERT_EQ(e->settings(), direct->settings()) << "order " << order;
        EXPECT_EQ(EngineProbe::predelaySamples(*e), expectedPredelay) << "order " << order;
        const Stereo got = response(*e);
        EXPECT_EQ(got.left, expected.left) << "order " << order;
        EXPECT_EQ(got.right, expected.right) << "order " << order;
    }
}

// Fills the engine with noise in the three-band layout, then checks that reset clears the signal
// but leaves tap count, tap distance, tap gain and shelf coefficients as they were.
TEST(ReverbEngine, ResetErasesHistoryAndKeepsSettings)
{
    auto e = std::make_unique<ReverbEngine>();
    EngineSettings s = baseSettings();
    s.bands = BandLayout::three;
    e->configure(s);
    // 3000 frames are more than the 2770 samples of the diffuser at 44100 Hz, so signal gets past
    // it and into the tanks.
    const Stereo in {noise(3000, 1), noise(3000, 2)};
    runBlocks(*e, false, in, 256);

    DecayTank& t = EngineProbe::tank(*e, Band::high, false);
    const int32_t taps = t.tapCount();
    const int32_t tap5 = t.tapDistance(5);
    const float gain5 = t.tapGain(5);
    const float shelf = EngineProbe::lowShelf(*e).coefficients().b1;
    e->reset();
    EXPECT_EQ(t.tapCount(), taps);
    EXPECT_EQ(t.tapDistance(5), tap5);
    EXPECT_EQ(t.tapGain(5), gain5);
    EXPECT_EQ(EngineProbe::lowShelf(*e).coefficients().b1, shelf);
    EXPECT_FALSE(EngineProbe::halfRateState(*e).oddPhase);

    // Silence in, silence out: no history survives.
    const Stereo quiet {std::vector<float>(6000, 0.0f), std::vector<float>(6000, 0.0f)};
    for (const KernelCase& k : allKernels()) {
        const Stereo out = runCase(*e, k, quiet, 512);
        for (size_t i = 0; i < out.left.size(); ++i) {
            // The output must be exactly 0, not merely small.
            ASSERT_EQ(out.left[i], 0.0f) << k.name << " frame " << i;
            ASSERT_EQ(out.right[i], 0.0f) << k.name << " frame " << i;
        }
    }
}

// With no predelay, no diffusion, flat shelves and no dry signal, the wet path is a plain delay up
// to the first arrival. The frame and the level can therefore be compared exactly.
TEST(ReverbEngine, ImpulseArrivesAfterTheDiffuserDelayWithTheWetGain)
{
    for (bool leftOnly : {true, false}) {
        auto e = std::make_unique<ReverbEngine>();
        EngineSettings s = baseSettings();
        s.predelay = 0.0f;
        s.density = 0.0f;
        s.lowGain = s.highGain = 0.0f;
        s.dryGain = 0.0f;
        s.wetGain = 0.2f;
        e->configure(s);
        e->reset();
        Stereo in {std::vector<float>(2800, 0.0f), std::vector<float>(2800, 0.0f)};
        // Both inputs add up to 1: either 1 + 0 or 0.5 + 0.5. The network receives only the sum,
        // so both cases must give 0.2 on both outputs.
        in.left[0] = leftOnly ? 1.0f : 0.5f;
        in.right[0] = leftOnly ? 0.0f : 0.5f;
        const Stereo out = runBlocks(*e, false, in, 256);
        for (int32_t i = 0; i < 2770; ++i) {
            ASSERT_EQ(out.left[i], 0.0f) << "frame " << i;
            ASSERT_EQ(out.right[i], 0.0f) << "frame " << i;
        }
        // 2770 is the total length of the six diffuser stages at 44100 Hz. The tanks add no delay
        // to the first arrival, so the impulse appears here with just the wet gain.
        EXPECT_EQ(out.left[2770], 0.2f);
        EXPECT_EQ(out.right[2770], 0.2f);
    }
}

// With a wet gain of 0 the output is known exactly: the dry signal, plus the 0.25 already in the
// buffer when the kernel accumulates.
TEST(ReverbEngine, DryAndWetGainsInBothForms)
{
    struct Case {
        float wet;
        float dry;
    };
    const Stereo in {noise(4000, 3), noise(4000, 4)};
    for (const Case& c : {Case {0.0f, 0.0f}, Case {0.0f, 1.0f}}) {
        for (bool replacing : {true, false}) {
            auto e = std::make_unique<ReverbEngine>();
            EngineSettings s = e->settings();
            s.wetGain = c.wet;
            s.dryGain = c.dry;
            e->configure(s);
            const float* writeAt = EngineProbe::write(EngineProbe::tank(*e, Band::mid, true)).position;
            const Stereo out = runBlocks(*e, !replacing, in, 500, 0.25f);
            for (size_t i = 0; i < in.left.size(); ++i) {
                const float base = replacing ? 0.0f : 0.25f;
                // The expected value is computed in double and rounded once, as the mix does it. A
                // float calculation could differ in the last bit.
                ASSERT_EQ(out.left[i], static_cast<float>(base + static_cast<double>(c.dry) * in.left[i]))
                    << "wet " << c.wet << " dry " << c.dry << " replacing " << replacing << " frame " << i;
                ASSERT_EQ(out.right[i], static_cast<float>(base + static_cast<double>(c.dry) * in.right[i]));
            }
            // The reverb still ran.
            EXPECT_NE(EngineProbe::write(EngineProbe::tank(*e, Band::mid, true)).position, writeAt);
        }
    }
}

// When each band decays alike, splitting the signal and adding the bands again should give nearly
// the one-band output. The predelay must cover the splitter latency, otherwise the split variants
// would arrive later than the one-band variant.
TEST(ReverbEngine, AllVariantsAgreeWhenTheBandsDecayAlike)
{
    EngineSettings s = baseSettings();
    s.decayTime = 800.0f;
    s.predelay = 10.0f;  // not below the three-band latency of 221 samples
    s.lowGain = 6.0f;
    s.highGain = -6.0f;
    const int32_t frames = 9000;
    Stereo in {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    const Stereo burst {noise(300, 5), noise(300, 6)};
    std::copy(burst.left.begin(), burst.left.end(), in.left.begin());
    std::copy(burst.right.begin(), burst.right.end(), in.right.begin());

    for (bool replacing : {true, false}) {
        std::vector<Stereo> outs;
        for (const KernelCase& k : allKernels()) {
            // Only kernels of one output form are compared with each other. The first one
            // collected becomes the reference for the others.
            if (k.accumulate == replacing)
                continue;
            auto e = std::make_unique<ReverbEngine>();
            e->configure(withBands(s, k));
            e->reset();
            outs.push_back(runBlocks(*e, k.accumulate, in, 256));
        }
        double peak = 0.0;
        for (float v : outs[0].left)
            peak = std::max(peak, static_cast<double>(std::fabs(v)));
        // The tolerance below is relative to this peak, so a nearly silent reference must fail
        // here first.
        ASSERT_GT(peak, 0.1);
        for (size_t v = 1; v < outs.size(); ++v) {
            double worst = 0.0;
            for (int32_t i = 0; i < frames; ++i) {
                worst = std::max(worst, static_cast<double>(std::fabs(outs[v].left[i] - outs[0].left[i])));
                worst = std::max(worst, static_cast<double>(std::fabs(outs[v].right[i] - outs[0].right[i])));
            }
            // The limit is 80 dB below the peak. Exact equality is not expected, because the split
            // variants filter and add the bands with their own rounding.
            EXPECT_LT(worst, 1e-4 * peak) << "variant " << v << " replacing " << replacing;
        }
    }
}

// The band factors and crossovers are stored and configured even while the bands are off, but they
// must not change a single output bit.
TEST(ReverbEngine, BandSettingsAreInaudibleWithBothSwitchesOff)
{
    const Stereo in {noise(4000, 15), noise(4000, 16)};
    EngineSettings s = baseSettings();
    s.predelay = 0.0f;
    s.density = 0.0f;
    for (bool replacing : {true, false}) {
        const bool accumulate = !replacing;
        auto plain = std::make_unique<ReverbEngine>();
        plain->configure(s);
        plain->reset();
        const Stereo expected = runBlocks(*plain, accumulate, in, 256);

        auto changed = std::make_unique<ReverbEngine>();
        EngineSettings c = s;
        c.decayLow = 0.1f;
        c.decayHigh = 2.0f;
        // The crossovers are deliberately the wrong way round, the low one at 3000 Hz and the high
        // one at 1000 Hz.
        c.lowCrossover = 3000.0f;
        c.highCrossover = 1000.0f;
        changed->configure(c);
        changed->reset();
        // Changing them again mid-stream changes nothing either.
        Stereo got = runBlocks(*changed, accumulate, Stereo {{in.left.begin(), in.left.begin() + 2000}, {in.right.begin(), in.right.begin() + 2000}}, 256);
        // The cut at frame 2000 is not a multiple of 256, so from there on the blocks differ from
        // those of the plain run. The exact comparison therefore also relies on the output not
        // depending on block borders.
        c.decayLow = 1.7f;
        c.highCrossover = 9000.0f;
        changed->configure(c);
        const Stereo rest = runBlocks(*changed, accumulate, Stereo {{in.left.begin() + 2000, in.left.end()}, {in.right.begin() + 2000, in.right.end()}}, 256);
        got.left.insert(got.left.end(), rest.left.begin(), rest.left.end());
        got.right.insert(got.right.end(), rest.right.begin(), rest.right.end());
        for (size_t i = 0; i < expected.left.size(); ++i) {
            ASSERT_EQ(got.left[i], expected.left[i]) << "replacing " << replacing << " frame " << i;
            ASSERT_EQ(got.right[i], expected.right[i]) << "replacing " << replacing << " frame " << i;
        }
    }
}

// One parameter set: an index into allKernels() and a host rate.
struct SplitCase {
    size_t kernel;
    float rate;
};

class BlockSplit : public ::testing::TestWithParam<SplitCase> {};

// Pairs each kernel with a full-rate and a half-rate host rate.
std::vector<SplitCase> splitCases()
{
    std::vector<SplitCase> cases;
    for (float rate : {44100.0f, 96000.0f})
        for (size_t k = 0; k < allKernels().size(); ++k)
            cases.push_back({k, rate});
    return cases;
}

// GoogleTest requires unique test names of letters, digits and underscores, so the kernel names
// must keep to these characters.
INSTANTIATE_TEST_SUITE_P(KernelsAndRates, BlockSplit, ::testing::ValuesIn(splitCases()),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return std::string(allKernels()[info.param.kernel].name) + "_"
                                  + std::to_string(static_cast<int>(info.param.rate));
                         });

TEST_P(BlockSplit, OutputDoesNotDependOnTheBlockSplit)
{
    const KernelCase& k = allKernels()[GetParam().kernel];
    const float rate = GetParam().rate;
    // Just past the earliest wet arrival (2770 samples at 44100 Hz and 3013 engine samples at
    // 48000 Hz, plus up to 223 of the splitter), so the comparison covers the wet path too.
    const int32_t frames = rate > 87000.0f ? 6800 : 3300;
    EngineSettings s = baseSettings();
    s.hostRate = rate;
    s.predelay = 0.0f;
    s.density = 0.0f;
    s.quality = 0.0f;
    s.lowGain = 3.0f;
    s.bands = k.bands;
    const Stereo in {noise(frames, 7), noise(frames, 8)};
    Stereo whole;
    // The undivided run has to come first, since the later ones are compared with it. Blocks of 1
    // and 7 frames end in the middle of a pair at half rate, and 1000 leaves a shorter last block.
    for (int32_t block : {frames, 1, 7, 64, 1000}) {
        auto e = std::make_unique<ReverbEngine>();
        e->configure(s);
        e->reset();
        const Stereo out = runBlocks(*e, k.accumulate, in, block, 0.5f);
        if (block == frames) {
            whole = out;
            continue;
        }
        for (int32_t i = 0; i < frames; ++i) {
            ASSERT_EQ(out.left[i], whole.left[i]) << "block " << block << " frame " << i;
            ASSERT_EQ(out.right[i], whole.right[i]) << "block " << block << " frame " << i;
        }
    }
    // Guards against comparing only dry signal. The dry part and the preset 0.5 are subtracted,
    // and what remains in the last 200 frames must be wet. At 96000 Hz the latest first arrival is
    // near frame 2 x (3013 + 223) = 6472, and these frames start at 6600.
    double wetPart = 0.0;
    for (int32_t i = frames - 200; i < frames; ++i)
        wetPart = std::max(wetPart, std::fabs(whole.left[i] - ((k.accumulate ? 0.5 : 0.0) + 0.8 * static_cast<double>(in.left[i]))));
    EXPECT_GT(wetPart, 1e-3);
}

TEST(ReverbEngine, HalfRatePairsFramesAcrossCalls)
{
    auto e = std::make_unique<ReverbEngine>();
    EngineSettings s = baseSettings();
    s.hostRate = 96000.0f;
    e->configure(s);
    e->reset();
    std::vector<float> buf(4, 0.1f);
    const float* start = EngineProbe::predelayWrite(*e).position;
    const int32_t size = EngineProbe::predelayBuffer(*e).size;
    auto stepsTaken = [&] {
        // The write cursor moves towards lower addresses, so the steps taken are the start minus
        // the present position, wrapped at the buffer size.
        return static_cast<int32_t>((start - EngineProbe::predelayWrite(*e).position + size) % size);
    };
    auto oddPhase = [&] { return EngineProbe::halfRateState(*e).oddPhase; };

    e->process(buf.data(), buf.data(), buf.data(), buf.data(), 0, false);
    EXPECT_FALSE(oddPhase());
    EXPECT_EQ(stepsTaken(), 0);
    // Three frames make one full pair and one stored frame, so the network has advanced once. The
    // single frame of the next call completes the second pair.
    e->process(buf.data(), buf.data(), buf.data(), buf.data(), 3, false);
    EXPECT_TRUE(oddPhase());
    EXPECT_EQ(stepsTaken(), 1);
    e->process(buf.data(), buf.data(), buf.data(), buf.data(), 1, false);
    EXPECT_FALSE(oddPhase());
    EXPECT_EQ(stepsTaken(), 2);

    // The engine sees the mean of each pair, and the wet signal is interpolated back: with a
    // pure-delay diffuser and no predelay an impulse pair (a, b) arrives as the engine value
    // (a + b) / 2 at engine sample 2770 x 48000 / 44100 rounded up per stage.
    auto f = std::make_unique<ReverbEngine>();
    s.predelay = 0.0f;
    s.density = 0.0f;
    s.dryGain = 0.0f;
    s.wetGain = 1.0f;
    f->configure(s);
    f->reset();
    const int32_t delay = 173 + 229 + 447 + 610 + 716 + 838;  // engine samples at 48000 Hz
    const int32_t frames = 2 * delay + 8;
    Stereo in {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    in.left[0] = 0.5f;
    in.left[1] = 0.25f;
    const Stereo out = runBlocks(*f, false, in, 33);
    const float y = static_cast<float>((0.5 + 0.25) * 0.5);
    // Engine sample k is computed at host frame 2k + 1, when its pair is complete. The delay of
    // 3013 engine samples thus puts the first output at frame 6027.
    for (int32_t i = 0; i < 2 * delay + 1; ++i)
        ASSERT_EQ(out.left[i], 0.0f) << "frame " << i;
    // Here y is 0.375, so the three frames carry 0.1875, 0.375 and 0.1875.
    EXPECT_EQ(out.left[2 * delay + 1], static_cast<float>(0.5 * y));  // mean of held 0 and y
    EXPECT_EQ(out.left[2 * delay + 2], y);                             // the held value
    EXPECT_EQ(out.left[2 * delay + 3], static_cast<float>(0.5 * y));   // on its way back to 0
}

}  // namespace
}  // namespace tessivane
