/*
 * Drives the engine to the ends of its settings and beyond them, and checks that it stays finite,
 * bounded and inside its buffers. The parameterised tests turn rows of normalised values into
 * settings, send a noise burst through one layout and judge the peak and the tail at several host
 * rates. The bad-input test instead writes extreme floats straight into the settings, runs the
 * kernels and then inspects the delay cursors.
 */
#include "engine/ReverbEngine.h"
#include "tests/engine/EngineProbe.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace tessivane {
namespace {

using testing::allKernels;
using testing::baseSettings;
using testing::KernelCase;
using testing::noise;
using testing::runBlocks;
using testing::runCase;
using testing::Stereo;

// The curves by which the effect maps normalised values into the engine's units.
float logScale(double v, double lo, double hi)
{
    // The exponent is v x ln 10, so this is lo + (hi - lo) x (10^v - 1) / 9, which gives lo at 0
    // and hi at 1. The middle lies low: for 50 to 10000, v = 0.5 gives about 2440.
    return static_cast<float>(lo + (hi - lo) * (std::exp(v * 2.302585092994046) - 1.0) * 0.11111111111);
}

float linearScale(double v, double lo, double hi)
{
    return static_cast<float>(lo + (hi - lo) * v);
}

/// Normalised values of the parameters that shape the network.
struct Normalised {
    // The case tables below fill these fields by position, so changing their order would silently
    // change the cases.
    double quality, density, predelay, decayTime, decayLow, decayHigh, lowXOver, highXOver;
    double lowFreq, lowGain, highFreq, highGain;
};

EngineSettings fromNormalised(const Normalised& n, float rate)
{
    EngineSettings s = baseSettings();
    s.hostRate = rate;
    s.wetGain = 0.5f;
    // Without dry signal the output is the network's alone, so the burst itself cannot hide a weak
    // or unstable tail.
    s.dryGain = 0.0f;
    s.quality = linearScale(n.quality, 0, 1);
    s.density = linearScale(n.density, 0, 1);
    s.predelay = logScale(n.predelay, 0, 160);
    s.decayTime = logScale(n.decayTime, 50, 10000);
    s.decayLow = linearScale(n.decayLow, 0.1, 2.0);
    s.decayHigh = linearScale(n.decayHigh, 0.1, 2.0);
    s.lowCrossover = logScale(n.lowXOver, 100, 3000);
    s.highCrossover = logScale(n.highXOver, 1000, 15000);
    s.lowFreq = logScale(n.lowFreq, 10, 1500);
    s.lowGain = linearScale(n.lowGain, -24, 12);
    s.highFreq = logScale(n.highFreq, 1000, 21000);
    s.highGain = linearScale(n.highGain, -24, 12);
    s.bands = BandLayout::three;
    return s;
}

/// A noise burst, then silence, through the engine with `bands`.
Stereo burstResponse(ReverbEngine& e, BandLayout bands, int32_t frames)
{
    Stereo in {std::vector<float>(static_cast<size_t>(frames), 0.0f), std::vector<float>(static_cast<size_t>(frames), 0.0f)};
    const Stereo burst {noise(256, 11), noise(256, 12)};
    std::copy(burst.left.begin(), burst.left.end(), in.left.begin());
    std::copy(burst.right.begin(), burst.right.end(), in.right.begin());
    // Starts from the engine's present settings and changes only the layout, which replaces the
    // one chosen by fromNormalised.
    EngineSettings s = e.settings();
    s.bands = bands;
    e.configure(s);
    return runBlocks(e, false, in, 256);
}

// The network's IIR parts (shelves, diffusers, tanks) are the same in every variant; the
// one-band kernel runs them cheaply, the three-band kernel adds the splitter and its bands.
class ReverbStability : public ::testing::TestWithParam<float> {};

// 87000 Hz is the highest rate that runs undivided; 96000 and 384000 run the network at half the
// host rate.
INSTANTIATE_TEST_SUITE_P(HostRates, ReverbStability, ::testing::Values(8000.0f, 22050.0f, 44100.0f, 87000.0f, 96000.0f, 384000.0f),
                         [](const ::testing::TestParamInfo<float>& info) { return std::to_string(static_cast<int>(info.param)); });

TEST_P(ReverbStability, ShortDecaysDieAway)
{
    const float rate = GetParam();
    // The shortest decay time, with every other shaping parameter at its ends (the predelay
    // short enough to leave time for the tail).
    const Normalised cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 0.5, 0, 1, 0, 0, 1, 0, 1, 1, 0},
        {0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1},
        {0.5, 0.5, 0.5, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        auto e = std::make_unique<ReverbEngine>();
        e->configure(fromNormalised(cases[c], rate));
        e->reset();
        // A quarter second: 50 to 100 ms decays and a shelf as low as 10 Hz fall well over 40 dB.
        const int32_t frames = static_cast<int32_t>(rate * 0.25f);
        // Only the second row, with almost all values at their upper end, runs the three-band
        // kernel.
        const Stereo out = burstResponse(*e, c == 1 ? BandLayout::three : BandLayout::one, frames);
        double peak = 0.0, tail = 0.0;
        for (int32_t i = 0; i < frames; ++i) {
            const double m = std::max(std::fabs(out.left[i]), std::fabs(out.right[i]));
            ASSERT_TRUE(std::isfinite(m)) << "rate " << rate << " case " << c << " frame " << i;
            peak = std::max(peak, m);
            // The tail is the last tenth of the response. At 44100 Hz that is 1102 of 11025
            // frames.
            if (i >= frames - frames / 10)
                tail = std::max(tail, m);
        }
        // The next limit is relative to the peak, so a peak near zero would make it meaningless.
        // The tail has to be 40 dB below the peak.
        EXPECT_GT(peak, 1e-3) << "rate " << rate << " case " << c;
        EXPECT_LT(tail, 1e-2 * peak) << "rate " << rate << " case " << c;
    }
}

// Decay times of up to 10 seconds cannot die away within the rendered time, so only finite values
// and a bounded peak are asked for.
TEST_P(ReverbStability, LongDecaysStayBounded)
{
    const float rate = GetParam();
    const Normalised cases[] = {
        {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1},
        {1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1},
        {0.5, 0.5, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        auto e = std::make_unique<ReverbEngine>();
        e->configure(fromNormalised(cases[c], rate));
        e->reset();
        // A tenth of a second: past the diffuser and the first tank echoes.
        const Stereo out = burstResponse(*e, c == 0 ? BandLayout::three : BandLayout::one,
                                         static_cast<int32_t>(rate * 0.1f));
        float peak = 0.0f;
        for (size_t i = 0; i < out.left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]))
                << "rate " << rate << " case " << c << " frame " << i;
            peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
        }
        // A 12 dB shelf on a full-scale burst through unity-gain tanks stays well below this.
        EXPECT_LT(peak, 100.0f) << "rate " << rate << " case " << c;
        EXPECT_GT(peak, 1e-3f) << "rate " << rate << " case " << c;
    }
}

// Both ends are valid positions: `last` is the final element, not one past it.
bool insideBuffer(const DelayCursor& c)
{
    return c.position >= c.buffer->data && c.position <= c.buffer->last;
}

TEST(ReverbBadInput, AnyFloatInAnySettingKeepsTheEngineInsideItsBuffers)
{
    // A pointer to member lets one loop set each float field by name.
    struct Named {
        const char* name;
        float EngineSettings::*field;
    };
    const Named fields[] = {
        {"decayTime", &EngineSettings::decayTime},       {"decayLow", &EngineSettings::decayLow},
        {"decayHigh", &EngineSettings::decayHigh},       {"density", &EngineSettings::density},
        {"predelay", &EngineSettings::predelay},         {"quality", &EngineSettings::quality},
        {"lowCrossover", &EngineSettings::lowCrossover}, {"highCrossover", &EngineSettings::highCrossover},
        {"lowFreq", &EngineSettings::lowFreq},           {"lowGain", &EngineSettings::lowGain},
        {"highFreq", &EngineSettings::highFreq},         {"highGain", &EngineSettings::highGain},
        {"hostRate", &EngineSettings::hostRate},         {"wetGain", &EngineSettings::wetGain},
        {"dryGain", &EngineSettings::dryGain},
    };
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, -1.0f, -1e30f, 1e30f, 0.0f,
                            std::numeric_limits<float>::denorm_min()};
    const Stereo in {noise(160, 13), noise(160, 14)};
    for (const Named& f : fields) {
        // Each field starts with a new engine and base settings, so bad values of different fields
        // never combine and a failure names the field responsible.
        auto e = std::make_unique<ReverbEngine>();
        EngineSettings s = baseSettings();
        s.bands = BandLayout::three;
        e->configure(s);
        for (float v : values) {
            // The engine is not rebuilt between values, so a value also has to cope with whatever
            // state the previous one left behind.
            s.*f.field = v;
            e->configure(s);
            for (const KernelCase& k : allKernels()) {
                const Stereo out = runCase(*e, k, in, 80);
                for (size_t i = 0; i < out.left.size(); ++i)
                    ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]))
                        << f.name << " " << v << ", " << k.name << " frame " << i;
            }
            // The cursors are checked after the kernels have run, so a tap placed outside the
            // buffer or one stepping out of it would both show.
            ASSERT_TRUE(insideBuffer(EngineProbe::predelayRead(*e))) << f.name << " " << v;
            for (EngineProbe::Band b : EngineProbe::bands) {
                // This takes channel A for the low and high bands and channel B for the middle
                // one, so both channels are covered with one tank per band.
                DecayTank& t = EngineProbe::tank(*e, b, b != EngineProbe::Band::mid);
                // The tap count has to stay between 13 and 44 whatever the quality setting holds,
                // NaN and infinity included.
                ASSERT_GE(t.tapCount(), 13);
                ASSERT_LE(t.tapCount(), 44);
                ASSERT_TRUE(insideBuffer(EngineProbe::end(t))) << f.name << " " << v;
                for (int32_t i = 0; i < t.tapCount(); ++i)
                    ASSERT_TRUE(insideBuffer(EngineProbe::tap(t, i))) << f.name << " " << v;
                AllpassDiffuser& d = EngineProbe::diffuser(*e, b);
                for (int32_t k = 0; k < diffuserStages; ++k)
                    ASSERT_TRUE(insideBuffer(EngineProbe::stageTap(d, k))) << f.name << " " << v;
            }
        }
    }
}

}  // namespace
}  // namespace tessivane
