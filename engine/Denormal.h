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

/// The denormal guard: values strictly between -1e-20 and 1e-20 become 0 (+0, whatever their
/// sign), and so do values of magnitude 1e30 or more and values that are not numbers; the rest
/// is rounded to float. Real-time safe.
///
/// Branch-free: the magnitude is compared with both bounds, and the two results, turned into a
/// bit mask, keep or clear the value. A branch on the signal mispredicts on noise. The SIMD
/// kernels apply the same mask lane by lane, and this one for single values.
///
/// Internal linkage: the kernels compiled for each instruction set call it too, and no copy
/// compiled for one of them may become the copy that every other caller shares.
static inline float guardDenormal(double v) noexcept
{
    using Pair = double __attribute__((vector_size(16)));
    using Mask = long long __attribute__((vector_size(16)));
    const double magnitude = __builtin_fabs(v);
    const Pair value = {v, v};
    const Pair m = {magnitude, magnitude};
    // NaN fails both comparisons and is cleared.
    const Mask keep = (m >= denormalBound) & (m < feedbackBound);
    // Vector casts reinterpret the bits.
    const Pair kept = (Pair)((Mask)value & keep);
    return static_cast<float>(kept[0]);
}

}  // namespace tessivane
