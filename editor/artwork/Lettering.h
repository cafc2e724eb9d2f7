#pragma once

// Legends in Liberation Sans through fontconfig, with optional letter spacing (drawn glyph by
// glyph) and fixed font options, so that the text comes out the same whatever the desktop's
// font settings say.

#include <cairo.h>

namespace tessivane {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    double size = 9.0;       // em size in pixels
    bool bold = false;
    double spacing = 0.0;    // extra pixels after every glyph but the last; whole pixels keep
                             // the gaps even, as glyphs are placed on whole pixels
};

namespace lettering {
// Selects the face, size and options of `style` into `cr`.
void select(cairo_t* cr, const TextStyle& style);
// The advance width of `text` (UTF-8) in `style`, spacing included.
double width(cairo_t* cr, const char* text, const TextStyle& style);
// Draws `text` on the baseline y; x is its left end, centre or right end by `align`. The start
// is rounded to whole pixels so that hinted glyphs stay crisp. Returns the left end used.
double draw(cairo_t* cr, const char* text, double x, double baseline, const TextStyle& style,
            TextAlign align = TextAlign::Left);
}  // namespace lettering

} // namespace tessivane
