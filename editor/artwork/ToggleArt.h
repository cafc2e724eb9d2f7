#pragma once

// The band switch: a metal bat lever in a round bushing, two images over the panel's pixels at
// its place: lever up (on) first, lever down (off) second.

#include "editor/artwork/PanelLayout.h"
#include "editor/artwork/RgbImage.h"
#include "ui/UiScale.h"

namespace tessivane {

namespace toggle_art {
// `panel` is the panel drawn at `scale`.
RgbImage strip(const RgbImage& panel, const Box& place, UiScale scale = {});
}

} // namespace tessivane
