#pragma once

// The editor's pictures drawn for a factor other than 1x, in true colour at physical
// resolution, by the same painters that draw the committed 1x bitmaps: the panel, the fourteen
// knob strips, the lamps, the switches and the about picture, each for the panel place where
// the editor shows it. Not quantised: a palette is a limit of the 1x files only.
// [main-thread] (Cairo and fontconfig; allocates)

#include "editor/artwork/RgbImage.h"
#include "ui/UiScale.h"

#include <vector>

namespace tessivane {

struct ScaledPicture {
    int resourceId = 0;
    RgbImage image;
    int originX = 0;  // the panel place of the 1x picture's top-left corner
    int originY = 0;
    int cellHeight = 0;          // rows of one 1x image
    int cellPhysicalHeight = 0;  // rows of one image here
};

namespace artwork_at_scale {
std::vector<ScaledPicture> draw(UiScale scale);
}

} // namespace tessivane
