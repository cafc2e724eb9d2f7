/*
 * Measures and draws text in the same two ways: without spacing the string goes to Cairo whole,
 * with spacing it is split into UTF-8 sequences and advanced one by one. Both set the font
 * themselves through select, so callers need no set-up, but the colour comes from the context's
 * current source.
 */
#include "editor/artwork/Lettering.h"

#include <cmath>
#include <string>

namespace tessivane {

namespace {

constexpr const char* kFace = "Liberation Sans";

// The UTF-8 sequence that starts at text[i].
std::string glyphAt(const char* text, std::size_t& i)
{
    // The lead byte tells the length: 0xE2 shifted right by 4 is 0xE, so three bytes. The loop
    // below also stops at the terminator, so a cut-off sequence does not read past the end.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : 4;
    std::string glyph;
    for (std::size_t k = 0; k < length && text[i]; ++k)
        glyph += text[i++];
    return glyph;
}

}  // namespace

void lettering::select(cairo_t* cr, const TextStyle& style)
{
    cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, style.size);
}

double lettering::width(cairo_t* cr, const char* text, const TextStyle& style)
{
    select(cr, style);
    if (style.spacing == 0.0) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        return extents.x_advance;
    }
    double total = 0.0;
    int glyphs = 0;
    for (std::size_t i = 0; text[i];) {
        const std::string glyph = glyphAt(text, i);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph.c_str(), &extents);
        total += extents.x_advance;
        ++glyphs;
    }
    // No gap follows the last glyph: three glyphs at spacing 1 add 2. Empty text is 0, not minus
    // one gap.
    return glyphs > 0 ? total + style.spacing * (glyphs - 1) : 0.0;
}

double lettering::draw(cairo_t* cr, const char* text, double x, double baseline,
                       const TextStyle& style, TextAlign align)
{
    const double w = width(cr, text, style);
    double left = x;
    if (align == TextAlign::Center)
        left = x - 0.5 * w;
    else if (align == TextAlign::Right)
        left = x - w;
    // Rounded after alignment: centring a width of 33 on 100 gives 83.5, which becomes 84.
    left = std::round(left);
    select(cr, style);
    if (style.spacing == 0.0) {
        cairo_move_to(cr, left, baseline);
        cairo_show_text(cr, text);
        cairo_new_path(cr);
        return left;
    }
    double pen = left;
    for (std::size_t i = 0; text[i];) {
        const std::string glyph = glyphAt(text, i);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph.c_str(), &extents);
        // Only the drawn position is rounded; pen keeps its fraction, so rounding errors do not
        // add up along the text.
        cairo_move_to(cr, std::round(pen), baseline);
        cairo_show_text(cr, glyph.c_str());
        pen += extents.x_advance + style.spacing;
    }
    // Text leaves a current point behind; the next shape must not start from it.
    cairo_new_path(cr);
    return left;
}

} // namespace tessivane
