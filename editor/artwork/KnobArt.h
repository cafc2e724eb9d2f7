#pragma once

// The rotary knob: the panel carries its drop shadow and scale (they never move), the film
// strip adds the knob itself, one frame per pointer position over the panel's own pixels.

#include "editor/artwork/PanelLayout.h"
#include "editor/artwork/RgbImage.h"
#include "ui/UiScale.h"

#include <cairo.h>

namespace tessivane {

namespace knob_art {

// The pointer's angle in frame `frame` of `frames`, in degrees counter-clockwise from three
// o'clock: 225 (seven o'clock) in the first frame, 90 in the middle, -45 (five o'clock) last.
double pointerDegrees(int frame, int frames = layout::kKnobFrames);

// Draws the shadow and the scale of a knob centred on (cx, cy) onto the panel.
void drawSeat(cairo_t* cr, double cx, double cy);

// The film strip of the knob at `place`: 51 frames of 39 x 39 stacked from the top.
// `panel` is the panel drawn at `scale`.
RgbImage strip(const RgbImage& panel, const layout::KnobPlace& place, UiScale scale = {});

}  // namespace knob_art

} // namespace tessivane
