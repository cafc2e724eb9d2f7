#pragma once

// The whole panel (633 x 291) in true colour: brushed dark metal, the three recessed screens
// with their grids and axis labels, the six group frames, knob scales and names, the value
// read-out strips, the switch legends, the maker's wordmark and the product name.

#include "tools/artwork/RgbImage.h"

namespace tessivane {

namespace panel_art {
RgbImage paint();
}

} // namespace tessivane
