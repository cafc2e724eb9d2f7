#pragma once

// What a CLAP host gets from a block: never a NaN or an infinity, and no subnormal sample (a
// host may flag them, and they cost time downstream). The engine's kernels already saturate at
// the float range; a NaN in the input passes through their dry path, so it is cleared here.
// [audio-thread] both.

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tessivane::clap {

/// Every sample that is not a normal float (NaN, infinite, subnormal) becomes 0. True when the
/// whole block is then silent.
inline bool guardOutput(float* samples, std::uint32_t frames) noexcept
{
    bool silent = true;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float magnitude = std::fabs(samples[i]);
        const float kept = magnitude >= FLT_MIN && magnitude <= FLT_MAX ? samples[i] : 0.0f;
        samples[i] = kept;
        silent &= kept == 0.0f;
    }
    return silent;
}

/// True when no sample is a normal float or a NaN: zeros and subnormals only.
inline bool isSilent(const float* samples, std::uint32_t frames) noexcept
{
    bool silent = true;
    for (std::uint32_t i = 0; i < frames; ++i)
        silent &= std::fabs(samples[i]) < FLT_MIN;  // false for a NaN
    return silent;
}

} // namespace tessivane::clap
