// ReverbEffect's own order of work, seen from a subclass: the order in which a program is
// applied and the editor notification after every parameter change.

#include "plugin/FactoryPresets.h"
#include "plugin/ReverbEffect.h"
#include "vst2/AEffEditor.h"

#include <gtest/gtest.h>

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
    void setParameter(VstInt32 index, float v) override
    {
        order.push_back(index);
        ReverbEffect::setParameter(index, v);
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
        EXPECT_EQ(effect.getParameter(i), kFactoryPresets[3].values[static_cast<std::size_t>(i)]) << "parameter " << i;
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

} // namespace
