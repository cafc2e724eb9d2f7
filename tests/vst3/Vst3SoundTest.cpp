// What a listener hears from the VST 3 build: sample for sample what the VST 2 build gives for
// the same program or normalised values (both loaded through their entry points, as hosts
// load them), and a change sent inside a block heard from its frame on.

#include "tests/vst3/Vst3TestHost.h"

#include "core/ParameterIndex.h"
#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"
#include "vst3/PluginIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace vst3test;
using tessivane::HostedEffect;
using tessivane::PluginLibrary;
namespace ids = tessivane::vst3ids;

constexpr float kRate = 44100.0f;
constexpr int32 kBlock = 512;

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) {}
};

// A quarter second of noise on the left only, then silence for the tail: a right channel that
// is reverb alone, so swapped sides show.
Stereo testSignal(std::size_t frames)
{
    Stereo in(frames);
    const std::vector<float> burst = noise(frames / 4, 11);
    std::copy(burst.begin(), burst.end(), in.left.begin());
    return in;
}

// The first frame at which the two differ, or -1.
long firstDifference(const Stereo& a, const Stereo& b)
{
    for (std::size_t i = 0; i < a.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return static_cast<long>(i);
    return a.left.size() == b.left.size() ? -1 : static_cast<long>(std::min(a.left.size(), b.left.size()));
}

class Vst3Sound : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        module = Vst3Module::open(TESSIVANE_VST3_MODULE, loadError);
        library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, loadError);
    }
    static void TearDownTestSuite()
    {
        module.reset();
        library.reset();
    }
    void SetUp() override { ASSERT_TRUE(module && library) << loadError; }

    // The VST 2 build: `prepare` (program, values) before resume, then `at(frame)` before each
    // piece; the pieces end at each frame listed in `cuts` and at every block of 512.
    static Stereo vst2(const Stereo& in, const std::function<void(HostedEffect&)>& prepare,
                       const std::vector<std::pair<long, std::function<void(HostedEffect&)>>>& cuts = {})
    {
        HostedEffect effect(*library);
        EXPECT_TRUE(effect.loaded());
        effect.open();
        effect.setSampleRate(kRate);
        effect.setBlockSize(kBlock);
        prepare(effect);
        effect.mainsChanged(true);
        Stereo out(in.left.size());
        std::size_t cut = 0;
        for (std::size_t done = 0; done < in.left.size();) {
            while (cut < cuts.size() && static_cast<std::size_t>(cuts[cut].first) <= done)
                cuts[cut++].second(effect);
            std::size_t end = std::min(in.left.size(), (done / kBlock + 1) * kBlock);
            if (cut < cuts.size())
                end = std::min(end, static_cast<std::size_t>(cuts[cut].first));
            float* inputs[2] = {const_cast<float*>(in.left.data() + done), const_cast<float*>(in.right.data() + done)};
            float* outputs[2] = {out.left.data() + done, out.right.data() + done};
            effect.processReplacing(inputs, outputs, static_cast<VstInt32>(end - done));
            done = end;
        }
        effect.mainsChanged(false);
        return out;
    }

    // The VST 3 build in blocks of 512: `prepare` on the controller before activation,
    // `changes(block start)` the input queue of each block.
    static Stereo vst3(const Stereo& in, const std::function<void(PluginInstance&)>& prepare,
                       const std::function<void(long, ParameterChanges&)>& changes = {})
    {
        PluginInstance plugin(module->factory());
        EXPECT_TRUE(plugin.ok());
        prepare(plugin);
        EXPECT_TRUE(plugin.activate(kRate, kBlock));
        Stereo out(in.left.size());
        for (std::size_t done = 0; done < in.left.size(); done += kBlock) {
            const auto frames = static_cast<int32>(std::min<std::size_t>(kBlock, in.left.size() - done));
            ParameterChanges queue;
            if (changes)
                changes(static_cast<long>(done), queue);
            EXPECT_EQ(plugin.process(in.left.data() + done, in.right.data() + done, out.left.data() + done,
                                     out.right.data() + done, frames, &queue),
                      kResultOk);
        }
        return out;
    }

    static inline std::unique_ptr<Vst3Module> module;
    static inline std::unique_ptr<PluginLibrary> library;
    static inline std::string loadError;
};

TEST_F(Vst3Sound, EveryProgramSoundsAsInTheVst2Build)
{
    const Stereo in = testSignal(22050);
    for (int program = 0; program < 16; ++program) {
        const Stereo expected = vst2(in, [&](HostedEffect& e) { e.selectProgram(program); });
        // As hosts pick a factory program: the program-change parameter, plain value = number.
        const Stereo heard = vst3(in, [&](PluginInstance& p) {
            const double value = p.controller->plainParamToNormalized(ids::kProgramParameterId, program);
            ASSERT_EQ(p.controller->setParamNormalized(ids::kProgramParameterId, value), kResultOk);
        });
        EXPECT_EQ(firstDifference(heard, expected), -1) << "program " << program;
        float loudestRight = 0.0f;
        for (float x : heard.right)
            loudestRight = std::max(loudestRight, std::abs(x));
        EXPECT_GT(loudestRight, 1e-3f) << "program " << program << " gives no reverb on the right";
    }
}

TEST_F(Vst3Sound, TheTailIsTheOneTheVst2BuildReports)
{
    for (int program : {0, 5, 11}) {
        for (double rate : {44100.0, 96000.0}) {
            HostedEffect effect(*library);
            effect.open();
            effect.setSampleRate(static_cast<float>(rate));
            effect.selectProgram(program);
            PluginInstance plugin(module->factory());
            plugin.controller->setParamNormalized(ids::kProgramParameterId, program / 15.0);
            ASSERT_TRUE(plugin.activate(rate, kBlock));
            EXPECT_EQ(static_cast<VstIntPtr>(plugin.processor->getTailSamples()), effect.tailSize())
                << "program " << program << " at " << rate << " Hz";
            EXPECT_GT(plugin.processor->getTailSamples(), static_cast<uint32>(rate / 10));
        }
    }
}

TEST_F(Vst3Sound, TheSameNormalisedValueSoundsTheSameInBothBuilds)
{
    const Stereo in = testSignal(16384);
    // Doubles that are no floats: the VST 3 build hears them rounded to float, as a VST 2 host
    // sends them.
    const std::vector<std::pair<int, double>> values{{tessivane::kDecayTime, 0.123456789}, {tessivane::kMix, 0.7777777},
                                                     {tessivane::kHighBand, 1.0}, {tessivane::kLowGain, 0.3141592653}};
    const Stereo expected = vst2(in, [&](HostedEffect& e) {
        for (const auto& [index, v] : values)
            e.setParameter(index, static_cast<float>(v));
    });
    const Stereo fromController = vst3(in, [&](PluginInstance& p) {
        for (const auto& [index, v] : values)
            p.controller->setParamNormalized(ids::parameterId(index), v);
    });
    const Stereo fromQueue = vst3(in, [](PluginInstance&) {}, [&](long start, ParameterChanges& q) {
        if (start == 0)
            for (const auto& [index, v] : values)
                q.add(ids::parameterId(index), 0, v);
    });
    EXPECT_EQ(firstDifference(fromController, expected), -1);
    EXPECT_EQ(firstDifference(fromQueue, expected), -1);
}

TEST_F(Vst3Sound, AChangeInsideABlockLandsOnItsFrame)
{
    const Stereo in = testSignal(4096);
    // Within the second block: Output down to -24 dB at frame 812, the high band on at 900, a
    // three-point ramp of the mix, the last point of which lies past the block and counts from
    // the next one.
    const std::vector<std::pair<long, std::function<void(HostedEffect&)>>> cuts{
        {700, [](HostedEffect& e) { e.setParameter(tessivane::kMix, 0.2f); }},
        {812, [](HostedEffect& e) { e.setParameter(tessivane::kOutput, 0.0f); }},
        {900, [](HostedEffect& e) { e.setParameter(tessivane::kHighBand, 1.0f); }},
        {950, [](HostedEffect& e) { e.setParameter(tessivane::kMix, 0.6f); }},
        {1024, [](HostedEffect& e) { e.setParameter(tessivane::kMix, 0.9f); }},
    };
    const Stereo expected = vst2(in, [](HostedEffect&) {}, cuts);
    const Stereo heard = vst3(in, [](PluginInstance&) {}, [](long start, ParameterChanges& q) {
        if (start != 512)
            return;
        q.add(ids::parameterId(tessivane::kMix), 700 - 512, 0.2);
        q.add(ids::parameterId(tessivane::kMix), 950 - 512, 0.6);
        q.add(ids::parameterId(tessivane::kMix), 600, 0.9);
        q.add(ids::parameterId(tessivane::kOutput), 812 - 512, 0.0);
        q.add(ids::parameterId(tessivane::kHighBand), 900 - 512, 1.0);
    });
    EXPECT_EQ(firstDifference(heard, expected), -1);

    // The same change one frame later is heard one frame later: the frame matters.
    auto late = cuts;
    late[1].first = 813;
    const Stereo oneLater = vst2(in, [](HostedEffect&) {}, late);
    EXPECT_EQ(firstDifference(heard, oneLater), 812);
}

} // namespace
