/*
 * Draws shapes, text and bitmaps into a window's image or a plain one. Callers work in panel
 * units; a drawing is shifted by the current offset, converted by the scale and then passed to the
 * raster (shapes) or to ui_text (text), while bitmaps are copied here directly. Pen, mode and clip
 * changes are pushed to the raster at once, whereas fill and text colours are read when used. The
 * changed areas are united in touched, and the destructor presents that area to the window, so the
 * screen is updated when the canvas goes away.
 */
#include "ui/UiCanvas.h"

#include "ui/UiFrame.h"

#include <algorithm>
#include <new>

namespace tessivane {

namespace {
// Polylines and polygons up to this many points are shifted without allocating.
constexpr int kStackPoints = 30;
// How often detectDoubleClick looks for the second press.
constexpr std::uint32_t kDoubleClickPollMs = 5;

// The points shifted by `offset`, on the stack up to kStackPoints, else on the heap.
class ShiftedPoints {
public:
    // When there are no points, or no memory for them, data stays null and size 0, and the
    // callers' loops draw nothing. centre counts only at a scale other than 1x.
    ShiftedPoints(const UiPoint* points, int count, UiPoint offset, UiScale scale, int centre) noexcept
    {
        if (!points || count <= 0)
            return;
        if (count > kStackPoints) {
            heap = new (std::nothrow) UiPoint[static_cast<std::size_t>(count)];
            if (!heap)
                return;  // too many points to hold: the drawing is skipped
        }
        UiPoint* out = heap ? heap : local;
        for (int i = 0; i < count; ++i)
            out[i] = scale.isOne() ? points[i].offsetBy(offset.h, offset.v)
                                   : scale.toPhysical(points[i].offsetBy(offset.h, offset.v)).offsetBy(centre, centre);
        data = out;
        size = count;
    }
    ~ShiftedPoints() { delete[] heap; }
    // Not copyable: data may point into the object's own local array, and heap is freed by the
    // destructor.
    ShiftedPoints(const ShiftedPoints&) = delete;
    ShiftedPoints& operator=(const ShiftedPoints&) = delete;

    const UiPoint* data = nullptr;
    int size = 0;

private:
    UiPoint local[kStackPoints];
    UiPoint* heap = nullptr;
};
}  // namespace

// Both pointers may be null. Without a window there is no image, so text and bitmaps return early;
// without a frame the default scale applies. frameSize is kept apart as the area resetClipRect
// goes back to.
UiCanvas::UiCanvas(UiPlatformWindow* w, UiFrame* f, const UiRect& frameSize)
    : window(w), frame(f), frameClip(frameSize), clipRect(frameSize), scale(f ? f->getScale() : UiScale{})
{
    if (window) {
        image = &window->image();
        windowOrigin = window->screenOrigin();
    }
    raster.setTarget(image);
    raster.setClip(deviceClip());
    applyPen();
}

UiCanvas::UiCanvas(UiPixelImage& target, UiScale s) : image(&target), scale(s)
{
    raster.setTarget(image);
    raster.setClip(deviceClip());
    applyPen();
}

// clipRect stays in panel units; this is the form in pixels that the raster, text and bitmap
// copies need.
UiRect UiCanvas::deviceClip() const noexcept { return scale.isOne() ? clipRect : scale.toPhysical(clipRect); }

// Above 1x a line is several pixels wide, so its path is moved by half the pen width: a pen of 3
// pixels shifts it by 1. Filled shapes do not get this shift.
UiPoint UiCanvas::lineDevice(UiPoint p) const noexcept
{
    if (scale.isOne())
        return shift(p);
    const int centre = scale.penWidth(lineWidth) / 2;
    return scale.toPhysical(shift(p)).offsetBy(centre, centre);
}

UiCanvas::~UiCanvas()
{
    // The raster keeps its own record of changed pixels, which is joined here with the areas noted
    // for text and bitmaps. A canvas on a plain image has nothing to present.
    noteTouched(raster.takeTouched());
    if (window && !touched.isEmpty())
        window->present(touched);
}

void UiCanvas::noteTouched(const UiRect& area) noexcept { touched = touched.unite(area); }

// Has to run after any change of stroke colour, line width or line style, since the raster holds
// its own copy of the pen.
void UiCanvas::applyPen() noexcept
{
    if (scale.isOne()) {
        raster.setPen(strokeColor.pixel(), lineWidth, lineStyle);
        raster.setPanelPen(0);
        return;
    }
    // A panel pen wider than one pixel draws solid, as it does at 1x.
    raster.setPen(strokeColor.pixel(), scale.penWidth(lineWidth), lineWidth > 1 ? UiLineStyle::Solid : lineStyle);
    raster.setPanelPen(scale.penWidth(1));
}

// ---- shapes

void UiCanvas::moveTo(UiPoint point) noexcept
{
    penPosition = point;
    // lineTo does not restart the pattern, so a dashed outline runs on around its corners.
    raster.restartPattern();
}

void UiCanvas::lineTo(UiPoint point) noexcept
{
    // penPosition is kept unshifted and converted only here, so an offset changed between two
    // calls applies to both ends of the next line.
    raster.line(lineDevice(penPosition), lineDevice(point));
    penPosition = point;
}

void UiCanvas::drawPolyline(const UiPoint* points, int count) noexcept
{
    const ShiftedPoints p(points, count, offset, scale, scale.isOne() ? 0 : scale.penWidth(lineWidth) / 2);
    raster.restartPattern();
    // A single point draws nothing. The pen position of moveTo and lineTo is left as it was.
    for (int i = 1; i < p.size; ++i)
        raster.line(p.data[i - 1], p.data[i]);
}

void UiCanvas::fillPolygon(const UiPoint* points, int count) noexcept
{
    const ShiftedPoints p(points, count, offset, scale, 0);
    raster.fillPolygon(p.data, p.size, fillColor.pixel());
}

// The right and bottom edges are drawn on their coordinates, not one before: {0, 0, 10, 5} has its
// lines at columns 0 and 10 and rows 0 and 5. The pen ends at the top left corner.
void UiCanvas::strokeRect(const UiRect& rect) noexcept
{
    moveTo({rect.left, rect.top});
    lineTo({rect.right, rect.top});
    lineTo({rect.right, rect.bottom});
    lineTo({rect.left, rect.bottom});
    lineTo({rect.left, rect.top});
}

void UiCanvas::fillRect(const UiRect& rect) noexcept
{
    const UiRect r = shift(rect);
    // Fills only what lies inside strokeRect's lines at 1x: for {0, 0, 10, 5} columns 1 to 9 and
    // rows 1 to 4. The 1 is added before scaling, so the gap grows with the factor.
    raster.fillArea(scale.toPhysical(UiRect{r.left + 1, r.top + 1, r.right, r.bottom}), fillColor.pixel());
}

void UiCanvas::strokeEllipse(const UiRect& rect) noexcept
{
    // Unlike fillRect, the ellipse calls add their 1 after scaling, so it is one physical pixel at
    // any factor.
    const UiRect r = scale.toPhysical(shift(rect));
    // Start and end are the same point, the top middle, with the last argument true for a whole
    // ellipse. The width is taken in 64 bits because right minus left can overflow an int.
    const UiPoint top{static_cast<int>(r.left + (static_cast<long long>(r.right) - r.left) / 2), r.top};
    raster.ellipseArc({r.left, r.top, r.right + 1, r.bottom + 1}, top, top, true);
}

void UiCanvas::fillEllipse(const UiRect& rect) noexcept
{
    const UiRect r = scale.toPhysical(shift(rect));
    raster.fillEllipse({r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}, {}, {}, true,
                       fillColor.pixel());
}

void UiCanvas::strokeArc(const UiRect& rect, UiPoint start, UiPoint end) noexcept
{
    // The two end points go through the same shift and scale as the box, so that they keep their
    // place relative to it.
    const UiRect r = scale.toPhysical(shift(rect));
    raster.ellipseArc({r.left, r.top, r.right + 1, r.bottom + 1}, scale.toPhysical(shift(start)),
                      scale.toPhysical(shift(end)), false);
}

void UiCanvas::fillPie(const UiRect& rect, UiPoint start, UiPoint end) noexcept
{
    const UiRect r = scale.toPhysical(shift(rect));
    raster.fillEllipse({r.left + 1, r.top + 1, r.right, r.bottom}, scale.toPhysical(shift(start)),
                       scale.toPhysical(shift(end)), false,
                       fillColor.pixel());
}

void UiCanvas::drawPoint(UiPoint point, UiColor color) noexcept
{
    const UiPoint p = shift(point);
    // At another scale one panel pixel becomes a block: at 2x the point (3, 4) fills columns 6 and
    // 7 and rows 8 and 9. The given colour leaves the pen unchanged.
    if (scale.isOne())
        raster.setPixel(p.h, p.v, color.pixel());
    else
        raster.fillArea(scale.toPhysical(UiRect{p.h, p.v, p.h + 1, p.v + 1}), color.pixel());
}

// ---- pen, brush and modes

void UiCanvas::setStrokeColor(UiColor color) noexcept
{
    strokeColor = color;
    applyPen();
}

void UiCanvas::setLineWidth(int width) noexcept
{
    lineWidth = width;
    applyPen();
}

void UiCanvas::setLineStyle(UiLineStyle style) noexcept
{
    lineStyle = style;
    applyPen();
}

// No call to the raster is needed: fills read the colour when they draw, and opaque text uses it
// as its background.
void UiCanvas::setFillColor(UiColor color) noexcept { fillColor = color; }

void UiCanvas::setTextColor(UiColor color) noexcept { textColor = color; }

void UiCanvas::setDrawMode(UiDrawMode mode) noexcept
{
    if (mode == drawMode)
        return;
    drawMode = mode;
    // Reaches shapes only; text and bitmaps do not consult the draw mode.
    raster.setMode(mode);
}

// Replaces the former clip and does not intersect with it, so a caller that narrows the clip for a
// part must put the old one back.
void UiCanvas::setClipRect(const UiRect& rect) noexcept
{
    if (rect == clipRect)
        return;
    clipRect = rect;
    raster.setClip(deviceClip());
}

void UiCanvas::resetClipRect() noexcept { setClipRect(frameClip); }

// ---- text

void UiCanvas::setFont(UiFontId id, int size) noexcept
{
    // An id outside the table falls back to font 0, and a size of 0 takes the font's own size.
    const int index = id >= 0 && id < kFontCount ? id : 0;
    fontId = static_cast<UiFontId>(index);
    fontSize = size != 0 ? size : fontInfo(index).size;
}

int UiCanvas::textWidth(const char* text) noexcept
{
    if (!text || !*text)
        return 0;
    // The text may need memory of its own on its way to the font engine; without it, it has
    // no width.
    try {
        // No scale is passed, so the width is in panel units and a layout comes out the same at
        // each factor.
        return ui_text::width(text, fontId, fontSize);
    } catch (...) {
        return 0;
    }
}

int UiCanvas::lineHeight() noexcept { return ui_text::lineHeight(fontId, fontSize); }

void UiCanvas::drawText(const char* text, const UiRect& rect, bool opaque,
                        UiTextAlign align) noexcept
{
    placeText(text, rect, opaque, nullptr, align);
}

void UiCanvas::drawOutlinedText(const char* text, const UiRect& rect, UiColor outline,
                                UiTextAlign align) noexcept
{
    // Outlined text is never opaque: what was drawn before stays visible around the letters.
    placeText(text, rect, false, &outline, align);
}

// Shared by both text calls; a null outline means plain text.
void UiCanvas::placeText(const char* text, const UiRect& rect, bool opaque, const UiColor* outline,
                         UiTextAlign align) noexcept
{
    if (!image || !text || !*text)
        return;
    UiTextRequest request;
    request.text = text;
    request.fontId = fontId;
    request.fontSize = fontSize;
    request.box = scale.toPhysical(shift(rect));
    // The font engine writes to the image without going through the raster, so the clip must
    // travel with the request, cut to the image's bounds.
    request.clip = deviceClip().intersect(image->bounds());
    request.scale = scale.factor();
    request.color = textColor.pixel();
    request.opaque = opaque;
    request.background = fillColor.pixel();
    request.outlined = outline != nullptr;
    request.outline = outline ? outline->pixel() : 0;
    request.align = static_cast<int>(align);
    // Without memory for the text on its way to the font engine, nothing is drawn.
    try {
        // draw returns the area it changed. The raster knows nothing of it, so it has to be noted
        // here or the window would not show the text.
        noteTouched(ui_text::draw(*image, request));
    } catch (...) {
    }
}

// ---- input

int UiCanvas::mouseState() noexcept { return UiPlatform::get().pointerState(window).modifiers; }

void UiCanvas::cursorPosition(UiPoint& point) noexcept
{
    const UiPointerState state = UiPlatform::get().pointerState(window);
    // Screen position to window pixels, then to panel units. The drawing offset is not taken off,
    // so the point is relative to the panel, not to the part being drawn.
    point = scale.toPanel(UiPoint{state.screen.h - windowOrigin.h, state.screen.v - windowOrigin.v});
}

// Blocks the caller until the second press comes or the time is up. The time counts from the event
// being handled, not from this call, so a late call waits less or not at all.
bool UiCanvas::detectDoubleClick() noexcept
{
    if (!window)
        return false;
    UiPlatform& platform = UiPlatform::get();
    // If the event came at 0xfffffff0 and the counter now reads 0x10, the unsigned difference is
    // still 32.
    const std::uint32_t since = window->eventTime();
    const std::uint32_t limit = platform.doubleClickTime();
    for (;;) {
        // Unsigned: the tick counter may wrap.
        if (platform.ticks() - since >= limit)
            return false;
        if (window->takeLeftButtonPress())
            return true;
        platform.sleep(kDoubleClickPollMs);
    }
}

// ---- bitmaps

void UiCanvas::copyPixels(const UiRect& dest, const std::uint32_t* pixels, int width, int height,
                          int stride, UiPoint source, const std::uint8_t* skip) noexcept
{
    // At any other scale nothing is copied, since 1x pixels are not enlarged.
    if (scale.isOne())
        copyPhysicalPixels(shift(dest), pixels, width, height, stride, source, skip);
}

// d is in device pixels with the offset already applied; none is added here. stride is counted in
// pixels, not bytes.
void UiCanvas::copyPhysicalPixels(const UiRect& d, const std::uint32_t* pixels, int width, int height,
                                  int stride, UiPoint source, const std::uint8_t* skip) noexcept
{
    if (!image || !pixels || width <= 0 || height <= 0)
        return;
    // The part of the destination whose source pixels exist, inside the clip and the image
    // (in 64 bits: far-away source points must not overflow).
    const UiRect limit = deviceClip().intersect(image->bounds());
    // d.left - source.h is the column where source column 0 lands. With d.left 10 and source.h -4
    // the copy starts at 14; with source.h 4 and width 20 it ends before 26.
    const long long left = std::max({static_cast<long long>(d.left),
                                     static_cast<long long>(d.left) - source.h,
                                     static_cast<long long>(limit.left)});
    const long long top = std::max({static_cast<long long>(d.top),
                                    static_cast<long long>(d.top) - source.v,
                                    static_cast<long long>(limit.top)});
    const long long right = std::min({static_cast<long long>(d.right),
                                      static_cast<long long>(d.left) - source.h + width,
                                      static_cast<long long>(limit.right)});
    const long long bottom = std::min({static_cast<long long>(d.bottom),
                                       static_cast<long long>(d.top) - source.v + height,
                                       static_cast<long long>(limit.bottom)});
    // Past this test all four values lie within the limit rectangle, so the casts to int lose
    // nothing.
    if (left >= right || top >= bottom)
        return;
    const UiRect r{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                   static_cast<int>(bottom)};
    for (int y = r.top; y < r.bottom; ++y) {
        // Third row of d, source (4, 3), stride 20, nothing clipped at the left: (2 + 3) * 20 + 4
        // = 104.
        const long long offset =
            (static_cast<long long>(y) - d.top + source.v) * stride + (static_cast<long long>(r.left) - d.left + source.h);
        const std::uint32_t* src = pixels + offset;
        std::uint32_t* dst = image->row(y) + r.left;
        const int n = r.right - r.left;
        // The top byte is dropped in both loops, so the image receives plain 0x00RRGGBB.
        if (!skip) {
            for (int i = 0; i < n; ++i)
                dst[i] = src[i] & 0xffffffu;
            continue;
        }
        // The mask is indexed like the pixels and must have the same stride. A marked pixel keeps
        // what the image already held.
        const std::uint8_t* s = skip + offset;
        for (int i = 0; i < n; ++i)
            if (!s[i])
                dst[i] = src[i] & 0xffffffu;
    }
    // The whole rectangle is noted, skipped pixels included; these writes bypass the raster, which
    // could not report them.
    noteTouched(r);
}

} // namespace tessivane
