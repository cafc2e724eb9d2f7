#pragma once

// The about picture (248 x 53): the product's name, the maker and the version.

#include "editor/artwork/RgbImage.h"
#include "ui/UiScale.h"

namespace tessivane {

namespace about_art {
RgbImage paint(UiScale scale = {});
}

} // namespace tessivane
