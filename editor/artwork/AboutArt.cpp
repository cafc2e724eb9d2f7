/*
 * Paints the about picture with Cairo and returns it as an image. The plate comes first, then the
 * mark and three lines of text over it. Coordinates are in 1x units throughout; only the image
 * size and the context's scale depend on the factor.
 */
#include "editor/artwork/AboutArt.h"

#include "editor/artwork/Branding.h"
#include "editor/artwork/CairoImage.h"
#include "editor/artwork/Colors.h"
#include "editor/artwork/Lettering.h"
#include "editor/artwork/PanelLayout.h"

#include <string>

namespace tessivane {

RgbImage about_art::paint(UiScale scale)
{
    const int w = layout::kAboutWidth;
    const int h = layout::kAboutHeight;
    // Sized in physical pixels, so a larger factor gives more detail and not a stretched picture.
    CairoImage canvas(RgbImage(scale.toPhysical(w), scale.toPhysical(h)));
    cairo_t* cr = canvas.context();
    if (!scale.isOne())
        cairo_scale(cr, scale.factor(), scale.factor());

    // A dark plate with a fine bevel.
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, 0, h);
    paint::stop(plate, 0.0, {34, 36, 40});
    paint::stop(plate, 1.0, {16, 17, 19});
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, plate);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this only gives up ours.
    cairo_pattern_destroy(plate);
    cairo_set_line_width(cr, 1.0);
    // The half-pixel inset centres the one-unit stroke on the outermost pixels at 1x; the next
    // rectangle, at 1.5, covers the ring just inside.
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    paint::source(cr, {96, 99, 104});
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    paint::source(cr, {8, 8, 9});
    cairo_stroke(cr);

    branding::drawMark(cr, 27.0, 26.5, 17.0);

    paint::source(cr, colors::kProductName);
    lettering::draw(cr, branding::kProduct, 56.0, 24.0, {20.0, true, 0.5});
    const std::string line = std::string("Stereo reverb  \xc2\xb7  version ") + branding::kVersion;
    paint::source(cr, colors::kKnobName);
    lettering::draw(cr, line.c_str(), 57.0, 36.0, {9.0, false, 0.0});
    paint::source(cr, colors::kViewLabel);
    const std::string maker = std::string("\xc2\xa9 ") + branding::kMaker;
    lettering::draw(cr, maker.c_str(), 57.0, 47.0, {9.0, true, 0.0});
    return canvas.image();
}

} // namespace tessivane
