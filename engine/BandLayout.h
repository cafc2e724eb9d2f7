#pragma once

#include <cstdint>

namespace tessivane {

/// Which bands the reverb runs: the whole signal as one (mid) band, or split at the low, the
/// high or both crossovers. Each split adds a band that decays at its own rate.
enum class BandLayout : int32_t {
    one,        // mid = the whole signal
    lowSplit,   // low, mid
    highSplit,  // mid, high
    three,      // low, mid, high
};

inline constexpr int32_t bandLayoutCount = 4;

constexpr BandLayout bandLayout(bool lowBand, bool highBand) noexcept
{
    return lowBand ? (highBand ? BandLayout::three : BandLayout::lowSplit)
                   : (highBand ? BandLayout::highSplit : BandLayout::one);
}

constexpr bool splitsLow(BandLayout b) noexcept
{
    return b == BandLayout::lowSplit || b == BandLayout::three;
}

constexpr bool splitsHigh(BandLayout b) noexcept
{
    return b == BandLayout::highSplit || b == BandLayout::three;
}

}  // namespace tessivane
