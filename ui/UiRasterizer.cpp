#include "ui/UiRasterizer.h"

void UiRasterizer::setTarget(UiPixelImage* target) noexcept { image_ = target; }
void UiRasterizer::setClip(const UiRect& clip) noexcept { clip_ = clip; }
void UiRasterizer::setPen(std::uint32_t color, int width, UiLineStyle style) noexcept
{
    penColor_ = color;
    penWidth_ = width;
    penStyle_ = style;
}
void UiRasterizer::line(UiPoint, UiPoint) noexcept {}
void UiRasterizer::fillArea(const UiRect&, std::uint32_t) noexcept {}
void UiRasterizer::fillPolygon(const UiPoint*, int, std::uint32_t) noexcept {}
void UiRasterizer::ellipseArc(const UiRect&, UiPoint, UiPoint, bool) noexcept {}
void UiRasterizer::fillEllipse(const UiRect&, UiPoint, UiPoint, bool, std::uint32_t) noexcept {}
void UiRasterizer::setPixel(int, int, std::uint32_t) noexcept {}
UiRect UiRasterizer::takeTouched() noexcept { return {}; }
