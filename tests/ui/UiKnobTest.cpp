// Knobs driven by posted pointer events on the headless platform: circular and linear drags,
// fine-tuning, default recall, the wheel, the edit bracket sent to the host, and the film strip
// frame that a value shows.

#include "tests/ui/UiTestEditor.h"

#include "ui/UiBitmap.h"
#include "ui/UiFilmStripKnob.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessivane;

using namespace uitest;

namespace {

constexpr int kTag = 7;
constexpr int kFrames = 11;
constexpr int kSide = 40;
// The knob at (20, 20)..(60, 60): centre (40, 40), radius 20.
const UiRect kKnobRect(20, 20, 60, 60);

class KnobTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        UiBitmap* strip = makeStripBitmap(kSide, kSide, kFrames);
        knob = new UiFilmStripKnob(kKnobRect, editor, kTag, kFrames, kSide, strip, UiPoint(0, 0));
        strip->release();
        frame->addView(knob);
        settle(0.2f);
    }
    // Sets the value as the host would and lets the editor draw it, so the knob is clean.
    void settle(float value)
    {
        knob->setValue(value);
        paint();
        idle();
        idle();
        ASSERT_FALSE(knob->isDirty());
        hostCalls().clear();
        editor->changes.clear();
    }
    // The opcodes the host saw, automates with their values, in order.
    std::vector<float> automated() const
    {
        std::vector<float> values;
        for (const HostCall& c : callsOf(kChanged)) {
            EXPECT_EQ(c.index, kTag);
            values.push_back(c.opt);
        }
        return values;
    }
    // Begin edit first, end edit last, both with the tag, automates between.
    void expectBracketed() const
    {
        std::vector<HostCall> edits;
        for (const HostCall& c : hostCalls())
            if (c.opcode == kBeginEdit || c.opcode == kEndEdit
                || c.opcode == kChanged)
                edits.push_back(c);
        ASSERT_GE(edits.size(), 2u);
        EXPECT_EQ(edits.front().opcode, kBeginEdit);
        EXPECT_EQ(edits.front().index, kTag);
        EXPECT_EQ(edits.back().opcode, kEndEdit);
        EXPECT_EQ(edits.back().index, kTag);
        for (std::size_t i = 1; i + 1 < edits.size(); ++i)
            EXPECT_EQ(edits[i].opcode, kChanged) << "call " << i;
    }
    int editCalls() const
    {
        return static_cast<int>(callsOf(kBeginEdit).size()
                                + callsOf(kEndEdit).size());
    }
    void setMode(int mode) { UiEditorBase::setKnobMode(mode); }

    UiFilmStripKnob* knob = nullptr;
};

TEST_F(KnobTest, CircularPressAtTopCentreGivesHalfWithTheEditBracket)
{
    press(UiPoint(40, 20), kLeftButton, {{UiPoint(40, 20), kLeftButton}});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(editor->values[kTag], 0.5f);
    ASSERT_FALSE(automated().empty());
    EXPECT_FLOAT_EQ(automated().back(), 0.5f);
    EXPECT_EQ(callsOf(kBeginEdit).size(), 1u);
    EXPECT_EQ(callsOf(kEndEdit).size(), 1u);
    expectBracketed();
}

TEST_F(KnobTest, CircularPressInTheDeadGapSnapsToTheAdjoiningEnd)
{
    press(UiPoint(35, 59), kLeftButton, {});
    EXPECT_EQ(knob->getValue(), 0.0f) << "left half of the gap";
    press(UiPoint(45, 59), kLeftButton, {});
    EXPECT_EQ(knob->getValue(), 1.0f) << "right half of the gap";
}

TEST_F(KnobTest, CircularTurnThroughTheGapSticksAtTheEndItCameFrom)
{
    press(UiPoint(58, 56), kLeftButton,
          {{UiPoint(50, 59), kLeftButton},    // right half of the gap: max
           {UiPoint(35, 59), kLeftButton},    // left half: would be min
           {UiPoint(22, 50), kLeftButton},    // past the start: would be near min
           {UiPoint(35, 59), kLeftButton},
           {UiPoint(58, 56), kLeftButton}});  // back on the arc near max
    const std::vector<float> values = automated();
    ASSERT_FALSE(values.empty());
    EXPECT_GT(*std::min_element(values.begin(), values.end()), 0.95f);
    EXPECT_NEAR(knob->getValue(), 0.987f, 0.005f);
    EXPECT_TRUE(std::find(values.begin(), values.end(), 1.0f) != values.end());
    expectBracketed();
}

TEST_F(KnobTest, LinearHundredPixelsIsHalfTheRange)
{
    setMode(kUiKnobModeLinear);
    press(UiPoint(40, 40), kLeftButton,
          {{UiPoint(90, 40), kLeftButton}, {UiPoint(140, 40), kLeftButton}});
    EXPECT_NEAR(knob->getValue(), 0.7f, 1e-5f);
    expectBracketed();

    // Up raises it as right does; down and left lower it; the ends hold.
    press(UiPoint(40, 40), kLeftButton, {{UiPoint(40, 20), kLeftButton}});
    EXPECT_NEAR(knob->getValue(), 0.8f, 1e-5f);
    press(UiPoint(40, 40), kLeftButton, {{UiPoint(-100, 140), kLeftButton}});
    EXPECT_EQ(knob->getValue(), 0.0f);  // -1.2 of the range, held at min
}

TEST_F(KnobTest, LinearWithShiftTakesOneHundredFiftyPixels)
{
    setMode(kUiKnobModeLinear);
    const int held = kLeftButton | kShiftKey;
    press(UiPoint(40, 40), held, {{UiPoint(115, 40), held}, {UiPoint(190, 40), held}});
    EXPECT_NEAR(knob->getValue(), 0.7f, 1e-5f);
}

TEST_F(KnobTest, LinearShiftPressedMidDragDoesNotJump)
{
    setMode(kUiKnobModeLinear);
    const int fine = kLeftButton | kShiftKey;
    press(UiPoint(40, 40), kLeftButton,
          {{UiPoint(90, 40), kLeftButton},    // +50 px coarse: 0.45
           {UiPoint(90, 40), fine},           // Shift down, no movement
           {UiPoint(91, 40), fine},           // first fine pixel
           {UiPoint(120, 40), fine},          // +30 px fine: +0.1
           {UiPoint(120, 40), kLeftButton},   // Shift up again
           {UiPoint(140, 40), kLeftButton}}); // +20 px coarse: +0.1
    // The step changes where Shift is first seen with movement, re-anchored so that the value
    // goes on from where it was: coarse to 50 px, fine from there, coarse again.
    std::vector<float> values = automated();
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const float anchored = 0.2f + 51.0f * (1.0f / 200.0f - 1.0f / 300.0f);
    const std::vector<float> expected = {0.45f, 0.455f, anchored + 80.0f / 300.0f,
                                         anchored + 100.0f / 300.0f};
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-5f) << "change " << i;
}

TEST_F(KnobTest, AltSwapsCircularAndLinear)
{
    // Circular mode with Alt: linear, so a press without movement changes nothing.
    press(UiPoint(40, 20), kLeftButton | kAltKey, {});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.2f);
    setMode(kUiKnobModeLinear);
    press(UiPoint(40, 20), kLeftButton | kAltKey, {});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    // Circular relative counts as circular.
    setMode(kUiKnobModeRelativeCircular);
    press(UiPoint(45, 59), kLeftButton, {});
    EXPECT_EQ(knob->getValue(), 1.0f);
}

TEST_F(KnobTest, ControlClickRecallsTheDefaultWithoutEditBracket)
{
    settle(0.9f);
    press(UiPoint(40, 20), kLeftButton | kControlKey, {});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    EXPECT_EQ(editor->changes.size(), 1u);
    EXPECT_EQ(editCalls(), 0);

    // Already at the default: nothing to tell.
    settle(0.5f);
    press(UiPoint(40, 20), kLeftButton | kControlKey, {});
    EXPECT_TRUE(editor->changes.empty());

    // With Shift as well it is a drag.
    settle(0.9f);
    press(UiPoint(58, 56), kLeftButton | kControlKey | kShiftKey, {});
    EXPECT_EQ(callsOf(kBeginEdit).size(), 1u);
    EXPECT_NEAR(knob->getValue(), 0.987f, 0.005f);
}

TEST_F(KnobTest, OtherButtonsAndDisabledKnobsDoNothing)
{
    press(UiPoint(40, 20), kRightButton, {});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.2f);
    knob->setMouseEnabled(false);
    press(UiPoint(40, 20), kLeftButton, {});
    EXPECT_FLOAT_EQ(knob->getValue(), 0.2f);
    EXPECT_EQ(editCalls(), 0);
    platform.setPointer(UiPoint(40, 40), 0);
    EXPECT_FALSE(editor->onWheel(1.0f));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.2f);
}

TEST_F(KnobTest, WheelStepsFineWithShiftAndClamps)
{
    struct Case {
        float start;
        float distance;
        int modifiers;
        float expected;
    };
    const Case cases[] = {
        {0.2f, 1.0f, 0, 0.3f},
        {0.2f, 1.0f, kShiftKey, 0.21f},
        {0.2f, -2.0f, 0, 0.0f},
        {0.95f, 1.0f, 0, 1.0f},
        {0.05f, -1.0f, 0, 0.0f},
        {0.5f, -3.0f, kShiftKey, 0.47f},
    };
    for (const Case& c : cases) {
        settle(c.start);
        platform.setPointer(UiPoint(40, 40), c.modifiers);
        EXPECT_TRUE(editor->onWheel(c.distance));
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6f)
            << "from " << c.start << " by " << c.distance << " modifiers " << c.modifiers;
        EXPECT_EQ(editor->changes.size(), 1u);
        EXPECT_EQ(editCalls(), 0);
    }
}

TEST_F(KnobTest, SetValueNeitherClampsNorNotifies)
{
    knob->setValue(1.5f);
    EXPECT_EQ(knob->getValue(), 1.5f);
    knob->setValue(-0.5f);
    EXPECT_EQ(knob->getValue(), -0.5f);
    EXPECT_TRUE(editor->changes.empty());
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(KnobTest, DirtyExactlyWhenTheValueChangedOrForced)
{
    EXPECT_FALSE(knob->isDirty());
    knob->setValue(0.2f);  // the drawn value
    EXPECT_FALSE(knob->isDirty());
    knob->setValue(0.3f);
    EXPECT_TRUE(knob->isDirty());
    idle();
    EXPECT_FALSE(knob->isDirty());

    // Forcing works even for the marker values.
    knob->setValue(-1.0f);
    knob->setDirty(false);
    knob->setDirty(true);
    EXPECT_TRUE(knob->isDirty());
    EXPECT_EQ(knob->getDrawnValue(), 0.0f);
    knob->setValue(0.6f);
    knob->setDirty(true);
    EXPECT_EQ(knob->getDrawnValue(), -1.0f);
}

TEST_F(KnobTest, FilmStripShowsTheFrameOfTheValue)
{
    struct Case {
        float value;
        int frame;
    };
    const Case cases[] = {{0.0f, 0}, {0.5f, 5}, {1.0f, 10}, {0.55f, 5}, {1.5f, 10}, {-0.5f, 0}};
    for (const Case& c : cases) {
        knob->setValue(c.value);
        idle();
        EXPECT_EQ(pixel(20, 20), frameColor(c.frame)) << "value " << c.value;
        EXPECT_EQ(pixel(59, 59), frameColor(c.frame)) << "value " << c.value;
        EXPECT_NE(pixel(60, 60), frameColor(c.frame)) << "value " << c.value;
    }
}

TEST_F(KnobTest, HandleBitmapSetsTheInset)
{
    std::vector<std::uint32_t> pixels(7 * 5, UiColor(9, 9, 9).pixel());
    UiBitmap* handle = new UiBitmap(7, 5, pixels.data());
    auto* plain = new UiKnob(UiRect(100, 20, 140, 60), editor, 3, nullptr, nullptr, UiPoint(0, 0));
    EXPECT_EQ(plain->getInset(), 3);
    plain->setHandleBitmap(handle);
    EXPECT_EQ(plain->getInset(), 6);  // 7 * 0.5 + 2.5, truncated
    EXPECT_EQ(handle->getRefCount(), 2);
    auto* withHandle = new UiKnob(UiRect(100, 20, 140, 60), editor, 4, nullptr, handle, UiPoint(0, 0));
    EXPECT_EQ(withHandle->getInset(), 6);
    handle->release();
    frame->addView(plain);
    frame->addView(withHandle);

    // The handle is drawn at its point for the value: the top for 0.5.
    withHandle->setValue(0.5f);
    idle();
    UiPoint p;
    withHandle->handlePosition(p);
    EXPECT_EQ(p, UiPoint(20, 6));
    EXPECT_EQ(pixel(100 + 20, 20 + 6), UiColor(9, 9, 9).pixel());
    EXPECT_EQ(knob->getInset(), 0);
}

} // namespace
