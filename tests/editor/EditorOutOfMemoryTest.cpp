// The editor when memory runs out: the effect is announced without an editor and the module
// refuses every later effect; an open that cannot build its panel fails cleanly and the next
// one works.

#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/FailingAllocator.h"

#include "ui/UiBitmap.h"
#include "ui/UiFrame.h"
#include "vst2/PluginModule.h"

using namespace tessivane;

namespace editortest {
namespace {

TEST_F(EditorHost, OpenThatCannotBuildItsPanelFailsAndTheNextOneWorks)
{
    failAllocationsOf(sizeof(UiFrame));
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parentWindow), 0);
    stopFailing();
    EXPECT_GT(failedAllocations(), 0);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(platform.windowCount(), 0);
    idle();
    open();
    EXPECT_EQ(frame()->getViewCount(), 36);
}

// Last: the flag it raises is never cleared.
TEST(EditorOutOfMemory, EffectWithoutItsEditorRaisesTheModulesFlag)
{
    ASSERT_FALSE(PluginModule::outOfMemory());
    for (std::size_t size : {sizeof(ReverbEditor), sizeof(UiBitmap), sizeof(tessivane::Vst2EditorAdapter)}) {
        failAllocationsOf(size);
        auto* effect = new tessivane::EditedReverbEffect(&hostCallback);
        stopFailing();
        EXPECT_EQ(effect->getEditor(), nullptr) << size;
        EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0) << size;
        EXPECT_TRUE(PluginModule::outOfMemory()) << size;
        // The effect without an editor still works until the entry deletes it.
        effect->getAeffect()->setParameter(effect->getAeffect(), 3, 0.5f);
        delete effect;
    }
}

} // namespace
} // namespace editortest
