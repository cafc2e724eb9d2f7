/*
 * Holds one picture and copies parts of it to a canvas, with or without its white pixels. Two
 * separate sets of pixels are kept: the 1x image, decoded on demand by ensurePixels, and a picture
 * for one other scale, handed in through setScaled. The canvas's scale decides which set a drawing
 * uses, and neither stands in for the other. Each set has its own mask, built at the first
 * transparent drawing.
 */
#include "ui/UiBitmap.h"

#include "ui/BmpReader.h"
#include "ui/UiCanvas.h"
#include "ui/UiColor.h"
#include "ui/UiResource.h"

#include <new>

namespace tessivane {

// Only the header is examined here. The resource bytes are not copied, so they must outlive the
// bitmap. The lookup uses the low 16 bits (0x10005 finds 5), while resourceId keeps the full
// number.
UiBitmap::UiBitmap(int id) : resourceId(id)
{
    const UiResource* resource = uiFindResource(id & 0xffff);
    int w = 0;
    int h = 0;
    if (!resource || !bmp_reader::inspect(resource->data, resource->size, w, h))
        return;
    width = w;
    height = h;
    resourceData = resource->data;
    resourceSize = resource->size;
    loaded = true;
}

// Callable from const readers because pixels is mutable. A failure is not remembered: the bitmap
// stays empty and the next drawing tries again.
bool UiBitmap::ensurePixels() const noexcept
{
    if (!pixels.empty())
        return true;
    if (!loaded || !resourceData)
        return false;
    try {
        BmpImage image;
        if (!bmp_reader::decode(resourceData, resourceSize, image))
            return false;
        pixels = std::move(image.pixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The pixels are copied, so source is needed only during the call; it must hold w * h values
// without row padding.
UiBitmap::UiBitmap(int w, int h, const std::uint32_t* source)
{
    if (w <= 0 || h <= 0 || !source)
        return;
    width = w;
    height = h;
    pixels.assign(source, source + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    loaded = true;
}

void UiBitmap::release() noexcept
{
    // The object may be gone once this returns, so the caller must not touch it afterwards. The
    // count is a plain int, not atomic.
    if (refCount <= 0)
        return;
    if (--refCount == 0)
        delete this;
}

std::uint32_t UiBitmap::pixelAt(int x, int y) const noexcept
{
    // Bounds come first, so a point outside does not cause the image to be decoded.
    if (x < 0 || y < 0 || x >= width || y >= height || !ensurePixels())
        return 0;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

// The old mask belongs to the old picture; emptied, it is rebuilt at the next transparent drawing.
void UiBitmap::setScaled(UiScaledPixels picture)
{
    scaled = std::move(picture);
    scaledMask.clear();
}

void UiBitmap::dropScaled() noexcept
{
    scaled = UiScaledPixels{};
    scaledMask = {};
}

bool UiBitmap::drawScaled(UiCanvas* canvas, const UiRect& rect, UiPoint source, bool transparent)
{
    const UiScale s = canvas->getScale();
    // The height test also guards the division below.
    if (!hasScaled(s) || scaled.cellHeight <= 0)
        return false;
    if (transparent && scaledMask.empty()) {
        const std::uint32_t skip = colorTransparent.pixel();
        scaledMask.resize(scaled.pixels.size());
        for (std::size_t i = 0; i < scaled.pixels.size(); ++i)
            scaledMask[i] = (scaled.pixels[i] & 0xffffffu) == skip ? 1 : 0;
    }
    // The source point in the picture: its cell, then the physical offset of the point within
    // the cell's place on the panel.
    const int cell = source.v >= 0 ? source.v / scaled.cellHeight : -1;
    // With cells 40 rows high, source.v 90 is cell 2, row 10. Above the picture, -3 is cell -1,
    // row 37; plain division would have truncated to cell 0.
    const int within = source.v - cell * scaled.cellHeight;
    const UiPoint o = scaled.origin;
    // Converts two panel positions and subtracts them, instead of converting the distance, so that
    // rounding falls as it does at the cell's real place on the panel.
    const UiPoint physical{s.toPhysical(o.h + source.h) - s.toPhysical(o.h),
                           cell * scaled.cellPhysicalHeight + s.toPhysical(o.v + within) - s.toPhysical(o.v)};
    canvas->copyPhysicalPixels(canvas->toPhysical(rect), scaled.pixels.data(), scaled.width, scaled.height,
                               scaled.width, physical, transparent ? scaledMask.data() : nullptr);
    return true;
}

void UiBitmap::draw(UiCanvas* canvas, const UiRect& rect, UiPoint source)
{
    if (!canvas)
        return;
    if (!canvas->getScale().isOne()) {
        // The result is ignored on purpose: without a picture for this scale nothing is drawn.
        drawScaled(canvas, rect, source, false);
        return;
    }
    if (!ensurePixels())
        return;
    canvas->copyPixels(rect, pixels.data(), width, height, width, source, nullptr);
}

void UiBitmap::drawTransparent(UiCanvas* canvas, const UiRect& rect, UiPoint source)
{
    if (!canvas)
        return;
    if (!canvas->getScale().isOne()) {
        drawScaled(canvas, rect, source, true);
        return;
    }
    if (!ensurePixels())
        return;
    // Built after ensurePixels, from which it takes its size. The 1x pixels do not change once
    // present, so one mask lasts.
    if (mask.empty())
        buildMask();
    canvas->copyPixels(rect, pixels.data(), width, height, width, source, mask.data());
}

void UiBitmap::buildMask()
{
    const std::uint32_t skip = colorTransparent.pixel();
    mask.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        mask[i] = (pixels[i] & 0xffffffu) == skip ? 1 : 0;
}

} // namespace tessivane
