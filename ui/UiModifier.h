#pragma once

namespace tessivane {

// Mouse buttons and modifier keys held at the moment of asking (UiCanvas::mouseState).
enum UiModifier : int {
    kLeftButton = 1,
    kMiddleButton = 2,
    kRightButton = 4,
    kShiftKey = 8,
    kControlKey = 16,
    kAltKey = 32,
};

} // namespace tessivane
