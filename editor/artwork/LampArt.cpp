/*
 * Builds the lamp's two cells, each on a fresh crop of the panel: first the bezel, the same in
 * both, then the lens in its dark or lit colours. The lit cell also gets a glow, which has to come
 * last because it lies over both lens and bezel.
 */
#include "editor/artwork/LampArt.h"

#include "editor/artwork/CellStrip.h"
#include "editor/artwork/Paint.h"

#include <cmath>

namespace tessivane {

namespace {

constexpr double kBezelRadius = 10.0;
constexpr double kLensRadius = 6.6;
// Below 13, half the side of a 26-pixel cell, so the glow ends before the cell's edge.
constexpr double kGlowRadius = 12.6;

void drawBezel(cairo_t* cr, double cx, double cy)
{
    // Shadow on the panel, then a turned metal ring lit from above, then the dark seat.
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx, cy + 1.2, kBezelRadius - 1.5, cx, cy + 1.2, kBezelRadius + 2.2);
    paint::stop(shadow, 0.0, {0, 0, 0}, 0.55);
    paint::stop(shadow, 1.0, {0, 0, 0}, 0.0);
    cairo_arc(cr, cx, cy + 1.2, kBezelRadius + 2.2, 0, 2 * M_PI);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    cairo_pattern_t* ring = cairo_pattern_create_linear(0, cy - kBezelRadius, 0, cy + kBezelRadius);
    paint::stop(ring, 0.0, {150, 153, 158});
    paint::stop(ring, 0.5, {78, 80, 85});
    paint::stop(ring, 1.0, {34, 35, 38});
    cairo_arc(cr, cx, cy, kBezelRadius, 0, 2 * M_PI);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);

    // The seat's radius of 8 leaves a metal ring 2 wide outside it and a dark gap 1.4 wide around
    // the lens. Its gradient is dark at the top, the reverse of the ring, which makes it look
    // sunken.
    cairo_pattern_t* seat = cairo_pattern_create_linear(0, cy - kLensRadius, 0, cy + kLensRadius);
    paint::stop(seat, 0.0, {10, 10, 11});
    paint::stop(seat, 1.0, {60, 62, 66});
    cairo_arc(cr, cx, cy, kLensRadius + 1.4, 0, 2 * M_PI);
    cairo_set_source(cr, seat);
    cairo_fill(cr);
    cairo_pattern_destroy(seat);
}

void drawLens(cairo_t* cr, double cx, double cy, bool lit)
{
    // The inner circle sits up and to the left of the centre, so the bright spot appears
    // off-centre, as under a light from that side.
    cairo_pattern_t* lens = cairo_pattern_create_radial(cx - 1.2, cy - 1.6, 0.5, cx, cy, kLensRadius);
    if (lit) {
        paint::stop(lens, 0.0, {255, 226, 206});
        paint::stop(lens, 0.35, {255, 70, 48});
        paint::stop(lens, 1.0, {178, 14, 10});
    } else {
        paint::stop(lens, 0.0, {112, 30, 28});
        paint::stop(lens, 0.5, {72, 12, 11});
        paint::stop(lens, 1.0, {38, 6, 6});
    }
    cairo_arc(cr, cx, cy, kLensRadius, 0, 2 * M_PI);
    cairo_set_source(cr, lens);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);

    // A small reflection of the light above.
    cairo_pattern_t* gleam = cairo_pattern_create_radial(cx - 2.0, cy - 2.6, 0.0, cx - 2.0, cy - 2.6, 2.6);
    paint::stop(gleam, 0.0, {255, 255, 255}, lit ? 0.7 : 0.35);
    paint::stop(gleam, 1.0, {255, 255, 255}, 0.0);
    cairo_arc(cr, cx - 2.0, cy - 2.6, 2.6, 0, 2 * M_PI);
    cairo_set_source(cr, gleam);
    cairo_fill(cr);
    cairo_pattern_destroy(gleam);

    if (lit) {
        // The glow spills over the bezel and fades out inside the image.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, kLensRadius - 1.0, cx, cy, kGlowRadius);
        // The stops run from radius 5.6 to 12.6, so the middle one falls at 5.6 + 0.45 * 7 = 8.75,
        // just outside the seat. Inside 5.6 the first colour continues and tints the lens.
        paint::stop(glow, 0.0, {255, 60, 40}, 0.55);
        paint::stop(glow, 0.45, {255, 40, 24}, 0.22);
        paint::stop(glow, 1.0, {255, 30, 20}, 0.0);
        cairo_arc(cr, cx, cy, kGlowRadius, 0, 2 * M_PI);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
}

}  // namespace

RgbImage lamp_art::strip(const RgbImage& panel, const Box& place, UiScale scale)
{
    const double cx = 0.5 * place.width();
    const double cy = 0.5 * place.height();
    return cellStrip(panel, place, 2, scale, [&](cairo_t* cr, int image) {
        drawBezel(cr, cx, cy);
        drawLens(cr, cx, cy, image == 1);
    });
}

} // namespace tessivane
