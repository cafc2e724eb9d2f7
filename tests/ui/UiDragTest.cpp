// Drags as state between events on the headless platform: the host's idle runs between them
// and the drag goes on; every way a drag can end without its release (the pointer read between
// events, the window hidden or destroyed, the editor closed, also from inside the edit calls)
// ends it with exactly one end edit; while it lasts no other press or wheel reaches a view; and
// each change is drawn before the next event is handled.

#include "tests/ui/UiTestEditor.h"

#include "ui/UiBitmap.h"
#include "ui/UiFilmStripKnob.h"
#include "ui/UiPositionSwitch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tessivane;

using namespace uitest;

namespace {

constexpr int kKnobTag = 7;
constexpr int kSwitchTag = 10;
constexpr int kFrames = 11;
// The knob at (20, 20)..(60, 60), the switch at (100, 20)..(120, 75), a probe beside them.
const UiRect kKnobRect(20, 20, 60, 60);
const UiRect kSwitchRect(100, 20, 120, 75);
const UiRect kProbeRect(140, 20, 190, 70);

class DragTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        UiBitmap* strip = makeStripBitmap(40, 40, kFrames);
        knob = new UiFilmStripKnob(kKnobRect, editor, kKnobTag, kFrames, 40, strip, UiPoint(0, 0));
        strip->release();
        frame->addView(knob);
        UiBitmap* images = makeStripBitmap(20, 55, 2);
        toggle = new UiPositionSwitch(kSwitchRect, editor, kSwitchTag, 2, 55, 2, images, UiPoint(0, 0));
        images->release();
        frame->addView(toggle);
        probe = new ProbeView(kProbeRect, nullptr, "probe");
        frame->addView(probe);
        UiEditorBase::setKnobMode(kUiKnobModeLinear);
        knob->setValue(0.2f);
        paint();
        idle();
        idle();
        hostCalls().clear();
        editor->changes.clear();
    }
    int count(CallKind kind) const { return static_cast<int>(callsOf(kind).size()); }
    // Begin first, end last, one of each, all with `tag`.
    void expectOneGesture(int tag) const
    {
        ASSERT_EQ(count(kBeginEdit), 1);
        ASSERT_EQ(count(kEndEdit), 1);
        EXPECT_EQ(hostCalls().front().opcode, kBeginEdit);
        EXPECT_EQ(hostCalls().back().opcode, kEndEdit);
        for (const HostCall& c : hostCalls())
            EXPECT_EQ(c.index, tag);
    }
    std::vector<float> changedValues() const
    {
        std::vector<float> values;
        for (const HostCall& c : callsOf(kChanged))
            values.push_back(c.opt);
        return values;
    }

    UiFilmStripKnob* knob = nullptr;
    UiPositionSwitch* toggle = nullptr;
    ProbeView* probe = nullptr;
};

TEST_F(DragTest, HostIdlesBetweenEventsAndTheDragGoesOnWithTheSameValues)
{
    // All at once, as one pump.
    press(UiPoint(40, 40), kLeftButton, {{UiPoint(60, 40), kLeftButton}, {UiPoint(80, 30), kLeftButton}});
    const std::vector<float> together = changedValues();
    expectOneGesture(kKnobTag);

    // One event per host tick, with idles between: the same steps.
    knob->setValue(0.2f);
    idle();
    hostCalls().clear();
    window->postButtonDown(1, UiPoint(40, 40), kLeftButton);
    idle();
    for (int i = 0; i < 3; ++i)
        idle();
    EXPECT_EQ(frame->getTrackedControl(), knob) << "the idles did not end the drag";
    window->postMotion(UiPoint(60, 40), kLeftButton);
    idle();
    idle();
    window->postMotion(UiPoint(80, 30), kLeftButton);
    idle();
    window->postButtonUp(1, UiPoint(80, 30), 0);
    idle();
    EXPECT_EQ(frame->getTrackedControl(), nullptr);
    EXPECT_EQ(changedValues(), together);
    expectOneGesture(kKnobTag);
    EXPECT_NEAR(knob->getValue(), 0.2f + 50.0f / 200.0f, 1e-6f);
}

TEST_F(DragTest, EveryEndWithoutAReleaseSendsExactlyOneEndEdit)
{
    struct Case {
        std::string name;
        std::function<void()> end;
    };
    const Case cases[] = {
        // The pointer read at the next idle holds no button: the release never came.
        {"release never arrives", [this] { platform.setPointer(UiPoint(70, 40), 0); }},
        {"window hidden", [this] { window->postUnmap(); }},
        {"window destroyed", [this] { window->postDestroy(); }},
        {"editor closed", [this] { editor->close(); }},
        {"knob removed", [this] { frame->removeView(knob, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        window->postButtonDown(1, UiPoint(40, 40), kLeftButton);
        window->postMotion(UiPoint(50, 40), kLeftButton);
        idle();
        ASSERT_EQ(frame->getTrackedControl(), knob);
        c.end();
        idle();
        idle();
        EXPECT_EQ(count(kBeginEdit), 1);
        EXPECT_EQ(count(kEndEdit), 1);
        if (editor->getFrame()) {
            EXPECT_EQ(frame->getTrackedControl(), nullptr);
            // A release that comes late changes nothing.
            const std::size_t calls = hostCalls().size();
            window->postButtonUp(1, UiPoint(90, 40), 0);
            idle();
            EXPECT_EQ(hostCalls().size(), calls);
        }
        if (c.name == "knob removed")
            knob->release();
    }
}

TEST_F(DragTest, HostClosingTheEditorFromInsideAnEditCallEndsTheDragOnce)
{
    // A host that closes the editor while it answers begin edit, a change, or end edit; the
    // editor and its controls then go while the toolkit is still inside the event.
    for (CallKind closeOn : {kBeginEdit, kChanged, kEndEdit}) {
        SCOPED_TRACE(closeOn);
        TearDown();
        SetUp();
        bool closed = false;
        editor->onCall = [&](const HostCall& call) {
            if (call.opcode == closeOn && !closed) {
                closed = true;
                editor->close();
            }
        };
        window->postButtonDown(1, UiPoint(40, 40), kLeftButton);
        window->postMotion(UiPoint(60, 40), kLeftButton);
        window->postButtonUp(1, UiPoint(60, 40), 0);
        window->pumpEvents();
        idle();
        EXPECT_TRUE(closed);
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(platform.windowCount(), 0);
        EXPECT_EQ(count(kBeginEdit), 1);
        EXPECT_EQ(count(kEndEdit), 1);
        EXPECT_EQ(hostCalls().back().opcode, kEndEdit) << "nothing after the end edit";
        if (closeOn != kEndEdit) {
            EXPECT_LE(count(kChanged), 1) << "no change once the editor is closed";
        }
    }
}

TEST_F(DragTest, DuringADragNoOtherPressOrWheelReachesAView)
{
    window->postButtonDown(1, UiPoint(40, 40), kLeftButton);
    window->postButtonDown(3, UiPoint(150, 30), kLeftButton | kRightButton);
    window->postWheel(UiPoint(150, 30), 1.0f);
    window->pumpEvents();
    platform.setPointer(UiPoint(150, 30), kLeftButton | kRightButton);
    EXPECT_FALSE(editor->onWheel(1.0f)) << "the host's wheel";
    EXPECT_EQ(probe->presses, 0);
    EXPECT_EQ(probe->wheels, 0);
    EXPECT_EQ(frame->getTrackedControl(), knob) << "the right button is only a change of what is held";
    window->postButtonUp(1, UiPoint(40, 40), kRightButton);
    window->pumpEvents();
    expectOneGesture(kKnobTag);
    // Afterwards presses and the wheel arrive again.
    window->postButtonDown(1, UiPoint(150, 30), kLeftButton);
    window->postWheel(UiPoint(150, 30), 1.0f);
    window->pumpEvents();
    EXPECT_EQ(probe->presses, 1);
    EXPECT_EQ(probe->wheels, 1);
}

TEST_F(DragTest, SwitchDragEndsWhenWhatIsHeldChangesEvenWithoutMotion)
{
    // Shift goes down with the pointer still: no event comes, the idle's reading ends the drag
    // and the position stays where the press put it.
    toggle->setValue(1.0f);
    window->postButtonDown(1, UiPoint(110, 25), kLeftButton);
    idle();
    EXPECT_EQ(toggle->getValue(), 0.0f);
    platform.setPointer(UiPoint(110, 25), kLeftButton | kShiftKey);
    idle();
    EXPECT_EQ(frame->getTrackedControl(), nullptr);
    expectOneGesture(kSwitchTag);

    // A motion whose state differs from the press's is not taken.
    hostCalls().clear();
    window->postButtonDown(1, UiPoint(110, 25), kLeftButton);
    window->postMotion(UiPoint(110, 70), kLeftButton | kControlKey);
    window->postButtonUp(1, UiPoint(110, 70), kControlKey);
    window->pumpEvents();
    EXPECT_EQ(toggle->getValue(), 0.0f);
    expectOneGesture(kSwitchTag);
}

TEST_F(DragTest, EachChangeIsDrawnBeforeTheNextEventIsHandled)
{
    // When the second change is told, the knob already shows the first one's frame.
    knob->setValue(0.25f);
    idle();
    std::vector<std::uint32_t> shownAtChange;
    editor->onCall = [&](const HostCall& call) {
        if (call.opcode == kChanged)
            shownAtChange.push_back(pixel(30, 30));
    };
    window->postButtonDown(1, UiPoint(40, 40), kLeftButton);
    window->postMotion(UiPoint(80, 40), kLeftButton);   // +40 px: 0.45
    window->postMotion(UiPoint(120, 40), kLeftButton);  // +80 px: 0.65
    window->postButtonUp(1, UiPoint(120, 40), 0);
    window->pumpEvents();
    ASSERT_EQ(shownAtChange.size(), 2u);
    EXPECT_EQ(shownAtChange[0], frameColor(2)) << "the value before the drag";
    EXPECT_EQ(shownAtChange[1], frameColor(4)) << "the first change, drawn before the second event";
    EXPECT_EQ(pixel(30, 30), frameColor(6));
}

} // namespace
