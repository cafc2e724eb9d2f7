#pragma once

// A Cairo drawing context on an RgbImage: the image's pixels are copied into a Cairo RGB24
// surface, drawn on, and read back with `image()`.

#include "editor/artwork/RgbImage.h"

#include <cairo.h>

namespace tessivane {

class CairoImage {
public:
    explicit CairoImage(const RgbImage& start);
    ~CairoImage();
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;

    cairo_t* context() const { return cr; }
    RgbImage image() const;

private:
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

} // namespace tessivane
