/*
 * Sums a signal's squares into a level, and finds a response's start by comparing samples with its
 * own peak.
 */
#include "analysis/SignalLevel.h"

#include <algorithm>
#include <cmath>

namespace tessivane {

double energyDb(const Signal& signal)
{
    double sum = 0.0;
    for (double x : signal)
        sum += x * x;
    // Silence gives minus infinity.
    return 10.0 * std::log10(sum);
}

std::size_t onsetSample(const Signal& signal, double belowPeakDb)
{
    double peak = 0.0;
    for (double x : signal)
        peak = std::max(peak, std::abs(x));
    // Without this the threshold would be 0 and silence would start at sample 0.
    if (peak == 0.0)
        return signal.size();
    const double threshold = peak * std::pow(10.0, -belowPeakDb / 20.0);
    for (std::size_t i = 0; i < signal.size(); ++i)
        if (std::abs(signal[i]) >= threshold)
            return i;
    return signal.size();
}

std::size_t onsetSample(const Signal& left, const Signal& right, double belowPeakDb)
{
    // A silent channel reports its size, so at equal lengths the other one decides.
    return std::min(onsetSample(left, belowPeakDb), onsetSample(right, belowPeakDb));
}

} // namespace tessivane
