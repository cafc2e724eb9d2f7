// The editor as a VST 2 host sees it, through the effect's dispatcher: the answers it has
// always given (keys not taken, the knob mode for every editor, no window left when the effect
// goes), the order of a drag's calls (the effect holds the value and the editor shows it before
// the host hears of it, and the host is never asked for idle), and hosts that close the editor
// from inside begin edit, automate or end edit, or between press and release: exactly one end
// edit and nothing touched after it (the sanitizer builds watch the memory).

#include "tests/editor/EditorTestSupport.h"

#include "ui/UiControl.h"
#include "ui/UiFrame.h"
#include "ui/UiModifier.h"

#include <string>

using namespace tessivane;

namespace editortest {
namespace {

constexpr VstInt32 kDecayTime = 5;
constexpr VstInt32 kHighBand = 11;

class Vst2EditorTest : public EditorHost {
protected:
    int count(VstInt32 opcode) { return static_cast<int>(HostLog::get().callsOf(opcode).size()); }
    UiControl* knobOfDecayTime() const
    {
        for (int i = 0; i < frame()->getViewCount(); ++i)
            if (auto* c = dynamic_cast<UiControl*>(frame()->getView(i));
                c && c->tag == kDecayTime && c->getSize() == UiRect(39, 200, 78, 239))
                return c;
        return nullptr;
    }
};

TEST_F(Vst2EditorTest, KeysAreNotTakenAndTheKnobModeReachesEveryEditor)
{
    open();
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0), 0);
    EXPECT_EQ(dispatch(effEditKeyUp, 'a', 0), 0);
    auto* other = new tessivane::EditedReverbEffect(&hostCallback);
    EXPECT_EQ(other->dispatcher(effSetEditKnobMode, 0, kKnobModeLinear, nullptr, 0.0f), 1);
    EXPECT_EQ(UiEditorBase::getKnobMode(), kUiKnobModeLinear);
    EXPECT_EQ(AEffEditor::getKnobMode(), kKnobModeLinear);
    other->dispatcher(effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(UiEditorBase::getKnobMode(), kUiKnobModeLinear) << "one value for the whole process";
    dispatch(effSetEditKnobMode, 0, kKnobModeCircular);
    EXPECT_EQ(UiEditorBase::getKnobMode(), kUiKnobModeCircular);
}

TEST(Vst2Editor, EffectClosedWithTheEditorOpenLeavesNoWindow)
{
    HeadlessPlatform platform;
    UiPlatform::install(&platform);
    auto* effect = new tessivane::EditedReverbEffect(&hostCallback);
    int parent = 0;
    ASSERT_EQ(effect->dispatcher(effEditOpen, 0, 0, &parent, 0.0f), 1);
    ASSERT_EQ(platform.windowCount(), 1);
    effect->dispatcher(effClose, 0, 0, nullptr, 0.0f);  // no effEditClose first
    EXPECT_EQ(platform.windowCount(), 0);
    UiPlatform::install(nullptr);
}

TEST_F(Vst2EditorTest, TheHostHearsOfEachValueAfterTheEffectHoldsItAndTheEditorShowsIt)
{
    UiEditorBase::setKnobMode(kUiKnobModeLinear);
    open();
    idle();
    idle();  // every control drawn: only changes are told
    int automates = 0;
    onHostCall = [&](AEffect*, const HostCall& call) {
        if (call.opcode != audioMasterAutomate)
            return;
        ++automates;
        EXPECT_EQ(getParameter(call.index), call.opt) << "the effect first";
        EXPECT_EQ(knobOfDecayTime()->getValue(), call.opt) << "then the editor";
    };
    press(UiPoint(58, 219), {UiPoint(58, 209), UiPoint(58, 199), UiPoint(58, 189)});
    for (int i = 0; i < 5; ++i)
        idle();
    EXPECT_EQ(automates, 3);
    EXPECT_EQ(count(audioMasterBeginEdit), 1);
    EXPECT_EQ(count(audioMasterEndEdit), 1);
    EXPECT_EQ(count(audioMasterIdle), 0) << "a drag asks the host for nothing";
}

TEST_F(Vst2EditorTest, HostClosingTheEditorInsideAnEditCallGetsOneEndEdit)
{
    UiEditorBase::setKnobMode(kUiKnobModeLinear);
    for (VstInt32 closeOn : {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}) {
        SCOPED_TRACE(closeOn);
        open();
        HostLog::get().clear();
        bool closed = false;
        onHostCall = [&](AEffect* e, const HostCall& call) {
            if (call.opcode == closeOn && !closed) {
                closed = true;
                e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
            }
        };
        press(UiPoint(58, 219), {UiPoint(58, 209), UiPoint(58, 199)});
        idle();
        onHostCall = nullptr;
        EXPECT_TRUE(closed);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(platform.windowCount(), 0);
        EXPECT_EQ(count(audioMasterBeginEdit), 1);
        EXPECT_EQ(count(audioMasterEndEdit), 1);
        const auto calls = HostLog::get().calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().opcode, audioMasterEndEdit) << "nothing after the end edit";
        EXPECT_EQ(calls.back().index, kDecayTime);
    }

    // A switch's click, closed in answer to its automation: the band's one end edit.
    open();
    HostLog::get().clear();
    onHostCall = [&](AEffect* e, const HostCall& call) {
        if (call.opcode == audioMasterAutomate)
            e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    };
    press(UiPoint(505, 120), {});
    onHostCall = nullptr;
    EXPECT_EQ(count(audioMasterEndEdit), 1);
    EXPECT_EQ(HostLog::get().calls().back().index, kHighBand);
    EXPECT_EQ(getParameter(kHighBand), 1.0f);
}

TEST_F(Vst2EditorTest, HostClosingTheEditorBetweenPressAndReleaseGetsOneEndEdit)
{
    open();
    window->postButtonDown(1, UiPoint(58, 219), kLeftButton);
    window->postMotion(UiPoint(58, 200), kLeftButton);
    idle();
    ASSERT_NE(frame()->getTrackedControl(), nullptr);
    dispatch(effEditClose);
    EXPECT_EQ(count(audioMasterBeginEdit), 1);
    EXPECT_EQ(count(audioMasterEndEdit), 1);
    // The release that would have come has nowhere to go; the next open starts afresh.
    idle();
    open();
    press(UiPoint(505, 120), {});
    EXPECT_EQ(count(audioMasterBeginEdit), 2);
    EXPECT_EQ(count(audioMasterEndEdit), 2);
}

} // namespace
} // namespace editortest
