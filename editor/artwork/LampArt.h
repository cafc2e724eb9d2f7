#pragma once

// The band lamp: a round red LED in a metal bezel, two images of 26 x 26 over the panel's
// pixels at its place: dark first, then lit.

#include "editor/artwork/PanelLayout.h"
#include "editor/artwork/RgbImage.h"
#include "ui/UiScale.h"

namespace tessivane {

namespace lamp_art {
// `panel` is the panel drawn at `scale`.
RgbImage strip(const RgbImage& panel, const Box& place, UiScale scale = {});
}

} // namespace tessivane
