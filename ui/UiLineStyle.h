#pragma once

namespace tessivane {

enum class UiLineStyle : int {
    Solid = 0,
    Dotted = 1,  // one pixel on, one off, along the whole path
};

} // namespace tessivane
