#pragma once

// The whole panel (633 x 291) in true colour: brushed dark metal, the three recessed screens
// with their grids and axis labels, the six group frames, knob scales and names, the value
// read-out strips, the switch legends, the maker's wordmark and the product name.

#include "editor/artwork/RgbImage.h"
#include "ui/UiScale.h"

namespace tessivane {

namespace panel_art {
// At 1x the committed panel's true colours; at another scale the same drawing at physical
// resolution, toPhysical(633) x toPhysical(291) pixels.
RgbImage paint(UiScale scale = {});
}

} // namespace tessivane
