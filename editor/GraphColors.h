#pragma once

// The colours the three graph views draw in; the panel's screens are built around them.

#include "ui/UiColor.h"

namespace graph_colors {

inline constexpr UiColor kFill{8, 90, 120};
inline constexpr UiColor kLine{16, 189, 255};
inline constexpr UiColor kReference{15, 143, 207};  // dotted 0 dB line
inline constexpr UiColor kMarker{255, 128, 0};      // shelf centres, direct sound
inline constexpr UiColor kLabel{15, 143, 207};

} // namespace graph_colors
