/*
 * Draws a toggle switch in two positions over the piece of panel it covers, and stacks the two
 * images into one strip, lever up first. strip() crops that piece once, and for each position
 * draws the nut and then the lever on a canvas made from it, so the lever covers the bushing it
 * comes out of. Coordinates are relative to the image, with y growing downwards, and both images
 * share the same centre so that only the lever moves.
 */
#include "tools/artwork/ToggleArt.h"

#include "tools/artwork/CairoImage.h"
#include "tools/artwork/Paint.h"

#include <cmath>

namespace {

constexpr double kNutRadius = 8.0;
constexpr double kBushingRadius = 4.6;
constexpr double kTipMargin = 5.5;  // from the image's edge to the tip's centre

// Leaves the path in `cr` for the caller to fill and stroke. Starting at 30 degrees puts corners
// at the top and bottom, so at radius 8 the shape spans cy - 8 to cy + 8, just what the nut's
// gradient covers.
void hexagon(cairo_t* cr, double cx, double cy, double radius)
{
    for (int i = 0; i < 6; ++i) {
        const double a = paint::radians(30.0 + 60.0 * i);
        if (i == 0)
            cairo_move_to(cr, cx + radius * std::cos(a), cy + radius * std::sin(a));
        else
            cairo_line_to(cr, cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    cairo_close_path(cr);
}

void drawNut(cairo_t* cr, double cx, double cy)
{
    // Shadow, a hex nut lit from above and the round bushing the lever comes out of.
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx + 0.5, cy + 1.5, kNutRadius - 2.0, cx + 0.5, cy + 1.5, kNutRadius + 2.5);
    paint::stop(shadow, 0.0, {0, 0, 0}, 0.55);
    paint::stop(shadow, 1.0, {0, 0, 0}, 0.0);
    // The disc ends where the gradient reaches zero opacity, so the shadow has no hard edge.
    cairo_arc(cr, cx + 0.5, cy + 1.5, kNutRadius + 2.5, 0, 2 * M_PI);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    cairo_pattern_t* nut = cairo_pattern_create_linear(0, cy - kNutRadius, 0, cy + kNutRadius);
    paint::stop(nut, 0.0, {176, 179, 184});
    paint::stop(nut, 0.5, {104, 107, 112});
    paint::stop(nut, 1.0, {48, 49, 53});
    hexagon(cr, cx, cy, kNutRadius);
    cairo_set_source(cr, nut);
    // Keeps the path for the outline below. The context holds its own reference to the source, so
    // the pattern may be released before the stroke.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(nut);
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);

    cairo_pattern_t* bushing = cairo_pattern_create_linear(0, cy - kBushingRadius, 0, cy + kBushingRadius);
    paint::stop(bushing, 0.0, {40, 41, 44});
    paint::stop(bushing, 1.0, {150, 153, 158});
    cairo_arc(cr, cx, cy, kBushingRadius, 0, 2 * M_PI);
    cairo_set_source(cr, bushing);
    cairo_fill(cr);
    cairo_pattern_destroy(bushing);
}

void drawLever(cairo_t* cr, double cx, double cy, double tipY)
{
    const double dir = tipY < cy ? -1.0 : 1.0;
    const double baseHalf = 2.3;
    const double tipHalf = 3.3;

    // The lever's shadow falls below and to the right.
    cairo_save(cr);
    // Moves only the shadow; the restore below puts the lever itself back on its centre.
    cairo_translate(cr, 1.2, 2.0);
    cairo_move_to(cr, cx - baseHalf, cy);
    cairo_line_to(cr, cx - tipHalf, tipY);
    cairo_line_to(cr, cx + tipHalf, tipY);
    cairo_line_to(cr, cx + baseHalf, cy);
    cairo_close_path(cr);
    cairo_arc(cr, cx, tipY, tipHalf + 0.6, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    cairo_restore(cr);

    // Chrome: light on the left, dark on the right, across the lever.
    cairo_pattern_t* chrome = cairo_pattern_create_linear(cx - tipHalf, 0, cx + tipHalf, 0);
    // The gradient spans the tip's width and also fills the bat, so the bands run on from shaft to
    // end; the pattern is released only after that second use.
    paint::stop(chrome, 0.0, {120, 123, 128});
    paint::stop(chrome, 0.3, {236, 238, 240});
    paint::stop(chrome, 0.6, {150, 153, 158});
    paint::stop(chrome, 1.0, {62, 64, 68});
    cairo_move_to(cr, cx - baseHalf, cy);
    cairo_line_to(cr, cx - tipHalf + 0.6, tipY);
    cairo_line_to(cr, cx + tipHalf - 0.6, tipY);
    cairo_line_to(cr, cx + baseHalf, cy);
    cairo_close_path(cr);
    cairo_set_source(cr, chrome);
    cairo_fill(cr);

    // The bat: a rounded end, a little wider than the shaft.
    cairo_arc(cr, cx, tipY, tipHalf + 0.4, 0, 2 * M_PI);
    cairo_set_source(cr, chrome);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(chrome);
    cairo_set_line_width(cr, 0.7);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_stroke(cr);
    cairo_arc(cr, cx - 1.0, tipY - dir * 0.0 - 1.0, 1.3, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
}

}  // namespace

RgbImage toggle_art::strip(const RgbImage& panel, const Box& place)
{
    const RgbImage seat = panel.crop(place.left, place.top, place.width(), place.height());
    RgbImage out(place.width(), 2 * place.height());
    const double cx = 0.5 * place.width();
    const double cy = 0.5 * place.height();
    for (int image = 0; image < 2; ++image) {
        CairoImage canvas(seat);
        cairo_t* cr = canvas.context();
        drawNut(cr, cx, cy);
        // For a place 55 high the tip lies at 5.5 or 49.5, either side of the centre at 27.5.
        const double tipY = image == 0 ? kTipMargin : place.height() - kTipMargin;
        drawLever(cr, cx, cy, tipY);
        out.paste(canvas.image(), 0, image * place.height());
    }
    return out;
}
