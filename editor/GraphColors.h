#pragma once

// The colours the three graph views draw in; the panel's screens are built around them.

#include "ui/UiColor.h"

namespace tessivane {

namespace graph_colors {

inline constexpr UiColor kFill{8, 90, 120};
inline constexpr UiColor kLine{16, 189, 255};
inline constexpr UiColor kReference{15, 143, 207};  // dotted 0 dB line
inline constexpr UiColor kMarker{255, 128, 0};      // shelf centres, direct sound
inline constexpr UiColor kLabel{15, 143, 207};
// The ring around the labels' glyphs: the screens' own near-black, so a label reads over any
// fill (at least 4.5 : 1 against the pixels around it).
inline constexpr UiColor kLabelOutline{6, 16, 25};

} // namespace graph_colors

} // namespace tessivane
