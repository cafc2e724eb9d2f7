#pragma once

// A picture loaded from the bitmap resources embedded in the library, shared by reference
// count (1 at creation; the holder that lets go calls release, reaching 0 destroys it). A
// resource that is missing or cannot be read gives a 0 x 0 bitmap that draws nothing.
// A resource's pixels are decoded when first drawn or read, so that the many instances of a
// plug-in whose editors stay closed hold only the resource's size. [main-thread]

#include "ui/UiPoint.h"
#include "ui/UiRect.h"
#include "ui/UiScale.h"

#include <cstdint>
#include <vector>

namespace tessivane {

class UiCanvas;

// The bitmap drawn anew for a factor other than 1x, in physical pixels, for the panel place
// where it is shown: its 1x images (cells `cellHeight` rows high, stacked from the top; the
// whole height for a single picture) sit at panel point `origin`, and each cell is drawn as
// the physical pixels that place covers, `cellPhysicalHeight` rows, stacked the same way.
struct UiScaledPixels {
    UiScale scale;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
    UiPoint origin;
    int cellHeight = 0;
    int cellPhysicalHeight = 0;
};

class UiBitmap {
public:
    // Loads resource `resourceId` (its low 16 bits) from the embedded table.
    explicit UiBitmap(int resourceId);
    // A bitmap of the given pixels (0x00RRGGBB, rows top to bottom), e.g. drawn by code.
    UiBitmap(int width, int height, const std::uint32_t* pixels);

    UiBitmap(const UiBitmap&) = delete;
    UiBitmap& operator=(const UiBitmap&) = delete;

    void retain() noexcept { ++refCount; }
    // Nothing when the count is already 0 or less; reaching 0 deletes the bitmap.
    void release() noexcept;
    int getRefCount() const noexcept { return refCount; }

    int getResourceId() const noexcept { return resourceId; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    bool isLoaded() const noexcept { return loaded; }
    // Whether a transparent drawing has built the mask yet (it is built once).
    bool hasMask() const noexcept { return !mask.empty(); }
    // The pixel at (x, y), 0x00RRGGBB; 0 outside.
    std::uint32_t pixelAt(int x, int y) const noexcept;

    // The picture drawn for `pixels.scale`, used wherever a canvas of that factor draws this
    // bitmap. A scaled canvas draws nothing of a bitmap that has no picture for its factor:
    // a 1x image is never enlarged.
    void setScaled(UiScaledPixels pixels);
    void dropScaled() noexcept;
    bool hasScaled(UiScale scale) const noexcept { return !scaled.pixels.empty() && scaled.scale == scale; }

    // Copies the area of `rect`'s size starting at `source` in the bitmap to `rect`.
    void draw(UiCanvas* canvas, const UiRect& rect, UiPoint source = UiPoint(0, 0));
    // The same, leaving out every pixel of exactly colorTransparent (255, 255, 255).
    void drawTransparent(UiCanvas* canvas, const UiRect& rect, UiPoint source = UiPoint(0, 0));

private:
    ~UiBitmap() = default;
    // The pixels, decoded from the resource on first use; false when there are none (or the
    // memory for them cannot be had).
    bool ensurePixels() const noexcept;
    void buildMask();
    // Copies from the scaled picture; false when the canvas's factor has none.
    bool drawScaled(UiCanvas* canvas, const UiRect& rect, UiPoint source, bool transparent);

    int resourceId = 0;
    int refCount = 1;
    int width = 0;
    int height = 0;
    bool loaded = false;
    const std::uint8_t* resourceData = nullptr;
    std::size_t resourceSize = 0;
    mutable std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> mask;  // 1 where the pixel is left out
    UiScaledPixels scaled;
    std::vector<std::uint8_t> scaledMask;
};

} // namespace tessivane
