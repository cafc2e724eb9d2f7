// The editor of the plug-in opened headless on the effect as the entry makes it: its layout and
// values, both directions of the parameter synchronisation, and the host's odd requests.

#include "tests/editor/EditorTestSupport.h"

#include "editor/DampingView.h"
#include "editor/DecayResponseView.h"
#include "editor/EqCurveView.h"
#include "core/ParameterModel.h"
#include "plugin/Vst2ParameterTexts.h"
#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"
#include "ui/UiFilmStripKnob.h"
#include "ui/UiFrame.h"
#include "ui/UiImageIndicator.h"
#include "ui/UiModifier.h"
#include "ui/UiPopupImage.h"
#include "ui/UiPositionSwitch.h"
#include "ui/UiValueDisplay.h"
#include "vst2/EditorSnapshot.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <typeinfo>

using namespace tessivane;

namespace editortest {
namespace {

using tessivane::readingOf;

// Picks which checks expectLayout makes for a child: the class it must have, the value it must
// show and the bitmap behind it. The table kChildren gives every child one of these, and the tests
// then reach children by their index in that table. Displays are 0 to 13, knobs 14 to 27, the
// switches 28 and 29, the lamps 30 and 31, the three graphs 32 to 34 and the about picture 35, so
// a change in the order the editor adds its views means changing the table and the indices used
// here together.
enum class Kind { Display, Knob, Switch, Lamp, EqCurve, Damping, DecayResponse, About };

// One child of the frame, in the order the editor adds them.
struct Child {
    Kind kind;
    // Compared only when the child turns out to be a UiControl. Displays carry 0, while a knob's
    // tag equals its parameter and the switches, lamps and about picture use 16 to 20, past the
    // last parameter.
    int tag;
    // Left, top, right, bottom in panel pixels: a knob at {39, 121, 78, 160} is 39 wide and 39
    // high, the same as the frame height expected of its film strip.
    UiRect rect;
    int parameter;  // whose value it shows; -1: none
};

// The panel's 36 children.
const Child kChildren[] = {
    {Kind::Display, 0, {34, 110, 84, 121}, 4},    {Kind::Display, 0, {34, 189, 84, 200}, 5},
    {Kind::Display, 0, {104, 110, 154, 121}, 3},  {Kind::Display, 0, {104, 189, 154, 200}, 2},
    {Kind::Display, 0, {180, 189, 230, 200}, 12}, {Kind::Display, 0, {250, 189, 300, 200}, 13},
    {Kind::Display, 0, {180, 110, 230, 121}, 14}, {Kind::Display, 0, {250, 110, 300, 121}, 15},
    {Kind::Display, 0, {335, 189, 385, 200}, 8},  {Kind::Display, 0, {400, 189, 450, 200}, 6},
    {Kind::Display, 0, {335, 110, 385, 121}, 9},  {Kind::Display, 0, {400, 110, 450, 121}, 7},
    {Kind::Display, 0, {551, 110, 601, 121}, 1},  {Kind::Display, 0, {551, 189, 601, 200}, 0},
    {Kind::Knob, 4, {39, 121, 78, 160}, 4},       {Kind::Knob, 5, {39, 200, 78, 239}, 5},
    {Kind::Knob, 3, {109, 121, 148, 160}, 3},     {Kind::Knob, 2, {109, 200, 148, 239}, 2},
    {Kind::Knob, 12, {185, 200, 224, 239}, 12},   {Kind::Knob, 13, {255, 200, 294, 239}, 13},
    {Kind::Knob, 14, {185, 121, 224, 160}, 14},   {Kind::Knob, 15, {255, 121, 294, 160}, 15},
    {Kind::Knob, 8, {340, 200, 379, 239}, 8},     {Kind::Knob, 6, {405, 200, 444, 239}, 6},
    {Kind::Knob, 9, {340, 121, 379, 160}, 9},     {Kind::Knob, 7, {405, 121, 444, 160}, 7},
    {Kind::Knob, 1, {556, 121, 595, 160}, 1},     {Kind::Knob, 0, {556, 200, 595, 239}, 0},
    {Kind::Switch, 16, {492, 114, 520, 169}, 11}, {Kind::Switch, 17, {492, 189, 520, 250}, 10},
    {Kind::Lamp, 18, {461, 127, 487, 153}, 11},   {Kind::Lamp, 19, {461, 206, 487, 232}, 10},
    {Kind::EqCurve, -1, {244, 21, 402, 75}, -1},  {Kind::Damping, -1, {441, 21, 599, 75}, -1},
    {Kind::DecayResponse, -1, {40, 21, 198, 75}, -1},
    {Kind::About, 20, {25, 260, 130, 289}, -1},
};
// The film strip of each knob, in knob order.
const int kStrips[] = {505, 512, 506, 513, 514, 515, 507, 508, 516, 517, 509, 510, 511, 518};

// Helpers that find a child by parameter or by table index. They all go through frame(), so apart
// from expectedText they need an open editor.
class ReverbEditorTest : public EditorHost {
protected:
    UiView* child(int i) const { return frame()->getView(i); }
    // Gives null, not a failure, when the child is of another class. Loops over all 36 children
    // rely on this to pass over views that are not controls.
    template <class T>
    T* childAs(int i) const { return dynamic_cast<T*>(child(i)); }
    // Searches only the knob rows of the table, 14 to 27. Parameters 10 and 11 have a switch and a
    // lamp instead of a knob, so they give null and a caller looping over all sixteen must check
    // for it.
    UiControl* knobOf(int parameter) const
    {
        for (int i = 14; i < 28; ++i)
            if (kChildren[i].parameter == parameter)
                return childAs<UiControl>(i);
        return nullptr;
    }
    // Same search over rows 0 to 13. It gives null for parameters 10 and 11, which have no
    // readout.
    UiValueDisplay* displayOf(int parameter) const
    {
        for (int i = 0; i < 14; ++i)
            if (kChildren[i].parameter == parameter)
                return childAs<UiValueDisplay>(i);
        return nullptr;
    }
    EqCurveView* eq() const { return childAs<EqCurveView>(32); }
    DampingView* damping() const { return childAs<DampingView>(33); }
    DecayResponseView* response() const { return childAs<DecayResponseView>(34); }
    // The text the readout itself produces. The display is used without a null check, so the
    // parameter must be one that has a readout.
    std::string displayText(int parameter) const
    {
        char text[UiValueDisplay::kTextBytes];
        displayOf(parameter)->valueText(text);
        return text;
    }
    // The reference for displayText: the same buffer size, but filled by the parameter formatter
    // directly from a value, so the two agree only if the display formats with the same unit and
    // rounding.
    static std::string expectedText(int parameter, float value)
    {
        char text[UiValueDisplay::kTextBytes] = {};
        tessivane::formatWithUnit(parameter, value, text, sizeof text);
        return text;
    }

    // The whole layout and every value shown, against the effect's values.
    void expectLayout(const std::string& when)
    {
        // The ASSERT checks below leave only this function when they fail; the calling test goes
        // on. The trace names the step in each failure message, since one test may call this
        // several times.
        SCOPED_TRACE(when);
        ASSERT_NE(frame(), nullptr);
        EXPECT_EQ(frame()->getSize(), UiRect(0, 0, 633, 291));
        EXPECT_EQ(frame()->getBackground(), editor->getBackground());
        ASSERT_EQ(frame()->getViewCount(), 36);
        for (int i = 0; i < 36; ++i) {
            const Child& c = kChildren[i];
            SCOPED_TRACE("child " + std::to_string(i));
            UiView* view = child(i);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->getSize(), c.rect);
            // Read from the effect at each call, so the expected values follow whatever program or
            // parameter change came before. Children without a parameter get 0, which their cases
            // do not use.
            const float v = c.parameter >= 0 ? getParameter(c.parameter) : 0.0f;
            // Null for a child that is not a UiControl. The cases that use it first assert a class
            // that is one, and the tag check after the switch tests for null.
            auto* control = dynamic_cast<UiControl*>(view);
            switch (c.kind) {
            case Kind::Display:
                ASSERT_NE(dynamic_cast<UiValueDisplay*>(view), nullptr);
                EXPECT_EQ(control->getValue(), v);
                EXPECT_EQ(displayText(c.parameter), expectedText(c.parameter, v));
                break;
            case Kind::Knob: {
                auto* knob = dynamic_cast<UiFilmStripKnob*>(view);
                ASSERT_NE(knob, nullptr);
                EXPECT_EQ(knob->getValue(), v);
                EXPECT_EQ(knob->getFrameCount(), 51);
                EXPECT_EQ(knob->getFrameHeight(), 39);
                // The strips are listed from the first knob on, so child 14 takes entry 0 (505)
                // and child 27 takes entry 13 (518). Reordering the knobs means reordering kStrips
                // as well.
                EXPECT_EQ(knob->getBackground(), editor->getControlBitmap(kStrips[i - 14]));
                EXPECT_EQ(knob->getListener(), editor);
                break;
            }
            case Kind::Switch:
                ASSERT_NE(dynamic_cast<UiPositionSwitch*>(view), nullptr);
                // A switch runs opposite to its parameter: band on (1) is lever position 0 and
                // band off (0) is position 1. A stored 0.25 shows as 0.75. The lamp for the same
                // parameter shows the value unturned.
                EXPECT_EQ(control->getValue(), 1.0f - v);
                EXPECT_EQ(control->getBackground(), editor->getControlBitmap(c.tag == 16 ? 503 : 504));
                break;
            case Kind::Lamp:
                ASSERT_NE(dynamic_cast<UiImageIndicator*>(view), nullptr);
                EXPECT_EQ(control->getValue(), v);
                EXPECT_EQ(control->getBackground(), editor->getControlBitmap(c.tag == 18 ? 501 : 502));
                break;
            case Kind::EqCurve:
                ASSERT_NE(eq(), nullptr);
                // The graphs hold converted readings, not the 0..1 parameter values, so the
                // expectation goes through the same readingOf conversion. The comparison is exact
                // because both sides should come from the same computation.
                EXPECT_EQ(eq()->getLowFreq(), readingOf(12, getParameter(12)));
                EXPECT_EQ(eq()->getLowGain(), readingOf(13, getParameter(13)));
                EXPECT_EQ(eq()->getHighFreq(), readingOf(14, getParameter(14)));
                EXPECT_EQ(eq()->getHighGain(), readingOf(15, getParameter(15)));
                break;
            case Kind::Damping:
                ASSERT_NE(damping(), nullptr);
                EXPECT_EQ(damping()->lowCrossover, readingOf(8, getParameter(8)));
                EXPECT_EQ(damping()->highCrossover, readingOf(9, getParameter(9)));
                EXPECT_EQ(damping()->lowDecay, readingOf(6, getParameter(6)));
                EXPECT_EQ(damping()->highDecay, readingOf(7, getParameter(7)));
                // Strictly greater, so a band stored at exactly 0.5 counts as off.
                EXPECT_EQ(damping()->lowBandOn, getParameter(10) > 0.5f);
                EXPECT_EQ(damping()->highBandOn, getParameter(11) > 0.5f);
                break;
            case Kind::DecayResponse:
                ASSERT_NE(response(), nullptr);
                EXPECT_EQ(response()->predelay, readingOf(4, getParameter(4)));
                EXPECT_EQ(response()->decayTime, readingOf(5, getParameter(5)));
                // Density, quality and mix are held as the plain 0..1 values; only predelay and
                // decay time are converted.
                EXPECT_EQ(response()->density, getParameter(3));
                EXPECT_EQ(response()->quality, getParameter(2));
                EXPECT_EQ(response()->mix, getParameter(1));
                break;
            case Kind::About:
                ASSERT_NE(dynamic_cast<UiPopupImage*>(view), nullptr);
                EXPECT_EQ(control->getValue(), 0.0f);
                EXPECT_EQ(control->getBackground(), editor->getControlBitmap(519));
                break;
            }
            if (control) {
                EXPECT_EQ(control->tag, c.kind == Kind::Display ? 0 : c.tag);
            }
        }
    }
};

TEST_F(ReverbEditorTest, RectangleIsThePanelsBeforeAnyOpen)
{
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 291);
    EXPECT_EQ(rect->right, 633);
    // Compared as a whole, so an additional flag fails the test just as a missing one does.
    EXPECT_EQ(aeffect->flags, effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing);
    EXPECT_FALSE(editor->isOpen());
    // The panel, 500, is left out on purpose: it is loaded from construction on, while 501 to 519
    // exist only while the editor is open.
    for (int id = 501; id <= 519; ++id)
        EXPECT_EQ(editor->getControlBitmap(id), nullptr) << id;
}

TEST_F(ReverbEditorTest, OpenShowsTheEffectsValuesAtEveryProgramAndAgainAfterClose)
{
    open();
    expectLayout("program 0");
    for (int id = 500; id <= 519; ++id) {
        UiBitmap* bitmap = id == 500 ? editor->getBackground() : editor->getControlBitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        EXPECT_TRUE(bitmap->isLoaded()) << id;
    }
    UiBitmap* const panel = editor->getBackground();
    dispatch(effEditClose);
    EXPECT_FALSE(editor->isOpen());
    for (int id = 501; id <= 519; ++id)
        EXPECT_EQ(editor->getControlBitmap(id), nullptr) << id;

    // Another program, with both band switches moved from their stored positions.
    dispatch(effSetProgram, 0, 11);
    // One band clearly on and the other at a value that is neither end. With 0.25 the High Band
    // switch must show 0.75, its lamp 0.25, and the graph must still treat the band as off.
    setParameter(10, 1.0f);
    setParameter(11, 0.25f);
    open();
    expectLayout("Cathedral, Low Band on");
    EXPECT_EQ(editor->getBackground(), panel) << "the panel stays loaded from construction on";
    EXPECT_EQ(childAs<UiControl>(29)->getValue(), 0.0f) << "Low Band on: lever up";
    EXPECT_TRUE(damping()->lowBandOn);
    EXPECT_FALSE(damping()->highBandOn);
    dispatch(effEditClose);
    open();
    expectLayout("reopened");
}

TEST_F(ReverbEditorTest, ParameterChangesWhileClosedAreSeenAtTheNextOpenAndPostNothing)
{
    setParameter(5, 0.9f);
    idle();
    open();
    EXPECT_EQ(knobOf(5)->getValue(), 0.9f);
    dispatch(effEditClose);
    setParameter(5, 0.2f);
    idle();
    // The editor's own part posts nothing while closed (the effect's part always does).
    editor->setParameter(5, 0.2f);
    // Checked right after a direct call to the editor, with no idle between, so an update posted
    // while closed could not have been cleared unseen.
    EXPECT_FALSE(editor->hasPendingUpdate());
    open();
    EXPECT_EQ(knobOf(5)->getValue(), 0.2f);
}

TEST_F(ReverbEditorTest, EveryParameterReachesItsControlsAndGraph)
{
    open();
    // Values that differ from program 0's everywhere.
    for (int index = 0; index < 16; ++index) {
        // Rises from 0.05 at index 0 to 0.875 at index 15, so each knob has its own value and a
        // mix-up between two parameters shows. The two band switches get 1 instead.
        const float v = index == 10 || index == 11 ? 1.0f : 0.05f + 0.055f * static_cast<float>(index);
        // Clears what the previous index posted. Without it the check after setParameter would
        // pass on an old update.
        idle();
        ASSERT_FALSE(editor->hasPendingUpdate());
        setParameter(index, v);
        EXPECT_TRUE(editor->hasPendingUpdate()) << index;
    }
    // Runs before the last idle, so it also demands that the controls take their values within the
    // setParameter call and not at the next idle.
    expectLayout("after setting all sixteen");
    idle();
    EXPECT_FALSE(editor->hasPendingUpdate());
}

TEST_F(ReverbEditorTest, OtherIndicesPostAnUpdateAndChangeNothing)
{
    open();
    idle();
    std::vector<float> before;
    for (int i = 0; i < 36; ++i)
        if (auto* control = childAs<UiControl>(i))
            before.push_back(control->getValue());
    // 16 and 20 are also tags of children, the High Band switch and the about picture, so this
    // catches an index being matched against tags. The others lie further past the last parameter,
    // 15, or below zero.
    for (VstInt32 index : {16, 20, 31, 32, -1, 1000}) {
        editor->setParameter(index, 0.7f);
        EXPECT_TRUE(editor->hasPendingUpdate()) << index;
        idle();
    }
    std::vector<float> after;
    for (int i = 0; i < 36; ++i)
        if (auto* control = childAs<UiControl>(i))
            after.push_back(control->getValue());
    EXPECT_EQ(after, before);
}

TEST_F(ReverbEditorTest, ControlsShowTheEffectsStoredValueNotTheOneNamedInTheCall)
{
    open();
    setParameter(5, 0.3f);
    // Goes to the editor alone, past the effect, which still holds 0.3. The editor must read the
    // value back from the effect and treat the call only as word that parameter 5 changed.
    editor->setParameter(5, 0.9f);
    EXPECT_EQ(knobOf(5)->getValue(), 0.3f);
    EXPECT_EQ(displayOf(5)->getValue(), 0.3f);
    EXPECT_EQ(response()->decayTime, readingOf(5, 0.3f));
}

TEST_F(ReverbEditorTest, BandAtExactlyHalfIsOffWithSwitchAndLampAtHalf)
{
    open();
    // Turns the band on first, so that off at 0.5 is a change the graph has to make and not the
    // state it opened in.
    setParameter(10, 1.0f);
    ASSERT_TRUE(damping()->lowBandOn);
    setParameter(10, 0.5f);
    EXPECT_FALSE(damping()->lowBandOn);
    EXPECT_EQ(childAs<UiControl>(29)->getValue(), 0.5f) << "switch";
    EXPECT_EQ(childAs<UiControl>(31)->getValue(), 0.5f) << "lamp";
}

TEST_F(ReverbEditorTest, GraphsAreMarkedDirtyByTheirOwnRules)
{
    open();
    paint();
    // The equaliser only for a new value; the other two for every store.
    eq()->setDirty(false);
    // Stores the value already held. The flag was cleared just before, so it could only be set by
    // this store.
    setParameter(13, getParameter(13));
    EXPECT_FALSE(eq()->isDirty());
    setParameter(13, 0.9f);
    EXPECT_TRUE(eq()->isDirty());
    damping()->setDirty(false);
    setParameter(6, getParameter(6));
    EXPECT_TRUE(damping()->isDirty());
    response()->setDirty(false);
    setParameter(2, getParameter(2));
    EXPECT_TRUE(response()->isDirty());
    // Decay Low with the Low Band off: redrawn, and the picture is what it was.
    ASSERT_FALSE(damping()->lowBandOn);
    // Lets pending redraws finish, so the pixels read next are of a settled picture and not of one
    // about to change.
    idle();
    std::vector<std::uint32_t> before;
    // The bounds are the damping graph's rectangle from the table, {441, 21, 599, 75}, with right
    // and bottom excluded. Moving the graph means changing both loops.
    for (int y = 21; y < 75; ++y)
        for (int x = 441; x < 599; ++x)
            before.push_back(window->pixel(x, y));
    setParameter(6, 0.95f);
    EXPECT_TRUE(damping()->isDirty());
    idle();
    EXPECT_FALSE(damping()->isDirty());
    std::vector<std::uint32_t> after;
    for (int y = 21; y < 75; ++y)
        for (int x = 441; x < 599; ++x)
            after.push_back(window->pixel(x, y));
    EXPECT_EQ(after, before);
}

TEST_F(ReverbEditorTest, KnobDragAutomatesItsParameterAndUpdatesReadoutAndGraph)
{
    // The mode is shared by the whole process, so an earlier test may have left another one. The
    // expected change per pixel below holds for linear mode.
    UiEditorBase::setKnobMode(kUiKnobModeLinear);
    open();
    const float before = getParameter(4);
    const std::string textBefore = displayText(4);
    const float predelayBefore = response()->predelay;
    // Predelay knob: 50 pixels up in steps, a quarter of the range.
    std::vector<UiPoint> path;
    // Ten moves, from y 135 to y 90. The press at (58, 140) is in the middle of the Predelay knob,
    // {39, 121, 78, 160}.
    for (int dy = 5; dy <= 50; dy += 5)
        path.push_back(UiPoint(58, 140 - dy));
    press(UiPoint(58, 140), path);

    const float after = getParameter(4);
    // 50 pixels for 0.25 means 200 pixels for the whole range. Program 0 must store a predelay of
    // at most 0.75, or the drag would stop at 1 and the sum would not hold. The tolerance allows
    // for rounding over the ten steps.
    EXPECT_NEAR(after, before + 0.25f, 1e-5f);
    EXPECT_EQ(knobOf(4)->getValue(), after);
    EXPECT_NE(displayText(4), textBefore);
    EXPECT_EQ(displayText(4), expectedText(4, after));
    EXPECT_EQ(response()->predelay, readingOf(4, after));
    EXPECT_GT(response()->predelay, predelayBefore);

    const auto calls = HostLog::get().calls();
    // Begin, at least one automate and end. This also guards the index arithmetic below, which
    // needs an entry before the last.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls.front().index, 4);
    EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
    EXPECT_EQ(calls.back().index, 4);
    int automates = 0;
    // Everything between the first and last call must be an automate for this parameter; a second
    // begin or end in the middle fails here.
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].opcode, audioMasterAutomate);
        EXPECT_EQ(calls[i].index, 4);
        ++automates;
    }
    EXPECT_GT(automates, 0);
    EXPECT_EQ(calls[calls.size() - 2].opt, after) << "the host is told the final value";
    // Nothing else moved.
    for (int index = 0; index < 16; ++index) {
        // Parameters 10 and 11 have no knob, so knobOf gives null and they are passed over.
        if (index != 4 && knobOf(index)) {
            EXPECT_EQ(knobOf(index)->getValue(), getParameter(index)) << index;
        }
    }
}

TEST_F(ReverbEditorTest, SwitchClicksSetTheirBandAndLightTheLamp)
{
    open();
    ASSERT_EQ(getParameter(11), 0.0f);
    // Upper half of the High Band switch: lever up, band on.
    press(UiPoint(505, 120), {});
    EXPECT_EQ(getParameter(11), 1.0f);
    EXPECT_EQ(getParameter(10), 0.0f) << "only the High Band";
    // Children 28 and 30 belong to the High Band, 29 and 31 to the Low Band. The lever reads 0
    // while the lamp reads 1 because the switch runs opposite to its parameter.
    EXPECT_EQ(childAs<UiControl>(28)->getValue(), 0.0f);
    EXPECT_EQ(childAs<UiControl>(30)->getValue(), 1.0f) << "High Band lamp lit";
    EXPECT_EQ(childAs<UiControl>(31)->getValue(), 0.0f) << "Low Band lamp dark";
    EXPECT_TRUE(damping()->highBandOn);
    const auto automates = HostLog::get().callsOf(audioMasterAutomate);
    ASSERT_EQ(automates.size(), 1u);
    EXPECT_EQ(automates[0].index, 11);
    EXPECT_EQ(automates[0].opt, 1.0f);
    // The gesture is bracketed under the band's index, one the host has.
    const auto calls = HostLog::get().calls();
    // Begin, one automate and end. The index in them is the parameter, 11, and not the switch's
    // tag, 16, which would name no parameter of this effect.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[0].index, 11);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(calls[2].index, 11);

    // Its lower half: band off again.
    press(UiPoint(505, 165), {});
    EXPECT_EQ(getParameter(11), 0.0f);
    EXPECT_EQ(childAs<UiControl>(30)->getValue(), 0.0f);
    EXPECT_FALSE(damping()->highBandOn);

    // The Low Band switch sets the Low Band.
    press(UiPoint(505, 192), {});
    // The Low Band switch starts at y 189 and has its middle at 219.5, so the click at 192 is in
    // the upper half, which is on.
    EXPECT_EQ(getParameter(10), 1.0f);
    EXPECT_EQ(getParameter(11), 0.0f);
    EXPECT_TRUE(damping()->lowBandOn);
}

TEST_F(ReverbEditorTest, LampsAndTheAboutHotSpotChangeNoParameter)
{
    open();
    std::vector<float> before;
    for (int i = 0; i < 16; ++i)
        before.push_back(getParameter(i));
    press(UiPoint(470, 140), {});  // High Band lamp
    press(UiPoint(470, 220), {});  // Low Band lamp
    press(UiPoint(60, 270), {});   // the maker's logo: shows the about picture
    EXPECT_NE(frame()->getModalView(), nullptr);
    // This point also lies in the hot spot, {25, 260, 130, 289}. The click must go to the picture
    // shown on top and only close it, without opening it again.
    press(UiPoint(100, 260), {});  // a click in the picture hides it
    EXPECT_EQ(frame()->getModalView(), nullptr);
    std::vector<float> after;
    for (int i = 0; i < 16; ++i)
        after.push_back(getParameter(i));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(HostLog::get().callsOf(audioMasterAutomate).empty());
}

TEST_F(ReverbEditorTest, HostProgramChangeMovesEveryControl)
{
    open();
    // Clears the updates left from opening, so the final check concerns the program change alone.
    idle();
    dispatch(effSetProgram, 0, 11);
    // Before any idle: all controls and graphs must already hold the new program's values when the
    // dispatcher returns.
    expectLayout("after the host chose Cathedral");
    idle();
    EXPECT_FALSE(editor->hasPendingUpdate());
}

TEST_F(ReverbEditorTest, OddHostRequestsLeaveEditorAndHostRunning)
{
    // Close and idle with nothing open.
    dispatch(effEditClose);
    idle();
    // Open without a window: a frame without a window.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    idle();
    // With a frame but no window, a parameter change still reaches the controls, and the idle
    // after it has nothing to draw into.
    setParameter(3, 0.4f);
    idle();
    dispatch(effEditClose);
    // Two opens in a row: one frame, one window.
    open();
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, &parentWindow), 1);
    EXPECT_EQ(platform.windowCount(), 1) << "the first frame and its window are gone";
    // The second open bypassed the open() helper, so the fixture's pointer still names the first
    // window, which is gone. It must be fetched again before paint() or any pixel is read.
    window = platform.windowOf(&parentWindow);
    ASSERT_NE(window, nullptr);
    paint();
    expectLayout("second open");
    // Values no parameter should hold.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Nothing is compared here; the point is that each value can be set and then served by an
    // idle. 1e-40f is below the smallest normal float, and as the last in the list it is what each
    // parameter is given before the paint.
    for (int index = 0; index < 16; ++index)
        for (float v : {nan, inf, -inf, 1e30f, -1e30f, -1.0f, 2.0f, 1e-40f}) {
            setParameter(index, v);
            idle();
        }
    paint();
    // The host destroys its window under the editor.
    window->postDestroy();
    // The idle comes between the loss of the window and the close, so the editor has to get
    // through both without its window.
    idle();
    dispatch(effEditClose);
    EXPECT_EQ(platform.windowCount(), 0);
    idle();
    // And a normal open still works.
    dispatch(effSetProgram, 0, 0);
    open();
    expectLayout("after all that");
}

TEST_F(ReverbEditorTest, SnapshotRequestDrawsWhatTheWindowShows)
{
    // Filled with a colour and not zero, so pixels the plug-in leaves undrawn differ from the
    // second buffer, which starts at zero. Both must equal the window, so an undrawn pixel cannot
    // match by chance in both.
    std::vector<std::uint32_t> closed(633 * 291, 0x123456);
    // The first field is the structure's own size, then width, height, the row length in pixels
    // and the destination. Rows are packed, so the row length equals the width, 633, and the
    // buffer needs 633 * 291 entries.
    EditorSnapshotImage request{static_cast<VstInt32>(sizeof(EditorSnapshotImage)), 633, 291, 633, closed.data()};
    ASSERT_EQ(dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &request), 1);
    EXPECT_FALSE(editor->isOpen()) << "closed again after drawing";

    open();
    std::vector<std::uint32_t> shown;
    for (int y = 0; y < 291; ++y)
        for (int x = 0; x < 633; ++x)
            shown.push_back(window->pixel(x, y));
    EXPECT_EQ(closed, shown);
    std::vector<std::uint32_t> opened(633 * 291, 0);
    // Same request with a fresh buffer. The first one keeps the picture drawn while closed, and
    // this one is drawn while the editor is open, which must stay open.
    request.pixels = opened.data();
    ASSERT_EQ(dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &request), 1);
    EXPECT_EQ(opened, shown);
    EXPECT_TRUE(editor->isOpen());

    // Requests that do not describe a picture are refused.
    EditorSnapshotImage bad = request;
    // Smaller than the structure itself, so the remaining fields cannot be relied on.
    bad.size = 4;
    EXPECT_EQ(dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &bad), 0);
    bad = request;
    // Shorter than the 633 pixel width, so rows would overlap.
    bad.stride = 10;
    EXPECT_EQ(dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &bad), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, nullptr), 0);
    // The request is well formed and only the value beside the index differs. Both must match
    // before the pointer is taken for a snapshot request.
    EXPECT_EQ(dispatch(effVendorSpecific, kEditorSnapshotIndex, 0, &request), 0);
}

} // namespace
} // namespace editortest
