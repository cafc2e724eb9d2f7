/*
 * Draws a rotary knob in two parts that share one angle rule: the seat goes onto the panel, and
 * the strip repeats the knob over a crop of that panel, once per frame. The panel must therefore
 * be painted, seats included, before a strip is made. Pointer angles count counter-clockwise while
 * Cairo's y grows downwards, so the sine is negated wherever a pointer or tick is placed.
 */
#include "editor/artwork/KnobArt.h"

#include "editor/artwork/CellStrip.h"
#include "editor/artwork/Paint.h"

#include <cmath>

namespace tessivane {

namespace {

constexpr double kRimRadius = 13.5;
constexpr double kCapRadius = 10.6;
constexpr double kTickInner = 16.2;
constexpr double kTickOuter = 18.6;
constexpr int kTicks = 11;
constexpr int kRidges = 40;

constexpr Rgb kShadow{0, 0, 0};
constexpr Rgb kTick{128, 132, 138};
constexpr Rgb kRimTop{104, 107, 112};
constexpr Rgb kRimBottom{22, 23, 25};
constexpr Rgb kCapLight{70, 72, 77};
constexpr Rgb kCapDark{30, 31, 34};
constexpr Rgb kPointer{240, 241, 242};

// Paints from back to front: rim, knurling, cap, highlight, pointer. Only the pointer depends on
// the angle, so the light stays put while the knob turns.
void drawKnob(cairo_t* cr, double cx, double cy, double degrees)
{
    // Rim: light from above, with fine knurling.
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, cy - kRimRadius, 0, cy + kRimRadius);
    paint::stop(rim, 0.0, kRimTop);
    paint::stop(rim, 1.0, kRimBottom);
    cairo_arc(cr, cx, cy, kRimRadius, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    cairo_save(cr);
    cairo_arc(cr, cx, cy, kRimRadius - 0.2, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_set_line_width(cr, 0.9);
    for (int i = 0; i < kRidges; ++i) {
        // Forty ridges are 9 degrees apart; the half step puts the first at 4.5 degrees, so none
        // lies exactly on an axis.
        const double a = 2 * M_PI * (i + 0.5) / kRidges;
        cairo_move_to(cr, cx + std::cos(a) * (kCapRadius + 0.5), cy + std::sin(a) * (kCapRadius + 0.5));
        cairo_line_to(cr, cx + std::cos(a) * kRimRadius, cy + std::sin(a) * kRimRadius);
    }
    paint::source(cr, kShadow, 0.42);
    cairo_stroke(cr);
    cairo_restore(cr);

    // Outline of the rim against the panel.
    cairo_arc(cr, cx, cy, kRimRadius - 0.4, 0, 2 * M_PI);
    cairo_set_line_width(cr, 0.8);
    paint::source(cr, kShadow, 0.5);
    cairo_stroke(cr);

    // Cap: a dark dome lit from the upper left, with a fine dark edge where it meets the rim.
    cairo_pattern_t* cap = cairo_pattern_create_radial(cx - 3.5, cy - 4.5, 1.0, cx, cy, kCapRadius);
    paint::stop(cap, 0.0, kCapLight);
    paint::stop(cap, 1.0, kCapDark);
    cairo_arc(cr, cx, cy, kCapRadius, 0, 2 * M_PI);
    cairo_set_source(cr, cap);
    // Keeps the circle so that the edge stroke below can use it again.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(cap);
    cairo_set_line_width(cr, 0.9);
    paint::source(cr, kShadow, 0.65);
    cairo_stroke(cr);

    // A soft highlight on the top of the cap's edge.
    cairo_arc(cr, cx, cy, kCapRadius - 0.9, paint::radians(-150), paint::radians(-30));
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
    cairo_stroke(cr);

    // Pointer: a light line from near the centre to the cap's edge.
    const double a = paint::radians(degrees);
    const double dx = std::cos(a);
    const double dy = -std::sin(a);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A wider dark stroke, 0.6 lower, goes first and shows as a shadow around the light one.
    cairo_set_line_width(cr, 2.6);
    paint::source(cr, kShadow, 0.35);
    cairo_move_to(cr, cx + dx * 3.5, cy + dy * 3.5 + 0.6);
    cairo_line_to(cr, cx + dx * 10.0, cy + dy * 10.0 + 0.6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.7);
    paint::source(cr, kPointer);
    cairo_move_to(cr, cx + dx * 3.5, cy + dy * 3.5);
    cairo_line_to(cr, cx + dx * 10.0, cy + dy * 10.0);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

}  // namespace

double knob_art::pointerDegrees(int frame, int frames)
{
    // Needs at least two frames, as the divisor is frames - 1. With 51 frames one step is 5.4
    // degrees: frame 10 gives 225 - 54 = 171.
    return 225.0 - 270.0 * frame / (frames - 1);
}

void knob_art::drawSeat(cairo_t* cr, double cx, double cy)
{
    // Drop shadow, below and a little to the right of the knob.
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx + 0.4, cy + 1.6, kRimRadius - 2.0, cx + 0.4, cy + 1.6, kRimRadius + 2.6);
    paint::stop(shadow, 0.0, kShadow, 0.6);
    paint::stop(shadow, 1.0, kShadow, 0.0);
    cairo_arc(cr, cx + 0.4, cy + 1.6, kRimRadius + 2.6, 0, 2 * M_PI);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    // Scale: eleven ticks from seven to five o'clock, the ends and the middle longer.
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i < kTicks; ++i) {
        // Uses the pointer's own rule with 11 positions, so tick i lines up with frame 5 * i of
        // 51: tick 2 and frame 10 are both at 171 degrees.
        const double a = paint::radians(pointerDegrees(i, kTicks));
        const bool major = i == 0 || i == kTicks / 2 || i == kTicks - 1;
        const double inner = major ? kTickInner - 0.4 : kTickInner + 0.6;
        cairo_move_to(cr, cx + std::cos(a) * inner, cy - std::sin(a) * inner);
        cairo_line_to(cr, cx + std::cos(a) * kTickOuter, cy - std::sin(a) * kTickOuter);
        paint::source(cr, kTick, major ? 1.0 : 0.75);
        cairo_stroke(cr);
    }
}

RgbImage knob_art::strip(const RgbImage& panel, const layout::KnobPlace& place, UiScale scale)
{
    // The knob's centre measured from its own corner, the origin that cellStrip gives each cell.
    const double c = 0.5 * layout::kKnobSide;
    return cellStrip(panel, place.box(), layout::kKnobFrames, scale,
                     [&](cairo_t* cr, int frame) { drawKnob(cr, c, c, pointerDegrees(frame)); });
}

} // namespace tessivane
