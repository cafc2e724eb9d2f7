#include "ui/UiCanvas.h"

UiCanvas::UiCanvas(UiPlatformWindow* w, UiFrame* f, const UiRect& frameSize)
    : window(w), frame(f), frameClip(frameSize), clipRect(frameSize)
{
}
UiCanvas::UiCanvas(UiPixelImage& target) : image(&target) {}
UiCanvas::~UiCanvas() = default;
void UiCanvas::moveTo(UiPoint) noexcept {}
void UiCanvas::lineTo(UiPoint) noexcept {}
void UiCanvas::drawPolyline(const UiPoint*, int) noexcept {}
void UiCanvas::fillPolygon(const UiPoint*, int) noexcept {}
void UiCanvas::strokeRect(const UiRect&) noexcept {}
void UiCanvas::fillRect(const UiRect&) noexcept {}
void UiCanvas::strokeEllipse(const UiRect&) noexcept {}
void UiCanvas::fillEllipse(const UiRect&) noexcept {}
void UiCanvas::strokeArc(const UiRect&, UiPoint, UiPoint) noexcept {}
void UiCanvas::fillPie(const UiRect&, UiPoint, UiPoint) noexcept {}
void UiCanvas::drawPoint(UiPoint, UiColor) noexcept {}
void UiCanvas::setStrokeColor(UiColor c) noexcept { strokeColor = c; }
void UiCanvas::setLineWidth(int w) noexcept { lineWidth = w; }
void UiCanvas::setLineStyle(UiLineStyle s) noexcept { lineStyle = s; }
void UiCanvas::setFillColor(UiColor c) noexcept { fillColor = c; }
void UiCanvas::setTextColor(UiColor c) noexcept { textColor = c; }
void UiCanvas::setDrawMode(UiDrawMode m) noexcept { drawMode = m; }
void UiCanvas::setClipRect(const UiRect& r) noexcept { clipRect = r; }
void UiCanvas::resetClipRect() noexcept { clipRect = frameClip; }
void UiCanvas::setFont(UiFontId id, int size) noexcept
{
    fontId = id;
    fontSize = size;
}
int UiCanvas::textWidth(const char*) noexcept { return 0; }
void UiCanvas::drawText(const char*, const UiRect&, bool, UiTextAlign) noexcept {}
int UiCanvas::mouseState() noexcept { return 0; }
void UiCanvas::cursorPosition(UiPoint& point) noexcept { point = {}; }
bool UiCanvas::detectDoubleClick() noexcept { return false; }
void UiCanvas::copyPixels(const UiRect&, const std::uint32_t*, int, int, int, UiPoint,
                          const std::uint8_t*) noexcept
{
}
void UiCanvas::applyPen() noexcept {}
void UiCanvas::noteTouched(const UiRect&) noexcept {}
