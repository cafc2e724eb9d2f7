#pragma once

namespace tessivane {

enum class UiTextAlign : int {
    Left = 0,  // one pixel inside the left edge
    Center = 1,
    Right = 2,
};

} // namespace tessivane
