// The editor base: its rectangle before open, the update flag and idle, the idle pump's pace
// on the scripted clock, the guard against hosts that answer the idle request with idle, and
// the knob mode shared by all editors.

#include "tests/ui/UiTestEditor.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace {

class EditorBaseTest : public EditorFixture {
protected:
    int hostIdles() const { return static_cast<int>(callsOf(audioMasterIdle).size()); }
    // Two paints waiting; the view counts how many were handled.
    ProbeView* twoPendingPaints()
    {
        auto* v = new ProbeView(UiRect(0, 0, 10, 10), nullptr, "v");
        frame->addView(v);
        window->postPaint(UiRect(0, 0, 10, 10));
        window->postPaint(UiRect(0, 0, 10, 10));
        return v;
    }
};

TEST(EditorBaseRect, AnsweredBeforeOpen)
{
    HeadlessPlatform platform;
    UiPlatform::install(&platform);
    auto* effect = new RecordingEffect;
    auto* editor = new TestEditor(effect);
    AEffect* record = effect->getAeffect();
    EXPECT_EQ(record->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(record->dispatcher(record, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, TestEditor::kWidth);
    EXPECT_EQ(rect->bottom - rect->top, TestEditor::kHeight);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(platform.windowCount(), 0);  // nothing touched the platform's windows
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    UiPlatform::install(nullptr);
}

TEST_F(EditorBaseTest, IdleRunsAPostedUpdateOnce)
{
    idle();
    const int before = editor->updates;  // open itself posts one
    EXPECT_EQ(before, 1);
    editor->setParameter(3, 0.5f);
    idle();
    idle();
    EXPECT_EQ(editor->updates, before + 1);
}

TEST_F(EditorBaseTest, KeysAreNotTaken)
{
    VstKeyCode key;
    key.character = 'a';
    EXPECT_EQ(editor->onKeyDown(key), -1);
    EXPECT_EQ(editor->onKeyUp(key), -1);
    EXPECT_EQ(record->dispatcher(record, effEditKeyDown, 'a', 0, nullptr, 0.0f), 0);
}

TEST_F(EditorBaseTest, PumpThirtyMillisecondsAfterTheLastRequestOnlySleeps)
{
    ProbeView* v = twoPendingPaints();
    const std::uint32_t last = editor->getLastIdleTick();
    platform.setTicks(last + 30);
    editor->idlePump();
    EXPECT_EQ(platform.getSleepCount(), 1);
    EXPECT_EQ(platform.getSleptMs(), 10u);
    EXPECT_EQ(hostIdles(), 0);
    EXPECT_EQ(v->draws, 0);  // no paint taken
    EXPECT_EQ(window->pendingEventCount(), 2);
    EXPECT_EQ(editor->getLastIdleTick(), last);
}

TEST_F(EditorBaseTest, PumpFortyFiveMillisecondsAfterSleepsPaintsAndAsksTheHost)
{
    ProbeView* v = twoPendingPaints();
    const std::uint32_t last = editor->getLastIdleTick();
    platform.setTicks(last + 45);
    editor->idlePump();
    EXPECT_EQ(platform.getSleptMs(), 10u);
    EXPECT_EQ(v->draws, 1);  // one paint dispatched, the other still waiting
    EXPECT_EQ(window->pendingEventCount(), 1);
    EXPECT_EQ(hostIdles(), 1);
    EXPECT_EQ(editor->getLastIdleTick(), last + 55);  // 10 ms after the moment of the call
}

TEST_F(EditorBaseTest, PumpLongAfterAsksTheHostWithoutSleeping)
{
    const std::uint32_t last = editor->getLastIdleTick();
    platform.setTicks(last + 100);
    editor->idlePump();
    EXPECT_EQ(platform.getSleepCount(), 0);
    EXPECT_EQ(hostIdles(), 1);
    EXPECT_EQ(editor->getLastIdleTick(), last + 100);
}

TEST_F(EditorBaseTest, PumpComparesUnsignedAcrossTheWrap)
{
    // The last request just before the counter wraps; the call 30 ms later, past the wrap.
    platform.setTicks(0xFFFFFFF0u);
    editor->idlePump();  // far from the construction tick: asks the host, sets the last tick
    ASSERT_EQ(hostIdles(), 1);
    platform.setTicks(0xFFFFFFF0u + 30u);
    editor->idlePump();
    // The sums wrap as the counter does: still 30 ms, so only a sleep.
    EXPECT_EQ(hostIdles(), 1);
    EXPECT_EQ(platform.getSleptMs(), 10u);
}

TEST_F(EditorBaseTest, HostAnsweringIdleWithIdleDoesNotReenter)
{
    static TestEditor* current = nullptr;
    static int updatesSeenInside = -1;
    static int nestedDraws = -1;
    current = editor;
    auto* v = new ProbeView(UiRect(0, 0, 10, 10), nullptr, "v");
    frame->addView(v);
    paint();
    idle();  // the frame's own first full draw
    static ProbeView* probe = nullptr;
    probe = v;
    onHostIdle = [](AEffect* e) {
        // As Ardour does: the idle request answered by the editor's idle, on this thread.
        current->postUpdate();
        probe->setDirty(true);
        const int before = probe->draws;
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
        updatesSeenInside = current->updates;
        nestedDraws = probe->draws - before;
    };
    const int updatesBefore = editor->updates;
    platform.setTicks(editor->getLastIdleTick() + 200);
    editor->idlePump();
    EXPECT_EQ(hostIdles(), 1);
    EXPECT_EQ(updatesSeenInside, updatesBefore);  // nested idle did nothing
    EXPECT_EQ(nestedDraws, 0);
    idle();  // afterwards the update and the redraw happen
    EXPECT_EQ(editor->updates, updatesBefore + 1);
    EXPECT_EQ(probe->isDirty(), false);
}

TEST_F(EditorBaseTest, KnobModeIsOneValueForAllEditors)
{
    auto* other = new RecordingEffect;
    auto* otherEditor = new TestEditor(other);
    AEffect* otherRecord = other->getAeffect();
    EXPECT_EQ(otherRecord->dispatcher(otherRecord, effSetEditKnobMode, 0, kKnobModeLinear, nullptr, 0.0f), 1);
    EXPECT_EQ(UiEditorBase::getKnobMode(), kKnobModeLinear);
    EXPECT_EQ(editor->getKnobMode(), kKnobModeLinear);
    (void)otherEditor;
    otherRecord->dispatcher(otherRecord, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(UiEditorBase::getKnobMode(), kKnobModeLinear);
}

TEST_F(EditorBaseTest, TwoEditorsOpenAndCloseTheirOwnWindows)
{
    auto* other = new RecordingEffect;
    new TestEditor(other);
    AEffect* otherRecord = other->getAeffect();
    int otherParent = 0;
    otherRecord->dispatcher(otherRecord, effEditOpen, 0, 0, &otherParent, 0.0f);
    EXPECT_EQ(platform.windowCount(), 2);
    otherRecord->dispatcher(otherRecord, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(platform.windowCount(), 1);
    otherRecord->dispatcher(otherRecord, effClose, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(platform.windowCount(), 0);
}

TEST(EditorBaseClose, EffectClosedWithTheEditorOpenLeavesNoWindow)
{
    HeadlessPlatform platform;
    UiPlatform::install(&platform);
    auto* effect = new RecordingEffect;
    new TestEditor(effect);
    AEffect* record = effect->getAeffect();
    int parent = 0;
    record->dispatcher(record, effEditOpen, 0, 0, &parent, 0.0f);
    ASSERT_EQ(platform.windowCount(), 1);
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);  // no effEditClose first
    EXPECT_EQ(platform.windowCount(), 0);
    UiPlatform::install(nullptr);
}

} // namespace
