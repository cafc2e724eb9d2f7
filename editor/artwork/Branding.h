#pragma once

// The product's and the maker's names and the maker's mark, shared by the panel and the
// about picture.

#include "editor/artwork/PanelLayout.h"

#include <cairo.h>

namespace tessivane {

namespace branding {

inline constexpr const char* kProduct = "Tessivane";
inline constexpr const char* kMaker = "Brassmarrow";
// The maker's name as the wordmark sets it, in capitals.
inline constexpr const char* kMakerWord = "BRASSMARROW";
inline constexpr const char* kVersion = "1.0.0";

// The mark: a ring with two echoes of a wave inside it, centred on (cx, cy).
void drawMark(cairo_t* cr, double cx, double cy, double radius);

// The mark and the maker's name, fitted into `box`.
void drawWordmark(cairo_t* cr, const Box& box);

}  // namespace branding

} // namespace tessivane
