/*
 * Turns a level curve into decay times: decayTimes asks decayTime for three ranges, and each call
 * fits its own line without touching the curve. A range that cannot be fitted gives NaN in its own
 * field and leaves the others alone.
 */
#include "analysis/DecayTimes.h"

#include <limits>

namespace tessivane {

double decayTime(const EnergyDecay& decay, double upperDb, double lowerDb)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const auto& level = decay.level;
    std::size_t from = 0;
    while (from < level.size() && level[from] > upperDb)
        ++from;
    std::size_t to = from;
    while (to < level.size() && level[to] >= lowerDb)
        ++to;
    // A fit needs two samples: with one, sxx would be zero and the slope undefined.
    if (to >= level.size() || to < from + 2)
        return nan; // the curve ends before it falls through the range
    // Regression of level over time; x is centred for precision over long ranges.
    const double n = static_cast<double>(to - from);
    const double meanX = (static_cast<double>(from) + static_cast<double>(to - 1)) / 2.0;
    double meanY = 0.0;
    for (std::size_t i = from; i < to; ++i)
        meanY += level[i];
    meanY /= n;
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double x = static_cast<double>(i) - meanX;
        sxy += x * (level[i] - meanY);
        sxx += x * x;
    }
    const double slopePerSecond = sxy / sxx * decay.rate;
    // Written as a negation so that a NaN slope is turned away along with flat and rising ones.
    if (!(slopePerSecond < 0.0))
        return nan;
    // A slope of -30 dB per second gives 2 s.
    return -60.0 / slopePerSecond;
}

DecayTimes decayTimes(const EnergyDecay& decay)
{
    return {decayTime(decay, 0.0, -10.0), decayTime(decay, -5.0, -25.0), decayTime(decay, -5.0, -35.0)};
}

} // namespace tessivane
