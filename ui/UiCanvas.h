#pragma once

// The drawing surface of one event: made for a single paint, mouse press, wheel turn, idle
// update or immediate redraw over the pixel image of the frame's window, and released at the
// end of it, which shows what it drew. Every coordinate it receives is shifted by `offset`.
// Pixel rules: lines leave their end point out; fillRect covers (left + 1, top + 1) up to
// (right, bottom) exclusive; polygons, ellipses and pies fill without outline; the clip
// rectangle's right and bottom are outside. [main-thread]
//
// Scale: every coordinate, size and clip is in panel pixels; a canvas of a scaled frame (or one
// made with a scale) draws them at physical resolution (ui/UiScale.h): shapes and text are
// rasterised at the physical size, a pen of one panel pixel is as wide as one scaled pixel.
// Bitmaps reach it only through UiBitmap, which copies pictures drawn for the factor; a 1x
// picture is never enlarged.

#include "ui/UiColor.h"
#include "ui/UiDrawMode.h"
#include "ui/UiFont.h"
#include "ui/UiLineStyle.h"
#include "ui/UiPoint.h"
#include "ui/UiRasterizer.h"
#include "ui/UiRect.h"
#include "ui/UiScale.h"
#include "ui/UiTextAlign.h"
#include "ui/platform/UiPlatform.h"

#include <cstdint>

namespace tessivane {

class UiFrame;

class UiCanvas {
public:
    // The clip rectangle of a canvas that draws for no frame.
    static constexpr UiRect kNoFrameClip{0, 0, 1000, 1000};

    // Over `window`'s image, drawing for `frame` (its size rectangle `frameSize` is the clip).
    // With no window the canvas draws nothing and reports the cursor against (0, 0).
    UiCanvas(UiPlatformWindow* window, UiFrame* frame, const UiRect& frameSize);
    // Over a bare image (pictures drawn off the screen, tests): no window, no frame.
    explicit UiCanvas(UiPixelImage& image, UiScale scale = {});
    // Shows the touched part of the image in the window.
    ~UiCanvas();

    UiCanvas(const UiCanvas&) = delete;
    UiCanvas& operator=(const UiCanvas&) = delete;

    // Shapes
    void moveTo(UiPoint point) noexcept;
    // From the pen position to `point`, which stays undrawn; the pen moves there.
    void lineTo(UiPoint point) noexcept;
    void drawPolyline(const UiPoint* points, int count) noexcept;
    void fillPolygon(const UiPoint* points, int count) noexcept;
    // (left, top) to (right, top) to (right, bottom) to (left, bottom) to (left, top).
    void strokeRect(const UiRect& rect) noexcept;
    void fillRect(const UiRect& rect) noexcept;
    void strokeEllipse(const UiRect& rect) noexcept;
    void fillEllipse(const UiRect& rect) noexcept;
    // Counter-clockwise from the radial through `start` to the radial through `end`.
    void strokeArc(const UiRect& rect, UiPoint start, UiPoint end) noexcept;
    void fillPie(const UiRect& rect, UiPoint start, UiPoint end) noexcept;
    void drawPoint(UiPoint point, UiColor color) noexcept;

    // Pen, brush and modes
    void setStrokeColor(UiColor color) noexcept;
    void setLineWidth(int width) noexcept;
    void setLineStyle(UiLineStyle style) noexcept;
    void setFillColor(UiColor color) noexcept;
    void setTextColor(UiColor color) noexcept;
    void setDrawMode(UiDrawMode mode) noexcept;
    // The clip is not shifted by the offset. resetClipRect goes back to the frame's rectangle.
    void setClipRect(const UiRect& rect) noexcept;
    void resetClipRect() noexcept;

    // Text
    // Size 0 takes the table's size; an id outside the table means font 0.
    void setFont(UiFontId id, int size = 0) noexcept;
    int textWidth(const char* text) noexcept;
    // Height of one line in the current font.
    int lineHeight() noexcept;
    // One line, vertically centred in `rect` and clipped to it. `opaque` paints the text's
    // background in the fill colour.
    void drawText(const char* text, const UiRect& rect, bool opaque = false,
                  UiTextAlign align = UiTextAlign::Center) noexcept;
    // The same line with a ring of `outline` around every glyph, drawn first, so that the text
    // reads over whatever lies under it.
    void drawOutlinedText(const char* text, const UiRect& rect, UiColor outline,
                          UiTextAlign align = UiTextAlign::Center) noexcept;

    // Input
    // UiModifier bits held now.
    int mouseState() noexcept;
    // The cursor in window coordinates.
    void cursorPosition(UiPoint& point) noexcept;
    // Waits out the double-click time from the event being handled; true as soon as a second
    // left press arrives meanwhile, false when the time is already over or runs out.
    bool detectDoubleClick() noexcept;

    // Pixel copies for UiBitmap: the `dest` area (shifted, clipped) receives the source pixels
    // starting at `source`; where `skip` is given, pixels whose skip byte is non-zero stay as
    // they were. Parts of `dest` that fall outside the source are left alone. Only at 1x: a
    // scaled canvas copies nothing here (it would enlarge a 1x picture).
    void copyPixels(const UiRect& dest, const std::uint32_t* pixels, int width, int height,
                    int stride, UiPoint source, const std::uint8_t* skip) noexcept;
    // The same in physical pixels: `dest` is already shifted and scaled (toPhysical), `source`
    // a point of a picture drawn for this canvas's factor.
    void copyPhysicalPixels(const UiRect& dest, const std::uint32_t* pixels, int width, int height,
                            int stride, UiPoint source, const std::uint8_t* skip) noexcept;
    // A panel rectangle (shifted by the offset) in the image's physical pixels.
    UiRect toPhysical(const UiRect& rect) const noexcept { return scale.toPhysical(shift(rect)); }
    UiScale getScale() const noexcept { return scale; }

    UiColor getStrokeColor() const noexcept { return strokeColor; }
    UiColor getFillColor() const noexcept { return fillColor; }
    UiColor getTextColor() const noexcept { return textColor; }
    int getLineWidth() const noexcept { return lineWidth; }
    UiLineStyle getLineStyle() const noexcept { return lineStyle; }
    UiDrawMode getDrawMode() const noexcept { return drawMode; }
    const UiRect& getClipRect() const noexcept { return clipRect; }
    UiFontId getFont() const noexcept { return fontId; }
    int getFontSize() const noexcept { return fontSize; }
    UiPoint getPenPosition() const noexcept { return penPosition; }
    UiPoint getOffset() const noexcept { return offset; }
    void setOffset(UiPoint value) noexcept { offset = value; }
    UiPoint getWindowOrigin() const noexcept { return windowOrigin; }
    UiFrame* getFrame() const noexcept { return frame; }
    UiPlatformWindow* getWindow() const noexcept { return window; }
    // Whether the canvas has pixels to draw into.
    bool canDraw() const noexcept { return image != nullptr; }
    // The image area drawn so far (what the release shows).
    UiRect getTouched() const noexcept { return touched; }

private:
    void applyPen() noexcept;
    void placeText(const char* text, const UiRect& rect, bool opaque, const UiColor* outline,
                   UiTextAlign align) noexcept;
    UiPoint shift(UiPoint p) const noexcept { return {p.h + offset.h, p.v + offset.v}; }
    UiRect shift(const UiRect& r) const noexcept { return r.offsetBy(offset.h, offset.v); }
    // Where a line through panel point p runs: the scaled pen's disc covers p's whole pixel.
    UiPoint lineDevice(UiPoint p) const noexcept;
    UiRect deviceClip() const noexcept;
    void noteTouched(const UiRect& area) noexcept;

    UiPoint windowOrigin;
    UiPoint offset;
    UiPixelImage* image = nullptr;
    UiPlatformWindow* window = nullptr;
    UiFrame* frame = nullptr;
    UiRect frameClip = kNoFrameClip;
    UiFontId fontId = kFontBold12;
    int fontSize = 0;
    UiColor textColor = colorWhite;
    int lineWidth = 1;
    UiColor strokeColor = colorWhite;
    UiColor fillColor = colorBlack;
    UiLineStyle lineStyle = UiLineStyle::Solid;
    UiDrawMode drawMode = UiDrawMode::Copy;
    UiRect clipRect = kNoFrameClip;
    UiPoint penPosition;
    UiRect touched;
    UiRasterizer raster;
    UiScale scale;
};

} // namespace tessivane
