#pragma once

namespace tessivane {

/// Magnitude below which a recursive value is flushed to 0 before it is stored, so that
/// decaying feedback never reaches the slow subnormal range.
inline constexpr double denormalBound = 1e-20;

/// Magnitude from which a recursive value is dropped to 0 as well: far above any signal, and far
/// enough below the float range that the sums over taps, bands and FFT blocks built from stored
/// values stay finite. A shelf of an absurd gain or a huge input then cannot leave an infinity
/// or a NaN in a feedback loop, where it would stay for good.
inline constexpr double feedbackBound = 1e30;

/// The denormal guard: values strictly between -1e-20 and 1e-20 become 0, and so do values of
/// magnitude 1e30 or more and values that are not numbers. Real-time safe.
inline float guardDenormal(double v) noexcept
{
    const double m = v < 0.0 ? -v : v;
    return (m < denormalBound || !(m < feedbackBound)) ? 0.0f : static_cast<float>(v);
}

}  // namespace tessivane
