// What a host's faults do to the built tessivane.so, driven through its AEffect as a host does:
// bad audio (samples that are not numbers, infinite or huge) and bad parameter values (any
// float a host may send). The effect must keep its output finite and its reverb alive.

#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace tessivane;

#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min();

enum : VstInt32 { pOutput, pMix, pQuality, pDensity, pPredelay, pDecayTime, pLowBand = 10, pHighBand = 11 };

struct Stereo {
    explicit Stereo(std::size_t frames, float fill = 0.0f) : left(frames, fill), right(frames, fill) {}
    std::vector<float> left;
    std::vector<float> right;
};

Stereo noise(std::size_t frames, unsigned seed)
{
    Stereo s(frames);
    unsigned state = seed;
    for (std::size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        s.left[i] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        state = state * 1664525u + 1013904223u;
        s.right[i] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    return s;
}

// Runs `in` through the effect in blocks; `out` keeps what the accumulating form adds to.
void run(HostedEffect& effect, const Stereo& in, Stereo& out, std::size_t block, bool replacing)
{
    for (std::size_t start = 0; start < in.left.size(); start += block) {
        const auto frames = static_cast<VstInt32>(std::min(block, in.left.size() - start));
        float* inputs[2] = {const_cast<float*>(in.left.data() + start), const_cast<float*>(in.right.data() + start)};
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        if (replacing)
            effect.processReplacing(inputs, outputs, frames);
        else
            effect.process(inputs, outputs, frames);
    }
}

// First frame at or after `from` whose output is not finite; the length when there is none.
std::size_t firstNonFinite(const Stereo& out, std::size_t from = 0)
{
    for (std::size_t i = from; i < out.left.size(); ++i)
        if (!std::isfinite(out.left[i]) || !std::isfinite(out.right[i]))
            return i;
    return out.left.size();
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class PluginFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, loadError); }
    static void TearDownTestSuite() { library.reset(); }
    void SetUp() override { ASSERT_TRUE(library) << loadError; }

    std::unique_ptr<HostedEffect> make(float rate, bool lowBand, bool highBand)
    {
        auto effect = std::make_unique<HostedEffect>(*library);
        EXPECT_TRUE(effect->loaded());
        effect->mainsChanged(false);
        effect->setSampleRate(rate);
        effect->mainsChanged(true);
        // Equal dry and wet, so that both paths are heard.
        effect->setParameter(pMix, 0.5f);
        effect->setParameter(pLowBand, lowBand ? 1.0f : 0.0f);
        effect->setParameter(pHighBand, highBand ? 1.0f : 0.0f);
        return effect;
    }

    static inline std::unique_ptr<PluginLibrary> library;
    static inline std::string loadError;
};

// ---- Bad audio ---------------------------------------------------------------------------------

// Samples that are not numbers or infinite are taken as silence by both paths: the effect fed
// them sounds exactly like one fed zeros there, from the bad sample on, its reverb tail of the
// earlier input included. Huge finite samples are audio: their output stays finite.
TEST_F(PluginFaults, BadAudio)
{
    constexpr std::size_t kBlock = 512;
    struct Case {
        const char* name;
        float value;
        bool left, right;
        std::size_t count; // consecutive bad frames
        bool lowBand, highBand;
        float rate;
        bool replacing;
        bool silence; // a sample that is not audio: compared with zeros there
    };
    const Case cases[] = {
        {"NaN left, one band", kNaN, true, false, 1, false, false, 44100.0f, true, true},
        {"NaN left, three bands", kNaN, true, false, 1, true, true, 44100.0f, true, true},
        {"+inf right, low split, accumulating", kInf, false, true, 1, true, false, 44100.0f, false, true},
        {"-inf both, high split", -kInf, true, true, 1, false, true, 44100.0f, true, true},
        {"NaN both over three blocks", kNaN, true, true, 3 * kBlock, true, true, 44100.0f, true, true},
        {"NaN left, half rate", kNaN, true, false, 1, false, false, 96000.0f, true, true},
        {"+inf both, half rate, three bands, accumulating", kInf, true, true, 7, true, true, 96000.0f, false, true},
        {"largest float both: the sum overflows", kMax, true, true, 1, true, true, 44100.0f, true, false},
        {"1e30 left for a block", 1e30f, true, false, kBlock, false, false, 44100.0f, true, false},
        {"-largest float both, half rate", -kMax, true, true, 2, false, false, 96000.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rate = static_cast<std::size_t>(c.rate);
        const std::size_t good = rate / 4;          // a quarter second of noise builds a tail
        const std::size_t at = good + 100;          // within a block
        const std::size_t frames = good + rate / 2; // half a second of the tail after it
        Stereo in(frames);
        const Stereo source = noise(good, 7);
        std::copy(source.left.begin(), source.left.end(), in.left.begin());
        std::copy(source.right.begin(), source.right.end(), in.right.begin());
        Stereo zeroed = in;
        for (std::size_t i = at; i < at + c.count; ++i) {
            if (c.left)
                in.left[i] = c.value;
            if (c.right)
                in.right[i] = c.value;
        }

        auto faulty = make(c.rate, c.lowBand, c.highBand);
        Stereo out(frames, c.replacing ? 9.0f : 0.25f);
        run(*faulty, in, out, kBlock, c.replacing);
        EXPECT_EQ(firstNonFinite(out), frames) << "output not finite from frame " << firstNonFinite(out);

        if (c.silence) {
            auto reference = make(c.rate, c.lowBand, c.highBand);
            Stereo expected(frames, c.replacing ? 9.0f : 0.25f);
            run(*reference, zeroed, expected, kBlock, c.replacing);
            std::size_t differs = frames;
            for (std::size_t i = 0; i < frames && differs == frames; ++i)
                if (!sameBits(out.left[i], expected.left[i]) || !sameBits(out.right[i], expected.right[i]))
                    differs = i;
            EXPECT_EQ(differs, frames) << "differs from the zero-fed effect at frame " << differs
                                       << " (bad samples from " << at << ")";
            // The tail of the earlier noise is still there half a second later.
            double tail = 0.0;
            for (std::size_t i = frames - rate / 8; i < frames; ++i)
                tail += double(out.left[i]) * out.left[i];
            EXPECT_GT(tail, 1e-9);
        }
    }
}

// ---- Bad values --------------------------------------------------------------------------------

// Any float in any parameter: the host reads back exactly what it sent, and the output stays
// finite while the value holds and after a sane value replaces it.
TEST_F(PluginFaults, BadValues)
{
    constexpr std::size_t kBlock = 256;
    const float values[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, kMax, -kMax, kDenormal, -kDenormal, -2.0f, 44.0f};
    const Stereo before = noise(2048, 3);
    const Stereo during = noise(1024, 4);
    const Stereo quiet(1024);
    for (VstInt32 index = 0; index < 16; ++index) {
        for (float v : values) {
            SCOPED_TRACE("parameter " + std::to_string(index) + " at " + std::to_string(v));
            auto effect = make(44100.0f, true, true);
            Stereo out(before.left.size());
            run(*effect, before, out, kBlock, true);
            const float sane = effect->getParameter(index);
            effect->setParameter(index, v);
            EXPECT_TRUE(sameBits(effect->getParameter(index), v)) << "reads back " << effect->getParameter(index);

            Stereo held(during.left.size());
            run(*effect, during, held, kBlock, true);
            EXPECT_EQ(firstNonFinite(held), held.left.size()) << "while held, from frame " << firstNonFinite(held);
            Stereo tail(quiet.left.size());
            run(*effect, quiet, tail, kBlock, false);
            EXPECT_EQ(firstNonFinite(tail), tail.left.size()) << "in the tail, from frame " << firstNonFinite(tail);

            effect->setParameter(index, sane);
            Stereo after(during.left.size());
            run(*effect, during, after, kBlock, true);
            EXPECT_EQ(firstNonFinite(after), after.left.size()) << "after the sane value, from frame "
                                                                << firstNonFinite(after);
            // Resuming applies every value again, the bad one included.
            effect->setParameter(index, v);
            effect->mainsChanged(false);
            effect->mainsChanged(true);
            Stereo resumed(during.left.size());
            run(*effect, during, resumed, kBlock, true);
            EXPECT_EQ(firstNonFinite(resumed), resumed.left.size()) << "after resume, from frame "
                                                                    << firstNonFinite(resumed);
        }
    }
}

} // namespace
