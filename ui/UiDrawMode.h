#pragma once

namespace tessivane {

// How lines and shape fills combine with the pixels below. `Xor` is the "not xor" mix:
// the result is ~(pixel ^ pen), so a black pen inverts and a white pen leaves the pixel.
enum class UiDrawMode : int {
    Copy = 0,
    Or = 1,
    Xor = 2,
};

} // namespace tessivane
