#pragma once

// A strip of images of one part drawn over the panel's own pixels at its place, stacked from
// the top. `drawCell(cr, cell)` draws image `cell` in the place's own coordinates (its top-left
// corner at 0, 0). At 1x each image is the place's size; at another scale it is the physical
// pixels the place covers on the scaled panel (ui/UiScale.h), drawn at that resolution.

#include "editor/artwork/CairoImage.h"
#include "editor/artwork/PanelLayout.h"
#include "editor/artwork/RgbImage.h"
#include "ui/UiScale.h"

#include <cairo.h>

namespace tessivane {

template <class DrawCell>
RgbImage cellStrip(const RgbImage& scaledPanel, const Box& place, int cells, UiScale scale, DrawCell drawCell)
{
    const int left = scale.toPhysical(place.left);
    const int top = scale.toPhysical(place.top);
    const int width = scale.toPhysical(place.right) - left;
    const int height = scale.toPhysical(place.bottom) - top;
    const RgbImage seat = scaledPanel.crop(left, top, width, height);
    RgbImage out(width, height * cells);
    for (int cell = 0; cell < cells; ++cell) {
        CairoImage canvas(seat);
        cairo_t* cr = canvas.context();
        if (!scale.isOne()) {
            // Physical = f * (panel point) - the place's physical corner.
            cairo_translate(cr, -left, -top);
            cairo_scale(cr, scale.factor(), scale.factor());
            cairo_translate(cr, place.left, place.top);
        }
        drawCell(cr, cell);
        out.paste(canvas.image(), 0, cell * height);
    }
    return out;
}

} // namespace tessivane
