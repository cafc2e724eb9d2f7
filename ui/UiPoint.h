#pragma once

namespace tessivane {

// A pixel position in window coordinates: `h` to the right, `v` down.
struct UiPoint {
    int h = 0;
    int v = 0;

    constexpr UiPoint() noexcept = default;
    constexpr UiPoint(int horizontal, int vertical) noexcept : h(horizontal), v(vertical) {}

    constexpr UiPoint offsetBy(int dh, int dv) const noexcept { return {h + dh, v + dv}; }
    friend constexpr bool operator==(UiPoint, UiPoint) noexcept = default;
};

} // namespace tessivane
