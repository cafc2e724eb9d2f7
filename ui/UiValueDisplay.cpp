/*
 * Turns a control's value into text and paints it in a box. A draw runs in two steps: valueText
 * fills a stack buffer from a converter or the default format, then drawStyled paints back, bevel,
 * shadow and text in that order, each over the last. The colour, font, alignment and style setters
 * mark the view dirty only when the new setting differs, so repeating a setting costs no redraw.
 */
#include "ui/UiValueDisplay.h"

#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"

#include <cstdio>

namespace tessivane {

namespace {

// Compares red, green and blue only; the colour setters use it to decide whether a redraw is due.
bool sameRgb(UiColor a, UiColor b) noexcept
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

UiRect shifted(const UiRect& r, int by) noexcept
{
    return UiRect(r.left + by, r.top + by, r.right + by, r.bottom + by);
}

} // namespace

UiValueDisplay::UiValueDisplay(const UiRect& displaySize, UiBitmap* bitmap, int displayStyle)
    : UiControl(displaySize, nullptr, 0, bitmap),
      align(UiTextAlign::Center),
      style(displayStyle),
      fontId(kDefaultFont),
      textColor(colorWhite),
      backColor(colorBlack),
      frameColor(colorBlack),
      shadowColor(colorRed),
      backOffset(0, 0)
{
}

void UiValueDisplay::valueText(char (&text)[kTextBytes]) const
{
    // A converter that writes nothing then yields an empty text instead of stale stack bytes.
    text[0] = 0;
    if (converterWithData)
        converterWithData(value, text, userData);
    else if (converter)
        converter(value, text);
    else
        std::snprintf(text, kTextBytes, "%2.2f", static_cast<double>(value));
    // A converter that overran its text still leaves a terminated one for drawing.
    text[kTextBytes - 1] = 0;
}

void UiValueDisplay::draw(UiCanvas* canvas)
{
    char text[kTextBytes];
    valueText(text);
    drawStyled(canvas, text);
}

void UiValueDisplay::drawStyled(UiCanvas* canvas, const char* text)
{
    // The dirty flag is cleared here too, so a display that draws nothing does not stay due for
    // redrawing.
    if ((style & kNoDraw) || !canvas) {
        setDirty(false);
        return;
    }

    // Background: the bitmap part behind the display, or a box with a frame.
    const bool bevel = (style & (kBevelBackTopLeft | kBevelFrameTopLeft)) != 0;
    // A background bitmap takes precedence over the transparent flag and leaves out the fill and
    // the plain frame; the bevel and text below still apply.
    if (background) {
        drawBackground(canvas, size, backOffset);
    } else if (!transparent) {
        canvas->setFillColor(backColor);
        canvas->fillRect(size);
        if (!bevel) {
            canvas->setStrokeColor(frameColor);
            canvas->strokeRect(size);
        }
    }

    // Bevel: one colour on the top and left edges, the other on the bottom and right.
    if (bevel) {
        // With both bevel bits set (128 + 256 = 384) the back colour takes the top and left edges.
        const bool backFirst = (style & kBevelBackTopLeft) != 0;
        canvas->setStrokeColor(backFirst ? backColor : frameColor);
        canvas->moveTo(UiPoint(size.left, size.bottom));
        canvas->lineTo(UiPoint(size.left, size.top));
        canvas->lineTo(UiPoint(size.right + 1, size.top));
        canvas->setStrokeColor(backFirst ? frameColor : backColor);
        canvas->moveTo(UiPoint(size.right, size.top + 1));
        canvas->lineTo(UiPoint(size.right, size.bottom));
        canvas->lineTo(UiPoint(size.left, size.bottom));
    }

    if (!(style & kNoText)) {
        canvas->setFont(fontId, 0);
        if (style & kShadowText) {
            canvas->setTextColor(shadowColor);
            // The shadow goes first, one pixel right and down, so that the text covers it where
            // they overlap. Its whole box moves: (10, 20, 60, 40) becomes (11, 21, 61, 41).
            canvas->drawText(text, shifted(size, 1), !textTransparent, align);
        }
        canvas->setTextColor(textColor);
        canvas->drawText(text, size, !textTransparent, align);
    }
    setDirty(false);
}

void UiValueDisplay::setFont(UiFontId id)
{
    if (id != fontId)
        setDirty(true);
    fontId = id;
}

void UiValueDisplay::setTextColor(UiColor color)
{
    if (!sameRgb(color, textColor))
        setDirty(true);
    textColor = color;
}

void UiValueDisplay::setBackColor(UiColor color)
{
    if (!sameRgb(color, backColor))
        setDirty(true);
    backColor = color;
}

void UiValueDisplay::setFrameColor(UiColor color)
{
    if (!sameRgb(color, frameColor))
        setDirty(true);
    frameColor = color;
}

void UiValueDisplay::setShadowColor(UiColor color)
{
    if (!sameRgb(color, shadowColor))
        setDirty(true);
    shadowColor = color;
}

void UiValueDisplay::setAlign(UiTextAlign newAlign)
{
    if (newAlign != align)
        setDirty(true);
    align = newAlign;
}

void UiValueDisplay::setBackOffset(UiPoint offset) noexcept { backOffset = offset; }

// `data` is stored as a bare pointer and handed back on each conversion, so it must stay valid
// while this converter is set. A null function returns the display to the plain converter or the
// format.
void UiValueDisplay::setConverterWithData(ConverterWithData function, void* data) noexcept
{
    converterWithData = function;
    userData = data;
}

void UiValueDisplay::setConverter(Converter function) noexcept { converter = function; }

void UiValueDisplay::setTextCallback(TextCallback function) noexcept { textCallback = function; }

void UiValueDisplay::setStyle(int newStyle)
{
    // Compares the whole number, so a change in a bit the display ignores also causes a redraw.
    if (newStyle != style) {
        style = newStyle;
        setDirty(true);
    }
}

int UiValueDisplay::getStyle() const noexcept { return style; }

void UiValueDisplay::setTextTransparent(bool flag) noexcept { textTransparent = flag; }

bool UiValueDisplay::isTextTransparent() const noexcept { return textTransparent; }

} // namespace tessivane
