#pragma once

// The artwork's colours. The screen colours are the graph views' own.

#include "editor/artwork/Paint.h"

namespace tessivane {

namespace colors {

// Panel: dark charcoal, a little lighter at the top.
inline constexpr Rgb kPanelTop{47, 49, 53};
inline constexpr Rgb kPanelBottom{34, 35, 38};
inline constexpr Rgb kBayFill{20, 21, 24};        // the darker band that holds the screens
inline constexpr Rgb kEngraveDark{12, 13, 15};
inline constexpr Rgb kEngraveLight{74, 77, 82};
inline constexpr Rgb kEdgeLight{92, 95, 100};
inline constexpr Rgb kEdgeDark{8, 8, 9};

// Screens: near-black blue, recessed, with a faint grid.
inline constexpr Rgb kScreen{6, 16, 25};
inline constexpr Rgb kScreenGrid{16, 38, 54};
inline constexpr Rgb kRecessDark{2, 3, 4};
inline constexpr Rgb kRecessLight{86, 90, 96};

// The views' colours.
inline constexpr Rgb kViewFill{8, 90, 120};
inline constexpr Rgb kViewLine{16, 189, 255};
inline constexpr Rgb kViewLabel{15, 143, 207};
inline constexpr Rgb kViewMarker{255, 128, 0};

// Legends.
inline constexpr Rgb kTitle{214, 216, 219};
inline constexpr Rgb kKnobName{170, 174, 179};
inline constexpr Rgb kProductName{226, 228, 230};

// Value read-outs: a pale strip for black text.
inline constexpr Rgb kReadout{196, 201, 203};
inline constexpr Rgb kReadoutTop{118, 122, 126};
inline constexpr Rgb kReadoutBottom{226, 229, 231};

}  // namespace colors

} // namespace tessivane
