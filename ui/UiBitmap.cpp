#include "ui/UiBitmap.h"

#include "ui/BmpReader.h"
#include "ui/UiCanvas.h"
#include "ui/UiColor.h"
#include "ui/UiResource.h"

#include <new>

namespace tessivane {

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
    if (refCount <= 0)
        return;
    if (--refCount == 0)
        delete this;
}

std::uint32_t UiBitmap::pixelAt(int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height || !ensurePixels())
        return 0;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

void UiBitmap::draw(UiCanvas* canvas, const UiRect& rect, UiPoint source)
{
    if (!canvas || !ensurePixels())
        return;
    canvas->copyPixels(rect, pixels.data(), width, height, width, source, nullptr);
}

void UiBitmap::drawTransparent(UiCanvas* canvas, const UiRect& rect, UiPoint source)
{
    if (!canvas || !ensurePixels())
        return;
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
