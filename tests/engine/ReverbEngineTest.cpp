#include "engine/ReverbEngine.h"
#include "engine/TimeConversion.h"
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
using testing::apply;
using testing::EngineSettings;
using testing::KernelCase;
using testing::noise;
using testing::runBlocks;
using testing::Stereo;

int32_t offset(const DelayCursor& from, const DelayCursor& to)
{
    return static_cast<int32_t>((to.position - from.position + to.buffer->size) % to.buffer->size);
}

TEST(ReverbEngine, ConstructionState)
{
    auto e = std::make_unique<ReverbEngine>();
    EXPECT_EQ(e->hostRate, 44100.0f);
    EXPECT_EQ(e->rate, 44100.0f);
    EXPECT_EQ(e->decayTime, 200.0f);
    EXPECT_EQ(e->densityMs, 270.0f);
    EXPECT_EQ(e->predelayMs, 10.0f);
    EXPECT_EQ(e->wetGain.load(), 0.2f);
    EXPECT_EQ(e->dryGain.load(), 0.8f);
    EXPECT_EQ(e->lowFreq, 400.0f);
    EXPECT_EQ(e->highFreq, 10000.0f);
    EXPECT_FALSE(e->splitter.lowOn);
    EXPECT_FALSE(e->splitter.highOn);

    // Buffers: predelay for 48100 Hz with margin, the others for 48100 Hz without.
    EXPECT_EQ(e->predelayBuffer.size, 8082);
    for (const AllpassDiffuser* d : {&e->diffuserLow, &e->diffuserMid, &e->diffuserHigh})
        EXPECT_EQ(d->buffer.size, 3018);
    const DecayTank* tanks[] = {&e->tankLowA, &e->tankLowB, &e->tankMidA, &e->tankMidB, &e->tankHighA, &e->tankHighB};
    for (const DecayTank* t : tanks) {
        EXPECT_EQ(t->buffer.size, 48703);
        EXPECT_EQ(t->decayTime, 200.0f);
        EXPECT_EQ(t->tapCount.load(), 26);
    }
    EXPECT_TRUE(e->tankMidA.channelA);
    EXPECT_FALSE(e->tankMidB.channelA);
    // The B tanks were recomputed with their own spacing.
    EXPECT_EQ(e->tankMidB.endDelay.load(), msToSamples(22.5 * 27, 44100.0));
    EXPECT_EQ(e->tankMidA.endDelay.load(), msToSamples(static_cast<double>(22.4f) * 27, 44100.0));
    // Predelay 10 ms: 442 samples, adopted by the next block.
    EXPECT_EQ(e->predelaySamples.load(), 442);
    float frame = 0.0f;
    e->processOneBand(&frame, &frame, &frame, &frame, 1);
    EXPECT_EQ(offset(e->predelayWrite, e->predelayRead), 442);
}

TEST(ReverbEngine, SampleRateSetUp)
{
    struct Case {
        float hostRate;
        float rate;
    };
    for (const Case& c : {Case {88200.0f, 44100.0f}, Case {87000.0f, 87000.0f}, Case {96000.0f, 48000.0f},
                          Case {384000.0f, 192000.0f}, Case {8000.0f, 8000.0f}}) {
        auto e = std::make_unique<ReverbEngine>();
        e->setSampleRate(c.hostRate);
        EXPECT_EQ(e->hostRate, c.hostRate);
        EXPECT_EQ(e->rate, c.rate) << "host rate " << c.hostRate;
        EXPECT_EQ(e->splitter.rate, c.rate);
        EXPECT_EQ(e->tankHighB.rate, c.rate);
        EXPECT_EQ(e->diffuserLow.rate, c.rate);
    }

    auto e = std::make_unique<ReverbEngine>();
    e->setSampleRate(48000.0f);
    EXPECT_EQ(e->diffuserMid.buffer.size, 3163);
    EXPECT_EQ(e->tankMidA.buffer.size, 51032);
    EXPECT_EQ(e->predelayBuffer.size, 8082);  // 48000 Hz fits the construction size
    EXPECT_EQ(offset(e->diffuserMid.write, e->diffuserMid.stageTaps[0]), 173);

    // The same rate again does nothing, not even re-placing cursors that have moved on.
    std::vector<float> in(100, 0.1f), out(100);
    e->processOneBandReplacing(in.data(), in.data(), out.data(), out.data(), 100);
    const float* writeAt = e->predelayWrite.position;
    const float* tapAt = e->tankMidA.taps[3].cursor.position;
    e->setSampleRate(48000.0f);
    EXPECT_EQ(e->predelayWrite.position, writeAt);
    EXPECT_EQ(e->tankMidA.taps[3].cursor.position, tapAt);

    // Rates that are not positive numbers are ignored.
    for (float bad : {0.0f, -44100.0f, std::nanf(""), INFINITY, 1e30f}) {
        e->setSampleRate(bad);
        EXPECT_EQ(e->hostRate, 48000.0f) << bad;
    }
}

TEST(ReverbEngine, DecaySettingsReachBandsWithTheirFloors)
{
    auto e = std::make_unique<ReverbEngine>();
    e->setDensity(1.0f);  // 540 ms: the third of the decay time decides
    e->setDecayTime(100.0f);
    e->setDecayLow(0.1f);
    e->setDecayHigh(2.0f);
    EXPECT_EQ(e->tankLowA.decayTime, 50.0f);  // not 10
    EXPECT_EQ(e->tankLowB.decayTime, 50.0f);
    EXPECT_EQ(e->tankMidA.decayTime, 100.0f);
    EXPECT_EQ(e->tankHighB.decayTime, 200.0f);
    EXPECT_EQ(e->diffuserLow.timeConstant, 50.0f * 0.333333343f);
    EXPECT_EQ(e->diffuserMid.timeConstant, 100.0f * 0.333333343f);
    EXPECT_EQ(e->diffuserHigh.timeConstant, 200.0f * 0.333333343f);
    for (int32_t k = 3; k < 6; ++k)
        EXPECT_EQ(e->diffuserLow.gains[k].load(), 0.0f) << "stage " << k + 1;
    EXPECT_GT(e->diffuserHigh.gains[3].load(), 0.0f);

    e->setDecayTime(3000.0f);
    e->setDensity(0.25f);
    EXPECT_EQ(e->diffuserMid.timeConstant, 135.0f);
    e->setDensity(0.0f);
    for (const AllpassDiffuser* d : {&e->diffuserLow, &e->diffuserMid, &e->diffuserHigh})
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(d->gains[k].load(), 0.0f);

    e->setQuality(1.0f);
    for (const DecayTank* t : {&e->tankLowA, &e->tankLowB, &e->tankMidA, &e->tankMidB, &e->tankHighA, &e->tankHighB})
        EXPECT_EQ(t->tapCount.load(), 44);
}

TEST(ReverbEngine, PredelayIsLimitedAndCompensatesTheSplitterLatency)
{
    auto e = std::make_unique<ReverbEngine>();
    e->setLowCrossover(400.0f);
    e->setHighCrossover(5000.0f);
    e->setPredelay(200.0f);
    EXPECT_EQ(e->predelayMs, 160.0f);
    e->setPredelay(-1.0f);
    EXPECT_EQ(e->predelayMs, 0.0f);

    e->setPredelay(10.0f);
    EXPECT_EQ(e->predelaySamples.load(), 442);
    // Both splits: 221 samples of the 10 ms are the splitter's; the band switch moves the read
    // point at once.
    e->setLowBand(true);
    e->setHighBand(true);
    EXPECT_EQ(e->splitter.latency(), 221);
    EXPECT_EQ(e->predelaySamples.load(), 442 - 221);
    e->setHighBand(false);
    EXPECT_EQ(e->predelaySamples.load(), 442 - 192);
    e->setLowBand(false);
    e->setHighBand(true);
    EXPECT_EQ(e->predelaySamples.load(), 442 - 29);

    // A predelay below the latency leaves the read cursor on the write cursor.
    e->setLowBand(true);
    e->setPredelay(2.0f);
    EXPECT_EQ(e->predelaySamples.load(), 0);
    std::vector<float> buf(8, 0.0f);
    e->processThreeBandsReplacing(buf.data(), buf.data(), buf.data(), buf.data(), 8);
    EXPECT_EQ(e->predelayRead.position, e->predelayWrite.position);
}

TEST(ReverbEngine, ResetErasesHistoryAndKeepsSettings)
{
    auto e = std::make_unique<ReverbEngine>();
    EngineSettings s;
    s.lowBand = s.highBand = true;
    apply(*e, s);
    const Stereo in {noise(3000, 1), noise(3000, 2)};
    runBlocks(*e, &ReverbEngine::processThreeBandsReplacing, in, 256);

    const int32_t taps = e->tankHighB.tapCount.load();
    const int32_t tap5 = e->tankHighB.tapDelays[5].load();
    const float gain5 = e->tankHighB.taps[5].gain.load();
    const float shelf = e->lowShelf.b1.load();
    e->reset();
    EXPECT_EQ(e->tankHighB.tapCount.load(), taps);
    EXPECT_EQ(e->tankHighB.tapDelays[5].load(), tap5);
    EXPECT_EQ(e->tankHighB.taps[5].gain.load(), gain5);
    EXPECT_EQ(e->lowShelf.b1.load(), shelf);
    EXPECT_FALSE(e->oddPhase);

    // Silence in, silence out: no history survives.
    const Stereo quiet {std::vector<float>(6000, 0.0f), std::vector<float>(6000, 0.0f)};
    for (const KernelCase& k : allKernels()) {
        const Stereo out = runBlocks(*e, k.kernel, quiet, 512);
        for (size_t i = 0; i < out.left.size(); ++i) {
            ASSERT_EQ(out.left[i], 0.0f) << k.name << " frame " << i;
            ASSERT_EQ(out.right[i], 0.0f) << k.name << " frame " << i;
        }
    }
}

TEST(ReverbEngine, ImpulseArrivesAfterTheDiffuserDelayWithTheWetGain)
{
    for (bool leftOnly : {true, false}) {
        auto e = std::make_unique<ReverbEngine>();
        EngineSettings s;
        s.predelay = 0.0f;
        s.density = 0.0f;
        s.lowGain = s.highGain = 0.0f;
        s.dry = 0.0f;
        s.wet = 0.2f;
        apply(*e, s);
        e->reset();
        Stereo in {std::vector<float>(2800, 0.0f), std::vector<float>(2800, 0.0f)};
        in.left[0] = leftOnly ? 1.0f : 0.5f;
        in.right[0] = leftOnly ? 0.0f : 0.5f;
        const Stereo out = runBlocks(*e, &ReverbEngine::processOneBandReplacing, in, 256);
        for (int32_t i = 0; i < 2770; ++i) {
            ASSERT_EQ(out.left[i], 0.0f) << "frame " << i;
            ASSERT_EQ(out.right[i], 0.0f) << "frame " << i;
        }
        EXPECT_EQ(out.left[2770], 0.2f);
        EXPECT_EQ(out.right[2770], 0.2f);
    }
}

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
            e->setWetGain(c.wet);
            e->setDryGain(c.dry);
            const Stereo out = runBlocks(*e, replacing ? &ReverbEngine::processOneBandReplacing : &ReverbEngine::processOneBand,
                                         in, 500, 0.25f);
            for (size_t i = 0; i < in.left.size(); ++i) {
                const float base = replacing ? 0.0f : 0.25f;
                ASSERT_EQ(out.left[i], static_cast<float>(base + static_cast<double>(c.dry) * in.left[i]))
                    << "wet " << c.wet << " dry " << c.dry << " replacing " << replacing << " frame " << i;
                ASSERT_EQ(out.right[i], static_cast<float>(base + static_cast<double>(c.dry) * in.right[i]));
            }
            // The reverb still ran.
            EXPECT_NE(e->tankMidA.write.position, e->tankMidA.buffer.data);
        }
    }
}

TEST(ReverbEngine, AllVariantsAgreeWhenTheBandsDecayAlike)
{
    EngineSettings s;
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
            if (k.replacing != replacing)
                continue;
            auto e = std::make_unique<ReverbEngine>();
            EngineSettings ks = s;
            ks.lowBand = k.lowBand;
            ks.highBand = k.highBand;
            apply(*e, ks);
            e->reset();
            outs.push_back(runBlocks(*e, k.kernel, in, 256));
        }
        double peak = 0.0;
        for (float v : outs[0].left)
            peak = std::max(peak, static_cast<double>(std::fabs(v)));
        ASSERT_GT(peak, 0.1);
        for (size_t v = 1; v < outs.size(); ++v) {
            double worst = 0.0;
            for (int32_t i = 0; i < frames; ++i) {
                worst = std::max(worst, static_cast<double>(std::fabs(outs[v].left[i] - outs[0].left[i])));
                worst = std::max(worst, static_cast<double>(std::fabs(outs[v].right[i] - outs[0].right[i])));
            }
            EXPECT_LT(worst, 1e-4 * peak) << "variant " << v << " replacing " << replacing;
        }
    }
}

TEST(ReverbEngine, BandSettingsAreInaudibleWithBothSwitchesOff)
{
    const Stereo in {noise(4000, 15), noise(4000, 16)};
    EngineSettings s;
    s.predelay = 0.0f;
    s.density = 0.0f;
    for (bool replacing : {true, false}) {
        const auto kernel = replacing ? &ReverbEngine::processOneBandReplacing : &ReverbEngine::processOneBand;
        auto plain = std::make_unique<ReverbEngine>();
        apply(*plain, s);
        plain->reset();
        const Stereo expected = runBlocks(*plain, kernel, in, 256);

        auto changed = std::make_unique<ReverbEngine>();
        EngineSettings c = s;
        c.decayLow = 0.1f;
        c.decayHigh = 2.0f;
        c.lowCrossover = 3000.0f;
        c.highCrossover = 1000.0f;
        apply(*changed, c);
        changed->reset();
        // Changing them again mid-stream changes nothing either.
        Stereo got = runBlocks(*changed, kernel, Stereo {{in.left.begin(), in.left.begin() + 2000}, {in.right.begin(), in.right.begin() + 2000}}, 256);
        changed->setDecayLow(1.7f);
        changed->setHighCrossover(9000.0f);
        const Stereo rest = runBlocks(*changed, kernel, Stereo {{in.left.begin() + 2000, in.left.end()}, {in.right.begin() + 2000, in.right.end()}}, 256);
        got.left.insert(got.left.end(), rest.left.begin(), rest.left.end());
        got.right.insert(got.right.end(), rest.right.begin(), rest.right.end());
        for (size_t i = 0; i < expected.left.size(); ++i) {
            ASSERT_EQ(got.left[i], expected.left[i]) << "replacing " << replacing << " frame " << i;
            ASSERT_EQ(got.right[i], expected.right[i]) << "replacing " << replacing << " frame " << i;
        }
    }
}

struct SplitCase {
    size_t kernel;
    float rate;
};

class BlockSplit : public ::testing::TestWithParam<SplitCase> {};

std::vector<SplitCase> splitCases()
{
    std::vector<SplitCase> cases;
    for (float rate : {44100.0f, 96000.0f})
        for (size_t k = 0; k < allKernels().size(); ++k)
            cases.push_back({k, rate});
    return cases;
}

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
    EngineSettings s;
    s.rate = rate;
    s.predelay = 0.0f;
    s.density = 0.0f;
    s.quality = 0.0f;
    s.lowGain = 3.0f;
    s.lowBand = k.lowBand;
    s.highBand = k.highBand;
    const Stereo in {noise(frames, 7), noise(frames, 8)};
    Stereo whole;
    for (int32_t block : {frames, 1, 7, 64, 1000}) {
        auto e = std::make_unique<ReverbEngine>();
        apply(*e, s);
        e->reset();
        const Stereo out = runBlocks(*e, k.kernel, in, block, 0.5f);
        if (block == frames) {
            whole = out;
            continue;
        }
        for (int32_t i = 0; i < frames; ++i) {
            ASSERT_EQ(out.left[i], whole.left[i]) << "block " << block << " frame " << i;
            ASSERT_EQ(out.right[i], whole.right[i]) << "block " << block << " frame " << i;
        }
    }
    double wetPart = 0.0;
    for (int32_t i = frames - 200; i < frames; ++i)
        wetPart = std::max(wetPart, std::fabs(whole.left[i] - ((k.replacing ? 0.0 : 0.5) + 0.8 * static_cast<double>(in.left[i]))));
    EXPECT_GT(wetPart, 1e-3);
}

TEST(ReverbEngine, HalfRatePairsFramesAcrossCalls)
{
    auto e = std::make_unique<ReverbEngine>();
    EngineSettings s;
    s.rate = 96000.0f;
    apply(*e, s);
    e->reset();
    std::vector<float> buf(4, 0.1f);
    const float* start = e->predelayWrite.position;
    auto stepsTaken = [&] { return static_cast<int32_t>((start - e->predelayWrite.position + e->predelayBuffer.size) % e->predelayBuffer.size); };

    e->processOneBandReplacing(buf.data(), buf.data(), buf.data(), buf.data(), 0);
    EXPECT_FALSE(e->oddPhase);
    EXPECT_EQ(stepsTaken(), 0);
    e->processOneBandReplacing(buf.data(), buf.data(), buf.data(), buf.data(), 3);
    EXPECT_TRUE(e->oddPhase);
    EXPECT_EQ(stepsTaken(), 1);
    e->processOneBandReplacing(buf.data(), buf.data(), buf.data(), buf.data(), 1);
    EXPECT_FALSE(e->oddPhase);
    EXPECT_EQ(stepsTaken(), 2);

    // The engine sees the mean of each pair, and the wet signal is interpolated back: with a
    // pure-delay diffuser and no predelay an impulse pair (a, b) arrives as the engine value
    // (a + b) / 2 at engine sample 2770 x 48000 / 44100 rounded up per stage.
    auto f = std::make_unique<ReverbEngine>();
    s.predelay = 0.0f;
    s.density = 0.0f;
    s.dry = 0.0f;
    s.wet = 1.0f;
    apply(*f, s);
    f->reset();
    const int32_t delay = 173 + 229 + 447 + 610 + 716 + 838;  // engine samples at 48000 Hz
    const int32_t frames = 2 * delay + 8;
    Stereo in {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    in.left[0] = 0.5f;
    in.left[1] = 0.25f;
    const Stereo out = runBlocks(*f, &ReverbEngine::processOneBandReplacing, in, 33);
    const float y = static_cast<float>((0.5 + 0.25) * 0.5);
    for (int32_t i = 0; i < 2 * delay + 1; ++i)
        ASSERT_EQ(out.left[i], 0.0f) << "frame " << i;
    EXPECT_EQ(out.left[2 * delay + 1], static_cast<float>(0.5 * y));  // mean of held 0 and y
    EXPECT_EQ(out.left[2 * delay + 2], y);                             // the held value
    EXPECT_EQ(out.left[2 * delay + 3], static_cast<float>(0.5 * y));   // on its way back to 0
}

TEST(ReverbEngine, SharedInputAndOutputArrays)
{
    const Stereo in {noise(3000, 9), noise(3000, 10)};
    for (const KernelCase& k : allKernels()) {
        auto a = std::make_unique<ReverbEngine>();
        auto b = std::make_unique<ReverbEngine>();
        EngineSettings s;
        s.lowBand = k.lowBand;
        s.highBand = k.highBand;
        s.density = 0.0f;
        s.predelay = 0.0f;
        apply(*a, s);
        apply(*b, s);
        const Stereo separate = runBlocks(*a, k.kernel, in, 128, k.replacing ? 0.0f : 0.0f);
        // Accumulating in place adds to the input itself.
        Stereo shared = in;
        (b.get()->*k.kernel)(shared.left.data(), shared.right.data(), shared.left.data(), shared.right.data(), 3000);
        for (int32_t i = 0; i < 3000; ++i) {
            const float expectedL = k.replacing ? separate.left[i] : static_cast<float>(in.left[i] + static_cast<double>(separate.left[i]));
            ASSERT_NEAR(shared.left[i], expectedL, 1e-6f) << k.name << " frame " << i;
        }
    }
}

}  // namespace
}  // namespace tessivane
