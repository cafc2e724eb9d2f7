#pragma once

#include "analysis/Signal.h"

#include <cstddef>
#include <vector>

namespace tessivane {

// The normalised echo density profile of a response: in a sliding window (20 ms, Hann
// weighted), the weighted fraction of samples that lie more than one standard deviation from
// zero, divided by the fraction a Gaussian noise has there (erfc(1/sqrt 2), about 0.3173).
// So a response that has become noise-like reads 1, a sparse train of echoes reads near 0.
struct EchoDensityProfile {
    double rate = 0.0;
    std::size_t firstCentre = 0; // sample at which the window of values[0] is centred
    std::size_t hop = 1;         // samples between the values
    std::vector<double> values;

    double timeOf(std::size_t k) const { return static_cast<double>(firstCentre + k * hop) / rate; }
    // Seconds from the signal's start to the first window centre at which the profile reaches
    // `level` at or after `fromSeconds`; NaN if it never does.
    double timeToReach(double level, double fromSeconds = 0.0) const;
    // The mean of the values whose centres lie in [fromSeconds, toSeconds).
    double mean(double fromSeconds, double toSeconds) const;
};

EchoDensityProfile echoDensity(const Signal& signal, double rate, double windowSeconds = 0.02,
                               double hopSeconds = 0.001);

} // namespace tessivane
