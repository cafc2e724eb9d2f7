#pragma once

namespace tessivane {

/// Magnitude below which a recursive value is flushed to 0 before it is stored, so that
/// decaying feedback never reaches the slow subnormal range.
inline constexpr double denormalBound = 1e-20;

/// The denormal guard: values strictly between -1e-20 and 1e-20 become 0 (+0, whatever their
/// sign); everything else, NaN included, passes and is rounded to float. Real-time safe.
///
/// Branch-free: the test is one comparison of the magnitude, turned into a bit mask that clears
/// the value. A branch on the signal mispredicts on noise, and both bounds cost two. The SIMD
/// kernels apply the same mask lane by lane.
inline float guardDenormal(double v) noexcept
{
    using Pair = double __attribute__((vector_size(16)));
    using Mask = long long __attribute__((vector_size(16)));
    const double magnitude = __builtin_fabs(v);
    const Pair value = {v, v};
    const Mask tiny = Pair {magnitude, magnitude} < denormalBound;
    // Vector casts reinterpret the bits.
    const Pair kept = (Pair)((Mask)value & ~tiny);
    return static_cast<float>(kept[0]);
}

}  // namespace tessivane
