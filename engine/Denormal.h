#pragma once

namespace tessivane {

/// Magnitude below which a recursive value is flushed to 0 before it is stored, so that
/// decaying feedback never reaches the slow subnormal range.
inline constexpr double denormalBound = 1e-20;

/// The denormal guard: values strictly between -1e-20 and 1e-20 become 0. Real-time safe.
inline float guardDenormal(double v) noexcept
{
    return (v > -denormalBound && v < denormalBound) ? 0.0f : static_cast<float>(v);
}

}  // namespace tessivane
