#pragma once

#include <cmath>
#include <limits>

namespace tessivane {

/// A host sample as the engine takes it in: a value that is not a number or is infinite has no
/// sound and would stay in the feedback for good, so it counts as silence. Real-time safe.
inline float usableSample(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}

/// A mix formed in double as the host receives it: beyond the float range it stays at the
/// largest float instead of turning infinite. Real-time safe. Internal linkage, as the denormal
/// guard: the kernels of every instruction set call it.
static inline float saturatedSample(double y) noexcept
{
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(y < -largest ? -largest : (y > largest ? largest : y));
}

}  // namespace tessivane
