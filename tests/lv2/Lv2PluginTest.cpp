// The LV2 plug-in through its descriptor, as a host drives it, against the VST 2 effect driven
// as our own host drives it: same sound at every program and block size, port changes that
// match setParameter, odd port values and empty blocks, and no allocation in run.
#include "lv2/BundleUris.h"
#include "lv2/ControlPorts.h"
#include "lv2/ReverbLv2Plugin.h"
#include "core/FactoryPrograms.h"
#include "plugin/ReverbEffect.h"
#include "tests/engine/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace tessivane::lv2 {
namespace {

constexpr double kRate = 44100.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// A noise burst on the left, then a different one on the right, then silence for the tail: a
// swapped pair of channels cannot go unnoticed.
Stereo testSignal(std::size_t frames)
{
    Stereo s{std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (std::size_t i = 0; i < frames / 8; ++i)
        s.left[i] = noise(random);
    for (std::size_t i = frames / 8; i < frames / 4; ++i)
        s.right[i] = noise(random);
    return s;
}

VstIntPtr vstHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A parameter change at a frame; the frame must be a block boundary of both renders.
struct Change {
    std::size_t frame;
    VstInt32 parameter;
    float normalised;
};

// The VST 2 effect as our host runs it: rate, program, resume, blocks of 512.
Stereo renderVst(int program, const Stereo& in, const std::vector<Change>& changes = {})
{
    ReverbEffect effect(&vstHost);
    effect.setSampleRate(static_cast<float>(kRate));
    effect.setProgram(program);
    effect.resume();
    Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    for (std::size_t at = 0; at < in.left.size(); at += 512) {
        for (const Change& c : changes)
            if (c.frame == at)
                effect.setParameter(c.parameter, c.normalised);
        const auto n = std::min<std::size_t>(512, in.left.size() - at);
        float* inputs[2] = {const_cast<float*>(in.left.data() + at), const_cast<float*>(in.right.data() + at)};
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        effect.processReplacing(inputs, outputs, static_cast<VstInt32>(n));
    }
    return out;
}

// One LV2 instance made through the descriptor, with its own port storage.
class Instance {
public:
    explicit Instance(double rate = kRate)
    {
        descriptor = reverbPluginDescriptor();
        handle = descriptor->instantiate(descriptor, rate, "/nonexistent", nullptr);
        if (!handle)
            return;
        for (VstInt32 p = 0; p < kNumParameters; ++p) {
            controls[static_cast<std::size_t>(p)] = tidyShown(p, kFactoryPrograms[0].values[static_cast<std::size_t>(p)]);
            descriptor->connect_port(handle, controlPortOf(p), &controls[static_cast<std::size_t>(p)]);
        }
    }
    ~Instance()
    {
        if (handle) {
            descriptor->deactivate(handle);
            descriptor->cleanup(handle);
        }
    }

    void setProgram(int program)
    {
        for (VstInt32 p = 0; p < kNumParameters; ++p)
            port(p) = tidyShown(p, kFactoryPrograms[static_cast<std::size_t>(program)].values[static_cast<std::size_t>(p)]);
    }
    float& port(VstInt32 parameter) { return controls[static_cast<std::size_t>(parameter)]; }
    void activate() { descriptor->activate(handle); }
    void deactivate() { descriptor->deactivate(handle); }

    // Runs `in` through in blocks of `block` frames, in place when asked; `changes` land on
    // the ports at their frames.
    Stereo render(const Stereo& in, std::size_t block, const std::vector<Change>& changes = {}, bool inPlace = false)
    {
        Stereo out = in;
        Stereo* target = &out;
        Stereo separate;
        if (!inPlace) {
            separate = Stereo{std::vector<float>(in.left.size(), 99.0f), std::vector<float>(in.left.size(), 99.0f)};
            target = &separate;
        }
        for (std::size_t at = 0; at < in.left.size(); at += block) {
            for (const Change& c : changes)
                if (c.frame == at)
                    port(c.parameter) = toShown(c.parameter, c.normalised);
            const auto n = std::min(block, in.left.size() - at);
            descriptor->connect_port(handle, kAudioInLeft, const_cast<float*>((inPlace ? out : in).left.data() + at));
            descriptor->connect_port(handle, kAudioInRight, const_cast<float*>((inPlace ? out : in).right.data() + at));
            descriptor->connect_port(handle, kAudioOutLeft, target->left.data() + at);
            descriptor->connect_port(handle, kAudioOutRight, target->right.data() + at);
            descriptor->run(handle, static_cast<uint32_t>(n));
        }
        return *target;
    }

    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::array<float, kNumParameters> controls{};
};

bool allFinite(const Stereo& s)
{
    auto finite = [](float x) { return std::isfinite(x); };
    return std::all_of(s.left.begin(), s.left.end(), finite) && std::all_of(s.right.begin(), s.right.end(), finite);
}

float peak(const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

TEST(Lv2Plugin, DescriptorNamesThePlugin)
{
    const LV2_Descriptor* d = reverbPluginDescriptor();
    EXPECT_STREQ(d->URI, kPluginUri);
    EXPECT_EQ(d->extension_data(LV2_CORE__isLive), nullptr);
}

// The same sound as the VST 2 build at every program, whatever the host's block size, with
// separate and with shared input and output buffers.
TEST(Lv2Plugin, EveryProgramSoundsAsInTheVst2BuildAtAnyBlockSize)
{
    const Stereo in = testSignal(8192);
    const std::size_t blocks[] = {1, 61, 512, 4096};
    for (int program = 0; program < kNumPrograms; ++program) {
        SCOPED_TRACE(kFactoryPrograms[static_cast<std::size_t>(program)].name);
        const Stereo expected = renderVst(program, in);
        ASSERT_GT(peak(expected.left), 0.01f);
        ASSERT_GT(peak(expected.right), 0.01f);
        // Four block sizes for a few programs, one for the rest: the runs stay short.
        const std::size_t count = program % 5 == 0 ? std::size(blocks) : 1;
        for (std::size_t b = 0; b < count; ++b) {
            const std::size_t block = count == 1 ? blocks[static_cast<std::size_t>(program) % std::size(blocks)] : blocks[b];
            Instance lv2;
            ASSERT_NE(lv2.handle, nullptr);
            lv2.setProgram(program);
            lv2.activate();
            const Stereo got = lv2.render(in, block, {}, program == 5);
            EXPECT_EQ(got.left, expected.left) << "block " << block;
            EXPECT_EQ(got.right, expected.right) << "block " << block;
        }
    }
}

// A port moved to a value and back sounds as setParameter at the matching normalised value.
TEST(Lv2Plugin, PortChangesSoundAsTheMatchingParameterChanges)
{
    const Stereo in = testSignal(6144);
    const std::vector<Change> changes = {
        {1024, kDecayTime, 0.8f}, {1024, kHighBand, 1.0f}, {1536, kMix, 0.9f},
        {2048, kLowXOver, 0.2f},  {2048, kLowBand, 1.0f},   {3072, kDecayTime, 0.2f},
        {3072, kHighBand, 0.0f},  {4096, kOutput, 0.5f},    {4096, kPredelay, 0.9f},
    };
    const Stereo expected = renderVst(0, in, changes);
    Instance lv2;
    lv2.activate();
    const Stereo got = lv2.render(in, 512, changes);
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.right, expected.right);
    // And it is not the sound without the changes.
    EXPECT_NE(got.left, renderVst(0, in).left);
}

TEST(Lv2Plugin, ActivateClearsTheTail)
{
    Instance lv2;
    lv2.activate();
    const Stereo loud = testSignal(2048);
    lv2.render(loud, 512);
    const Stereo silence{std::vector<float>(512, 0.0f), std::vector<float>(512, 0.0f)};
    ASSERT_GT(peak(lv2.render(silence, 512).left), 1e-4f) << "the reverb rings on";
    lv2.deactivate();
    lv2.activate();
    const Stereo after = lv2.render(silence, 512);
    EXPECT_EQ(peak(after.left), 0.0f);
    EXPECT_EQ(peak(after.right), 0.0f);
}

// Whatever a host writes to a port: the output stays finite. A value outside the range sounds
// as the nearest end of the range, and one that is not a number leaves the port's last value.
TEST(Lv2Plugin, OddPortValuesAndEmptyBlocksGiveFiniteOutput)
{
    const Stereo in = testSignal(2048);
    for (VstInt32 p = 0; p < kNumParameters; ++p) {
        SCOPED_TRACE(parameterEntry(p).symbol);
        for (const float odd : {kNaN, kInf, -kInf, 1e30f, -1e30f}) {
            SCOPED_TRACE(odd);
            Instance lv2;
            lv2.port(p) = odd;
            lv2.activate();
            lv2.descriptor->run(lv2.handle, 0);
            const Stereo got = lv2.render(in, 512);
            ASSERT_TRUE(allFinite(got));

            Instance reference;
            if (!std::isnan(odd))
                reference.port(p) = static_cast<float>(odd > 0 ? shownMaximum(p) : shownMinimum(p));
            reference.activate();
            const Stereo expected = reference.render(in, 512);
            EXPECT_EQ(got.left, expected.left);
            EXPECT_EQ(got.right, expected.right);
        }
    }
    // Every port odd at once, and blocks of 0 frames between real ones.
    Instance lv2;
    lv2.activate();
    for (VstInt32 p = 0; p < kNumParameters; ++p)
        lv2.port(p) = p % 3 == 0 ? kNaN : (p % 3 == 1 ? kInf : -kInf);
    lv2.descriptor->run(lv2.handle, 0);
    const Stereo first = lv2.render(in, 256);
    lv2.descriptor->run(lv2.handle, 0);
    const Stereo second = lv2.render(in, 300);
    EXPECT_TRUE(allFinite(first));
    EXPECT_TRUE(allFinite(second));
}

// The run function never allocates: not for audio, not for any port change.
TEST(Lv2Plugin, RunNeverAllocates)
{
    Instance lv2;
    lv2.activate();
    Stereo in = testSignal(512);
    Stereo out{std::vector<float>(512), std::vector<float>(512)};
    lv2.descriptor->connect_port(lv2.handle, kAudioInLeft, in.left.data());
    lv2.descriptor->connect_port(lv2.handle, kAudioInRight, in.right.data());
    lv2.descriptor->connect_port(lv2.handle, kAudioOutLeft, out.left.data());
    lv2.descriptor->connect_port(lv2.handle, kAudioOutRight, out.right.data());
    const long before = testing::allocationCount();
    for (int round = 0; round < 6; ++round) {
        const float t = static_cast<float>(round) / 5.0f;
        for (VstInt32 p = 0; p < kNumParameters; ++p)
            lv2.port(p) = round == 5 ? kNaN : static_cast<float>(shownMinimum(p) + (shownMaximum(p) - shownMinimum(p)) * t);
        lv2.descriptor->run(lv2.handle, 512);
        lv2.descriptor->run(lv2.handle, 0);
    }
    EXPECT_EQ(testing::allocationCount() - before, 0);
}

TEST(Lv2Plugin, UnconnectedAudioIsNotTouched)
{
    Instance lv2;
    lv2.activate();
    std::vector<float> out(64, 5.0f);
    lv2.descriptor->connect_port(lv2.handle, kAudioOutLeft, out.data());
    lv2.descriptor->run(lv2.handle, 64);
    EXPECT_EQ(out, std::vector<float>(64, 5.0f));
}

} // namespace
} // namespace tessivane::lv2
