// The switch, the indicator, the pop-up picture and the value display on the headless
// platform: their images for values, presses and drags, the modal picture's two states, and
// the display's texts and styles.

#include "tests/ui/UiTestEditor.h"

#include "ui/UiBitmap.h"
#include "ui/UiImageIndicator.h"
#include "ui/UiPopupImage.h"
#include "ui/UiPositionSwitch.h"
#include "ui/UiValueDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tessivane;

using namespace uitest;

namespace {

// Places controls in an editor frame on the headless platform, feeds them values and mouse input,
// and checks window pixels, recorded host calls and the editor's list of changes. The fixture
// gives the frame a flat background, so an untouched pixel is recognisable by its colour. A test
// usually adds a control, lets settle() paint it and empty both records, and then acts, so that
// what is recorded afterwards comes from that action alone.
constexpr std::uint32_t kPanel = 0x203040;

class ControlsTest : public EditorFixture {
protected:
    // The base set-up has to run first, because the frame used here comes from it.
    void SetUp() override
    {
        EditorFixture::SetUp();
        std::vector<std::uint32_t> pixels(TestEditor::kWidth * TestEditor::kHeight, kPanel);
        UiBitmap* panel = new UiBitmap(TestEditor::kWidth, TestEditor::kHeight, pixels.data());
        frame->setBackground(panel);
        // Gives up the test's own reference; the frame goes on drawing the bitmap, so it must hold
        // one itself. The strips and pictures below are released in the same way.
        panel->release();
    }
    template <typename Control>
    Control* add(Control* control)
    {
        // The frame gets the control and the test keeps only a typed pointer to it. No test
        // deletes a control; some take it out with removeView, after which the pointer is not used
        // again.
        frame->addView(control);
        return control;
    }
    // Paint and the first idle updates: everything drawn and clean.
    void settle()
    {
        paint();
        idle();
        idle();
        // Cleared last, so that nothing recorded while painting or idling is counted by the test.
        hostCalls().clear();
        editor->changes.clear();
    }
    // The empty list means no moves between press and release. Passing modifiers replaces the
    // default, so callers have to include kLeftButton themselves.
    void click(UiPoint p, int modifiers = kLeftButton) { press(p, modifiers, {}); }
};

TEST_F(ControlsTest, SwitchShowsItsImageForTwoAndThreePositions)
{
    struct Case {
        int positions;
        float value;
        int image;
    };
    // The image is value * (positions - 1) rounded down and held at the last one: with three
    // positions 0.49 gives 0.98, so image 0, and 0.5 gives image 1.
    const Case cases[] = {
        {2, 0.0f, 0}, {2, 0.5f, 0}, {2, 0.99f, 0}, {2, 1.0f, 1}, {2, 1.7f, 1},
        {3, 0.0f, 0}, {3, 0.49f, 0}, {3, 0.5f, 1}, {3, 0.99f, 1}, {3, 1.0f, 2},
    };
    for (const Case& c : cases) {
        UiBitmap* strip = makeStripBitmap(20, 30, c.positions);
        auto* s = add(new UiPositionSwitch(UiRect(20, 20, 40, 50), editor, 10, c.positions, 30,
                                           c.positions, strip, UiPoint(0, 0)));
        strip->release();
        s->setValue(c.value);
        frame->drawViewNow(s);
        // The first and last pixel of the switch must show the same frame's colour; a wrong source
        // row would let a neighbouring frame into one of the corners.
        EXPECT_EQ(pixel(20, 20), frameColor(c.image)) << c.positions << " at " << c.value;
        EXPECT_EQ(pixel(39, 49), frameColor(c.image)) << c.positions << " at " << c.value;
        EXPECT_FALSE(s->isDirty());
        // The next case puts its switch in the same place, so this one has to go first.
        frame->removeView(s, true);
    }
}

TEST_F(ControlsTest, SwitchPressRowsDragAndDefault)
{
    UiBitmap* strip = makeStripBitmap(20, 55, 2);
    auto* s = add(new UiPositionSwitch(UiRect(20, 20, 40, 75), editor, 10, 2, 55, 2, strip,
                                       UiPoint(0, 0)));
    strip->release();
    settle();

    // Rows count from the top of the switch at 20. Its 55 rows split at 27, so row 26 still
    // belongs to position 0 and row 27 to position 1.
    click(UiPoint(30, 20 + 26));
    EXPECT_EQ(s->getValue(), 0.0f);
    click(UiPoint(30, 20 + 27));
    EXPECT_EQ(s->getValue(), 1.0f);
    // Both presses are bracketed by begin and end, including the first one, which left the value
    // at 0.
    EXPECT_EQ(callsOf(kBeginEdit).size(), 2u);
    EXPECT_EQ(callsOf(kEndEdit).size(), 2u);
    EXPECT_EQ(callsOf(kEndEdit).back().index, 10);
    ASSERT_EQ(editor->changes.size(), 1u);  // only the press that changed it
    EXPECT_EQ(editor->changes[0].value, 1.0f);

    // Dragged above the switch: position 0; below: the last. A modifier change ends the drag.
    press(UiPoint(30, 25), kLeftButton,
          {{UiPoint(30, 200), kLeftButton},
           {UiPoint(30, -40), kLeftButton},
           {UiPoint(30, 100), kLeftButton | kShiftKey},
           {UiPoint(30, 100), kLeftButton | kShiftKey}});
    EXPECT_EQ(s->getValue(), 0.0f);

    // Control+click recalls 0 and tells the listener only when that changed something.
    s->setValue(1.0f);
    settle();
    // Row 50 belongs to position 1, so an ordinary press would have kept the value at 1. Only the
    // recall can produce 0.
    click(UiPoint(30, 70), kLeftButton | kControlKey);
    EXPECT_EQ(s->getValue(), 0.0f);
    EXPECT_EQ(editor->changes.size(), 1u);
    EXPECT_TRUE(callsOf(kBeginEdit).empty());
    settle();
    click(UiPoint(30, 70), kLeftButton | kControlKey);
    EXPECT_TRUE(editor->changes.empty());
}

TEST_F(ControlsTest, IndicatorShowsTheNearestImageAndTakesPressesSilently)
{
    // Added first and lying under the lamp, this view would count the press if the lamp let it
    // through.
    auto* below = add(new ProbeView(UiRect(0, 0, 100, 100), nullptr, "below"));
    UiBitmap* strip = makeStripBitmap(10, 10, 5);
    // Images start 10 rows into the strip: image i is the strip's frame i + 1.
    auto* lamp = add(new UiImageIndicator(UiRect(50, 50, 60, 60), editor, 11, 2, 10, strip,
                                          UiPoint(0, 10)));
    strip->release();
    struct Case {
        float value;
        int image;
        float stored;
    };
    // Storage and display are limited differently: 3 is stored as 1, while -2 is stored as given
    // and only the choice of image stops at 0.
    const Case cases[] = {{0.0f, 0, 0.0f}, {0.49f, 0, 0.49f}, {0.5f, 1, 0.5f}, {1.0f, 1, 1.0f},
                          {3.0f, 1, 1.0f}, {-2.0f, 0, -2.0f}};
    for (const Case& c : cases) {
        lamp->setValue(c.value);
        frame->drawViewNow(lamp);
        // One is added because of the strip offset of 10 rows, exactly one frame.
        EXPECT_EQ(pixel(50, 50), frameColor(c.image + 1)) << "value " << c.value;
        EXPECT_EQ(lamp->getValue(), c.stored) << "value " << c.value;
    }
    settle();
    click(UiPoint(55, 55));
    EXPECT_EQ(below->presses, 0);
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_TRUE(editor->changes.empty());
    // The wheel call carries no position, so the pointer has to be put over the lamp beforehand.
    // False says that nothing there used the wheel.
    platform.setPointer(UiPoint(55, 55), 0);
    EXPECT_FALSE(editor->onWheel(1.0f));
}

TEST_F(ControlsTest, PopupPictureIsTheModalViewUntilClickedAgain)
{
    auto* other = add(new ProbeView(UiRect(0, 0, 40, 40), nullptr, "other"));
    std::vector<std::uint32_t> pixels(60 * 40, 0x00AA00);
    UiBitmap* picture = new UiBitmap(60, 40, pixels.data());
    const UiRect spot(150, 10, 170, 30);
    const UiRect display(100, 40, 160, 80);
    auto* popup = add(new UiPopupImage(spot, editor, 20, picture, display, UiPoint(0, 0)));
    picture->release();
    settle();
    EXPECT_EQ(pixel(100, 40), kPanel);  // hidden: nothing of it drawn

    click(UiPoint(160, 20));
    EXPECT_TRUE(popup->isShown());
    EXPECT_EQ(frame->getModalView(), popup);
    // While shown, the view's rectangle is that of the picture, which is how a click on the
    // picture reaches it. Hiding restores the hot spot's rectangle.
    EXPECT_EQ(popup->getSize(), display);
    EXPECT_EQ(pixel(100, 40), 0x00AA00u);
    EXPECT_EQ(pixel(159, 79), 0x00AA00u);
    ASSERT_EQ(editor->changes.size(), 1u);
    EXPECT_EQ(editor->changes[0].value, 1.0f);

    // Elsewhere: nothing, not even the hot spot. Idle redraws only the picture.
    click(UiPoint(20, 20));
    // The hot spot lies outside the picture's rectangle, so it does not act as a switch while the
    // picture is up.
    click(UiPoint(160, 20));
    EXPECT_EQ(other->presses, 0);
    EXPECT_TRUE(popup->isShown());
    // Marked dirty to give idle a reason to draw it; the unchanged draw count then shows that idle
    // passes over views other than the modal one.
    other->setDirty(true);
    const int draws = other->draws;
    idle();
    EXPECT_EQ(other->draws, draws);

    // Inside the picture: hidden, the editor repainted where it was.
    click(UiPoint(120, 60));
    EXPECT_FALSE(popup->isShown());
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(popup->getSize(), spot);
    EXPECT_EQ(pixel(100, 40), kPanel);
    EXPECT_EQ(pixel(159, 79), kPanel);
    ASSERT_EQ(editor->changes.size(), 2u);
    EXPECT_EQ(editor->changes[1].value, 0.0f);
    // The same point did nothing while the picture was up. Now the press arrives, so ordinary
    // routing is back.
    click(UiPoint(20, 20));
    EXPECT_EQ(other->presses, 1);
}

TEST_F(ControlsTest, PopupDoesNotShowOverAnotherModalView)
{
    auto* modal = add(new ProbeView(UiRect(0, 0, 200, 120), nullptr, "modal"));
    auto* popup = add(new UiPopupImage(UiRect(150, 10, 170, 30), editor, 20, nullptr,
                                       UiRect(100, 40, 160, 80), UiPoint(0, 0)));
    frame->setModalView(modal);
    // Called directly instead of through click(), since the frame would send the press to the
    // modal view and this check would never be reached.
    popup->onMouseDown(nullptr, UiPoint(160, 20));  // no canvas: nothing
    EXPECT_FALSE(popup->isShown());
    UiCanvas canvas(window, frame, frame->getSize());
    // The platform's pointer and button state must match the press, as code handling it can ask
    // the platform for them.
    platform.setPointer(UiPoint(160, 20), kLeftButton);
    popup->onMouseDown(&canvas, UiPoint(160, 20));
    EXPECT_EQ(frame->getModalView(), modal);
    EXPECT_EQ(popup->getSize(), UiRect(150, 10, 170, 30));
    EXPECT_TRUE(editor->changes.empty());
}

// Both converters may write up to 256 bytes, so the buffer passed to them has to be at least that
// large.
void halfConverter(float value, char* text) { std::snprintf(text, 256, "half %.1f", value / 2); }

// The data pointer is read as a C string and appended as the unit: 3.0 with "%" becomes "300 %".
void unitConverter(float value, char* text, void* data)
{
    std::snprintf(text, 256, "%.0f %s", value * 100, static_cast<const char*>(data));
}

TEST_F(ControlsTest, ValueDisplayTexts)
{
    auto* d = add(new UiValueDisplay(UiRect(10, 80, 80, 100), nullptr, 0));
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{0.5f, "0.50"}, {10.0f, "10.00"}, {0.0f, "0.00"}, {-1.25f, "-1.25"},
                          {123.456f, "123.46"}};
    char text[UiValueDisplay::kTextBytes];
    for (const Case& c : cases) {
        d->setValue(c.value);
        d->valueText(text);
        EXPECT_STREQ(text, c.text);
    }
    d->setValue(3.0f);
    d->setConverter(halfConverter);
    d->valueText(text);
    EXPECT_STREQ(text, "half 1.5");
    // A writable array, because a string literal does not convert to the void pointer the
    // converter takes. It must live as long as texts are made with it.
    char percent[] = "%";
    d->setConverterWithData(unitConverter, percent);  // preferred over the plain one
    d->valueText(text);
    EXPECT_STREQ(text, "300 %");
}

// Pixels of `r` in the window that satisfy `test`.
template <typename Test>
int countPixels(const HeadlessWindow* w, const UiRect& r, Test test)
{
    // The right and bottom edges are exclusive, so box lines drawn on r.right and r.bottom are not
    // counted. The rectangle must lie inside the window.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += test(UiColor::fromPixel(w->pixel(x, y))) ? 1 : 0;
    return n;
}

TEST_F(ControlsTest, ValueDisplayBoxFrameAndBevels)
{
    const UiRect r(20, 80, 90, 100);
    const UiColor back(0, 0, 200);
    // Hides the helper function of the same name within this test.
    const UiColor frameColor(200, 0, 0);
    struct Case {
        const char* name;
        int style;
        UiColor topLeft, leftEdge, rightEdge, bottomEdge;
    };
    // Text is switched off so that no glyph can cover a probed pixel. The two bevels are
    // opposites: each paints one pair of edges in the back colour and the other pair in the frame
    // colour.
    const Case cases[] = {
        {"box", kNoText, frameColor, frameColor, frameColor, frameColor},
        {"bevel back", kNoText | kBevelBackTopLeft, back, back, frameColor, frameColor},
        {"bevel frame", kNoText | kBevelFrameTopLeft, frameColor, frameColor, back, back},
    };
    for (const Case& c : cases) {
        auto* d = add(new UiValueDisplay(r, nullptr, c.style));
        d->setBackColor(back);
        d->setFrameColor(frameColor);
        frame->drawViewNow(d);
        EXPECT_EQ(UiColor::fromPixel(pixel(r.left, r.top)), c.topLeft) << c.name;
        EXPECT_EQ(UiColor::fromPixel(pixel(r.left, r.top + 5)), c.leftEdge) << c.name;
        // Read at r.right itself and not one to the left, since the box's right and bottom lines
        // lie on those coordinates.
        EXPECT_EQ(UiColor::fromPixel(pixel(r.right, r.top + 5)), c.rightEdge) << c.name;
        EXPECT_EQ(UiColor::fromPixel(pixel(r.left + 5, r.bottom)), c.bottomEdge) << c.name;
        EXPECT_EQ(UiColor::fromPixel(pixel(r.left + 30, r.top + 10)), back) << c.name;
        frame->removeView(d, true);
        // Brings the panel back over the old box, so the next case cannot pass on leftover pixels.
        paint();
    }
}

TEST_F(ControlsTest, ValueDisplayOverItsBitmapDrawsNoBoxOnlyText)
{
    std::vector<std::uint32_t> pixels(100 * 40, 0x405060);
    UiBitmap* back = new UiBitmap(100, 40, pixels.data());
    const UiRect r(20, 80, 90, 100);
    auto* d = add(new UiValueDisplay(r, back, 0));
    back->release();
    d->setValue(0.5f);
    frame->drawViewNow(d);
    // The edges are the bitmap's, no frame lines; the text made some pixels brighter.
    EXPECT_EQ(pixel(r.left, r.top), 0x405060u);
    EXPECT_EQ(pixel(r.right - 1, r.bottom - 1), 0x405060u);
    EXPECT_EQ(pixel(r.left + 1, r.top + 1), 0x405060u);
    // The bitmap's green is 0x50, so only the light text can exceed 0xA0.
    const int lit = countPixels(window, r, [](UiColor c) { return c.green > 0xA0; });
    EXPECT_GT(lit, 5);
    EXPECT_FALSE(d->isDirty());
}

TEST_F(ControlsTest, ValueDisplayShadowNoTextAndNoDraw)
{
    const UiRect r(20, 80, 90, 100);
    // White text, black box and the greys between them have equal red and green, so only the red
    // shadow passes this test.
    auto reddish = [](UiColor c) { return c.red > c.green + 40; };

    auto* plain = add(new UiValueDisplay(r, nullptr, 0));
    plain->setValue(0.5f);
    frame->drawViewNow(plain);
    EXPECT_EQ(countPixels(window, r, reddish), 0);
    EXPECT_GT(countPixels(window, r, [](UiColor c) { return c.green > 0xA0; }), 5);
    frame->removeView(plain, true);

    auto* shadowed = add(new UiValueDisplay(r, nullptr, kShadowText));
    shadowed->setValue(0.5f);
    frame->drawViewNow(shadowed);
    EXPECT_GT(countPixels(window, r, reddish), 5);
    frame->removeView(shadowed, true);

    // Restores the panel after the removed displays; otherwise their pixels would be taken for
    // something the hidden one drew.
    paint();
    auto* hidden = add(new UiValueDisplay(r, nullptr, kNoDraw));
    hidden->setValue(0.5f);
    hidden->setDirty(true);
    frame->drawViewNow(hidden);
    EXPECT_EQ(countPixels(window, r, [](UiColor c) { return c.pixel() != kPanel; }), 0);
    // The flag is cleared even though nothing is drawn, and the null canvas is not needed for it.
    hidden->redrawIfDirty(nullptr);
    EXPECT_FALSE(hidden->isDirty());
}

TEST_F(ControlsTest, ValueDisplaySettersMarkDirtyOnlyOnChange)
{
    auto* d = add(new UiValueDisplay(UiRect(10, 80, 80, 100), nullptr, 0));
    settle();
    ASSERT_FALSE(d->isDirty());
    // This and the following colour, align and style calls repeat the initial values, so they must
    // not cause a redraw.
    d->setFont(kFont12);  // the initial font
    d->setTextColor(UiColor(255, 255, 255, 77));  // white: the fourth byte does not count
    d->setBackColor(colorBlack);
    d->setFrameColor(colorBlack);
    d->setShadowColor(colorRed);
    d->setAlign(UiTextAlign::Center);
    d->setStyle(0);
    d->setBackOffset(UiPoint(5, 5));
    d->setTextTransparent(false);
    // A converter leaves the flag alone as well, though it can change the text. Whoever needs the
    // new text at once has to mark the display dirty.
    d->setConverter(halfConverter);
    EXPECT_FALSE(d->isDirty());

    struct Change {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*apply)(UiValueDisplay*);
    };
    const Change changes[] = {
        {"font", [](UiValueDisplay* v) { v->setFont(kFont9); }},
        {"text colour", [](UiValueDisplay* v) { v->setTextColor(colorYellow); }},
        {"back colour", [](UiValueDisplay* v) { v->setBackColor(colorBlue); }},
        {"frame colour", [](UiValueDisplay* v) { v->setFrameColor(colorGreen); }},
        {"shadow colour", [](UiValueDisplay* v) { v->setShadowColor(colorCyan); }},
        {"align", [](UiValueDisplay* v) { v->setAlign(UiTextAlign::Left); }},
        {"style", [](UiValueDisplay* v) { v->setStyle(kShadowText); }},
    };
    for (const Change& c : changes) {
        c.apply(d);
        EXPECT_TRUE(d->isDirty()) << c.name;
        // Draws the display and clears its flag, so the repeated call below starts from a clean
        // state.
        idle();
        EXPECT_FALSE(d->isDirty()) << c.name;
        c.apply(d);  // the same again
        EXPECT_FALSE(d->isDirty()) << c.name << " again";
    }
    EXPECT_EQ(d->getStyle(), kShadowText);
    EXPECT_FALSE(d->isTextTransparent());
}

} // namespace
