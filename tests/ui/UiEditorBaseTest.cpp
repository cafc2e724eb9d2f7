// The editor base: its rectangle before open, the update flag and idle, the knob mode shared by
// all editors, and the frames and windows of several editors.

#include "tests/ui/UiTestEditor.h"

#include <gtest/gtest.h>

using namespace tessivane;

using namespace uitest;

namespace {

using EditorBaseTest = EditorFixture;

TEST(EditorBaseRect, AnsweredBeforeOpen)
{
    HeadlessPlatform platform;
    UiPlatform::install(&platform);
    auto* editor = new TestEditor;
    EXPECT_EQ(editor->getRect(), UiRect(0, 0, TestEditor::kWidth, TestEditor::kHeight));
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(platform.windowCount(), 0);  // nothing touched the platform's windows
    delete editor;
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

TEST_F(EditorBaseTest, KnobModeIsOneValueForAllEditors)
{
    TestEditor other;
    UiEditorBase::setKnobMode(kUiKnobModeLinear);
    EXPECT_EQ(UiEditorBase::getKnobMode(), kUiKnobModeLinear);
    EXPECT_EQ(editor->getKnobMode(), kUiKnobModeLinear);
    EXPECT_EQ(other.getKnobMode(), kUiKnobModeLinear);
}

TEST_F(EditorBaseTest, TwoEditorsOpenAndCloseTheirOwnWindows)
{
    auto* other = new TestEditor;
    int otherParent = 0;
    other->open(&otherParent);
    EXPECT_EQ(platform.windowCount(), 2);
    other->close();
    EXPECT_EQ(platform.windowCount(), 1);
    delete other;
    editor->close();
    EXPECT_EQ(platform.windowCount(), 0);
}

// An editor that leaves its frame to the base when it goes.
class BareEditor : public UiEditorBase {
public:
    bool open(void* window) override
    {
        UiEditorBase::open(window);
        frame = new UiFrame(UiRect(0, 0, 30, 20), window, this);
        return true;
    }
};

TEST(EditorBaseClose, EditorDeletedWithItsFrameOpenLeavesNoWindow)
{
    HeadlessPlatform platform;
    UiPlatform::install(&platform);
    auto* editor = new BareEditor;
    int parent = 0;
    editor->open(&parent);
    ASSERT_EQ(platform.windowCount(), 1);
    delete editor;  // no close first
    EXPECT_EQ(platform.windowCount(), 0);
    UiPlatform::install(nullptr);
}

} // namespace
