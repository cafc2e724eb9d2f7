// ReverbEffect's own order of work, seen from a subclass: the order in which a program is
// applied, the editor notification after every parameter change, and where the engine gets
// its settings: at the start of the block after a change, never inside setParameter.

#include "core/FactoryPrograms.h"
#include "plugin/ReverbEffect.h"
#include "tests/core/CoreProbe.h"
#include "vst2/AEffEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tessivane;

namespace {

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

class RecordingEffect : public ReverbEffect {
public:
    using ReverbEffect::ReverbEffect;
    void valueChanged(VstInt32 index, float v) override
    {
        order.push_back(index);
        ReverbEffect::valueChanged(index, v);
    }
    std::vector<VstInt32> order;
};

class CountingEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    void postUpdate() override { ++updates; }
    int updates = 0;
};

TEST(ReverbEffectOrder, ProgramAppliesDecaySettingsBeforeDensity)
{
    RecordingEffect effect(quietHost);
    effect.setProgram(3);
    const std::vector<VstInt32> expected{kOutput, kMix, kQuality, kPredelay, kDecayTime, kDecayLow, kDecayHigh, kDensity,
                                         kLowXOver, kHighXOver, kLowBand, kHighBand, kLowFreq, kLowGain, kHighFreq, kHighGain};
    EXPECT_EQ(effect.order, expected);
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(effect.getParameter(i), kFactoryPrograms[3].values[static_cast<std::size_t>(i)]) << "parameter " << i;
    EXPECT_EQ(effect.getProgram(), 3);
}

TEST(ReverbEffectOrder, EveryParameterChangeReachesTheEditor)
{
    ReverbEffect effect(quietHost);
    auto* editor = new CountingEditor(&effect); // the effect owns and deletes it
    EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
    effect.setParameter(kMix, 0.4f);
    EXPECT_EQ(editor->updates, 1);
    effect.setParameter(16, 0.4f); // ignored, but the editor still hears of it
    EXPECT_EQ(editor->updates, 2);
    EXPECT_EQ(effect.getParameter(16), 0.0f);
    effect.setProgram(5);
    EXPECT_EQ(editor->updates, 2 + kNumParameters);
    effect.setParameterAutomated(kOutput, 0.5f);
    EXPECT_EQ(editor->updates, 3 + kNumParameters);
}

// Lets a test look at the engine the effect owns.
class OpenEffect : public ReverbEffect {
public:
    using ReverbEffect::ReverbEffect;
    const ReverbEngine& theEngine() { return CoreProbe::engine(reverb()); }

    // One block of `frames` through processReplacing.
    std::vector<float> block(const std::vector<float>& in, std::size_t at, std::size_t frames)
    {
        std::vector<float> outL(frames), outR(frames);
        float* inputs[2] = {const_cast<float*>(in.data() + at), const_cast<float*>(in.data() + at)};
        float* outputs[2] = {outL.data(), outR.data()};
        processReplacing(inputs, outputs, static_cast<VstInt32>(frames));
        outL.insert(outL.end(), outR.begin(), outR.end());
        return outL;
    }
};

std::vector<float> noise(std::size_t frames)
{
    std::vector<float> x(frames);
    unsigned state = 99;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

TEST(ReverbEffectOwner, SetParameterLeavesTheEngineToTheNextBlock)
{
    OpenEffect effect(quietHost);
    const ReverbEngine& e = effect.theEngine();
    const EngineSettings before = e.settings();

    effect.setParameter(kLowGain, 0.9f);
    effect.setParameter(kDecayTime, 0.9f);
    effect.setParameter(kMix, 0.5f);
    effect.setParameter(kQuality, 1.0f);
    effect.setParameter(kLowXOver, 0.9f);
    // The host and the texts have the values at once ...
    EXPECT_EQ(effect.getParameter(kLowGain), 0.9f);
    char text[64] = {};
    effect.getParameterDisplay(kMix, text);
    EXPECT_STREQ(text, "     50");
    // ... the engine has not been touched ...
    EXPECT_EQ(e.settings(), before);

    // ... until a block starts; an empty one will do.
    const std::vector<float> in = noise(16);
    effect.block(in, 0, 0);
    EXPECT_NE(e.settings().lowGain, before.lowGain);
    EXPECT_NE(e.settings().decayTime, before.decayTime);
    EXPECT_NE(e.settings().wetGain, before.wetGain);
    EXPECT_EQ(e.settings().quality, 1.0f);
    EXPECT_NE(e.settings().lowCrossover, before.lowCrossover);
}

// What the host hears: every parameter changed between two blocks leaves the block before it
// as it was and changes the sound after it (the settings that shape the reverb's input are
// heard once the changed input has come through the predelay and the splitter).
TEST(ReverbEffectOwner, EveryChangeIsHeardAfterTheBlockItFollows)
{
    constexpr std::size_t kBlock = 512;
    constexpr std::size_t kAfter = 4 * kBlock;
    constexpr std::size_t kWarm = 32768; // 0.74 s of noise: a tail that reaches the added taps
    const std::vector<float> in = noise(kWarm + kBlock + kAfter);
    const float changedTo[kNumParameters] = {0.5f, 0.9f, 0.9f, 0.2f, 0.7f, 0.9f, 1.0f, 1.0f,
                                             0.9f, 0.1f, 0.0f, 0.0f, 0.9f, 0.1f, 0.2f, 0.9f};
    for (VstInt32 index = 0; index < kNumParameters; ++index) {
        SCOPED_TRACE("parameter " + std::to_string(index));
        OpenEffect changed(quietHost), kept(quietHost);
        for (OpenEffect* effect : {&changed, &kept}) {
            // Both splits on, so the crossovers are heard too.
            effect->setParameter(kLowBand, 1.0f);
            effect->setParameter(kHighBand, 1.0f);
            for (std::size_t at = 0; at < kWarm; at += kBlock)
                effect->block(in, at, kBlock);
        }
        ASSERT_NE(changedTo[index], changed.getParameter(index));
        EXPECT_EQ(changed.block(in, kWarm, kBlock), kept.block(in, kWarm, kBlock)) << "the block before";
        changed.setParameter(index, changedTo[index]);
        EXPECT_NE(changed.block(in, kWarm + kBlock, kAfter), kept.block(in, kWarm + kBlock, kAfter))
            << "the blocks after";
    }
}

} // namespace
