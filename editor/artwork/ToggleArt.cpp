#include "editor/artwork/ToggleArt.h"

#include "editor/artwork/CellStrip.h"
#include "editor/artwork/Paint.h"

#include <cmath>

namespace tessivane {

namespace {

constexpr double kNutRadius = 8.5;
constexpr double kBushingRadius = 5.0;
constexpr double kTipMargin = 6.0;  // from the image's edge to the bat's centre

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

// The lever's outline grown by `grow`: a shaft narrowing a little towards the bat, and the bat,
// a rounded end wider than the shaft. The two are filled one after the other with `source`.
void fillLever(cairo_t* cr, double cx, double cy, double tipY, double grow, cairo_pattern_t* source)
{
    const double baseHalf = 2.9 + grow;
    const double neckHalf = 2.3 + grow;
    const double dir = tipY < cy ? -1.0 : 1.0;
    const double neckY = tipY - dir * 3.0;
    cairo_set_source(cr, source);
    cairo_move_to(cr, cx - baseHalf, cy);
    cairo_line_to(cr, cx - neckHalf, neckY);
    cairo_line_to(cr, cx + neckHalf, neckY);
    cairo_line_to(cr, cx + baseHalf, cy);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, tipY);
    cairo_scale(cr, 1.0, 1.2);
    cairo_arc(cr, 0, 0, 4.1 + grow, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
}

void drawLever(cairo_t* cr, double cx, double cy, double tipY)
{
    // The lever's shadow falls below and to the right; a dark edge around the lever; then the
    // chrome: a bright streak left of the middle, dark towards the right.
    cairo_pattern_t* shadow = cairo_pattern_create_rgba(0, 0, 0, 0.42);
    cairo_save(cr);
    cairo_translate(cr, 1.3, 2.2);
    fillLever(cr, cx, cy, tipY, 0.3, shadow);
    cairo_restore(cr);
    cairo_pattern_destroy(shadow);
    cairo_pattern_t* edge = cairo_pattern_create_rgba(0, 0, 0, 0.4);
    fillLever(cr, cx, cy, tipY, 0.5, edge);
    cairo_pattern_destroy(edge);
    cairo_pattern_t* chrome = cairo_pattern_create_linear(cx - 4.0, 0, cx + 4.0, 0);
    paint::stop(chrome, 0.0, {96, 99, 104});
    paint::stop(chrome, 0.32, {244, 245, 246});
    paint::stop(chrome, 0.55, {168, 171, 176});
    paint::stop(chrome, 0.8, {92, 95, 100});
    paint::stop(chrome, 1.0, {52, 54, 58});
    fillLever(cr, cx, cy, tipY, 0.0, chrome);
    cairo_pattern_destroy(chrome);

    // The light from above catches the top of the bat.
    cairo_save(cr);
    cairo_translate(cr, cx - 0.9, tipY - 1.6);
    cairo_scale(cr, 1.0, 0.7);
    cairo_arc(cr, 0, 0, 1.6, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_fill(cr);
}

}  // namespace

RgbImage toggle_art::strip(const RgbImage& panel, const Box& place, UiScale scale)
{
    const double cx = 0.5 * place.width();
    const double cy = 0.5 * place.height();
    return cellStrip(panel, place, 2, scale, [&](cairo_t* cr, int image) {
        drawNut(cr, cx, cy);
        const double tipY = image == 0 ? kTipMargin : place.height() - kTipMargin;
        drawLever(cr, cx, cy, tipY);
    });
}

} // namespace tessivane
