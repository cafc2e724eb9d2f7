#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tessivane {

/// Milliseconds per second as the single-precision constant the delay lengths are tuned with
/// (0.0010000000474974513): an exact integer product therefore rounds up one further, so
/// 10 ms at 44100 Hz is 442 samples.
inline constexpr float msPerSecond = 0.001f;

/// Samples of a delay of `ms` at `rate`: the ceiling of ms x 0.001 x rate, formed in double.
/// A NaN or negative product gives 0 and a huge one saturates, so the float-to-integer
/// conversion is always defined. Set-up only (calls ceil).
inline std::int32_t msToSamples(double ms, double rate) noexcept
{
    const double samples = std::ceil(ms * static_cast<double>(msPerSecond) * rate);
    if (!(samples > 0.0))
        return 0;
    if (samples >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(samples);
}

/// Amplitude left after t ms of a decay of 60 dB in T ms: 10^(-3 t / T); 0 for t > 0 and
/// T = 0. Set-up only (calls pow).
inline double decayGain(double t, double T) noexcept
{
    return std::pow(10.0, (t / T) * -60.0 * 0.05);
}

}  // namespace tessivane
