/*
 * Slides a weighted window along a signal and records how much of each window lies beyond its own
 * deviation, relative to Gaussian noise. echoDensity fills the profile; timeToReach and mean then
 * search it by window centre, through timeOf, so they need the rate and hop stored with the
 * values.
 */
#include "analysis/EchoDensity.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tessivane {

double EchoDensityProfile::timeToReach(double level, double fromSeconds) const
{
    for (std::size_t k = 0; k < values.size(); ++k)
        if (timeOf(k) >= fromSeconds && values[k] >= level)
            return timeOf(k);
    return std::numeric_limits<double>::quiet_NaN();
}

// A span that holds no window centre gives NaN, not 0.
double EchoDensityProfile::mean(double fromSeconds, double toSeconds) const
{
    double sum = 0.0;
    int count = 0;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (timeOf(k) >= fromSeconds && timeOf(k) < toSeconds) {
            sum += values[k];
            ++count;
        }
    return count ? sum / count : std::numeric_limits<double>::quiet_NaN();
}

EchoDensityProfile echoDensity(const Signal& signal, double rate, double windowSeconds, double hopSeconds)
{
    EchoDensityProfile profile;
    profile.rate = rate;
    // At 48000 Hz the default 20 ms and 1 ms become a width of 960, a hop of 48 and a first centre
    // at sample 480.
    const auto width = static_cast<std::size_t>(std::max(3.0, std::round(windowSeconds * rate)));
    profile.hop = static_cast<std::size_t>(std::max(1.0, std::round(hopSeconds * rate)));
    profile.firstCentre = width / 2;
    if (signal.size() < width)
        return profile;
    std::vector<double> weight(width);
    double total = 0.0;
    for (std::size_t i = 0; i < width; ++i) {
        // The half-sample offset keeps the window symmetric and its end weights above zero.
        weight[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(width));
        total += weight[i];
    }
    // With weights that sum to 1, the sums below are directly a mean square and a fraction.
    for (double& w : weight)
        w /= total;
    const double gaussianFraction = std::erfc(1.0 / std::numbers::sqrt2);
    for (std::size_t at = 0; at + width <= signal.size(); at += profile.hop) {
        const double* x = signal.data() + at;
        double variance = 0.0;
        for (std::size_t i = 0; i < width; ++i)
            variance += weight[i] * x[i] * x[i];
        const double deviation = std::sqrt(variance);
        double outside = 0.0;
        // The comparison is strict, so a silent window, whose deviation is 0, counts nothing and
        // reads 0.
        for (std::size_t i = 0; i < width; ++i)
            if (std::abs(x[i]) > deviation)
                outside += weight[i];
        profile.values.push_back(outside / gaussianFraction);
    }
    return profile;
}

} // namespace tessivane
