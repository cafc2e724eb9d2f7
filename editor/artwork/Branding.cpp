#include "editor/artwork/Branding.h"

#include "editor/artwork/Colors.h"
#include "editor/artwork/Lettering.h"
#include "editor/artwork/Paint.h"

#include <cmath>

namespace tessivane {

namespace {
// The largest size the wordmark's name is set in.
constexpr double kWordmarkSize = 11.0;
}  // namespace

void branding::drawMark(cairo_t* cr, double cx, double cy, double radius)
{
    cairo_save(cr);
    // Ring.
    cairo_set_line_width(cr, std::max(1.2, radius * 0.16));
    cairo_arc(cr, cx, cy, radius - 0.5 * std::max(1.2, radius * 0.16), 0, 2 * M_PI);
    paint::source(cr, colors::kTitle);
    cairo_stroke(cr);

    // A wave and its fainter echo, clipped to the inside of the ring.
    cairo_arc(cr, cx, cy, radius * 0.72, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double amplitude = radius * 0.32;
    for (int echo = 0; echo < 2; ++echo) {
        const double shift = echo * radius * 0.42;
        cairo_new_path(cr);
        for (int i = 0; i <= 24; ++i) {
            const double t = i / 24.0;
            const double x = cx - radius + 2 * radius * t;
            const double y = cy + shift - amplitude * std::sin(2 * M_PI * t) * (1.0 - 0.5 * echo);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_set_line_width(cr, std::max(1.1, radius * (echo == 0 ? 0.15 : 0.11)));
        paint::source(cr, echo == 0 ? colors::kViewLine : colors::kViewLabel, echo == 0 ? 1.0 : 0.8);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void branding::drawWordmark(cairo_t* cr, const Box& box)
{
    const double radius = 0.5 * box.height() - 3.0;
    const double cx = box.left + 2.0 + radius;
    const double cy = box.centerY();
    drawMark(cr, cx, cy, radius);

    // The name on one line, as large as fits between the mark and the box's right edge.
    const double textLeft = cx + radius + 6.0;
    TextStyle style{kWordmarkSize, true, 0.0};
    const double room = box.right - 1.0 - textLeft;
    while (style.size > 6.0 && lettering::width(cr, kMakerWord, style) > room)
        style.size -= 0.5;
    paint::source(cr, colors::kTitle);
    lettering::draw(cr, kMakerWord, textLeft, cy + 0.36 * style.size, style);
}

} // namespace tessivane
