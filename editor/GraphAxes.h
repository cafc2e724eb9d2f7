#pragma once

// The axes the three graph views share with the panel's printed labels: ten octaves from 20 Hz
// across the width, and pixel rounding that stays defined for any value a host may send.

#include <cmath>
#include <limits>

namespace tessivane {

namespace graph_axes {

// 0 at 20 Hz, 1 at 20480 Hz: log2(f / 20) / 10.
inline double frequencyPosition(double hz) noexcept
{
    return std::log(0.05 * hz) * 0.14426950408889633;
}

// Far outside every view, yet small enough that the rasterizer's products of two coordinates
// stay inside int: where NaN and huge values land.
inline constexpr int kOffView = -30000;
inline constexpr double kPixelLimit = 30000.0;

// floor and truncation to a pixel coordinate. Parameter values outside their range can give
// infinities, NaN or numbers beyond int, which a plain cast would turn into undefined behaviour.
inline int floorToPixel(double v) noexcept
{
    if (!(v > -kPixelLimit && v < kPixelLimit))
        return v >= kPixelLimit ? -kOffView : kOffView;
    return static_cast<int>(std::floor(v));
}

inline int truncToPixel(double v) noexcept
{
    if (!(v > -kPixelLimit && v < kPixelLimit))
        return v >= kPixelLimit ? -kOffView : kOffView;
    return static_cast<int>(v);
}

} // namespace graph_axes

} // namespace tessivane
