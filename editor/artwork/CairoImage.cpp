/*
 * Copies pixels into an RGB24 surface row by row and back out again, so that Cairo can draw on
 * them in between. Rows are found by Cairo's own stride, which may be wider than the pixels.
 */
#include "editor/artwork/CairoImage.h"

#include <cstring>

namespace tessivane {

CairoImage::CairoImage(const RgbImage& start)
{
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, start.width, start.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < start.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < start.width; ++x)
            row[x] = start.at(x, y) & 0xffffff;
    }
    // Tells Cairo that the pixels were written directly, before a context draws on them.
    cairo_surface_mark_dirty(surface);
    cr = cairo_create(surface);
}

CairoImage::~CairoImage()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

RgbImage CairoImage::image() const
{
    // Finishes pending drawing so that the pixels read below are up to date.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    RgbImage out(w, h);
    for (int y = 0; y < h; ++y) {
        // The top byte of an RGB24 pixel is unused and may hold anything, so it is masked off.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            out.at(x, y) = row[x] & 0xffffff;
    }
    return out;
}

} // namespace tessivane
