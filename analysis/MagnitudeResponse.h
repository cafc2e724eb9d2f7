#pragma once

#include "analysis/Signal.h"

#include <vector>

namespace tessivane {

// The magnitude of a response's transfer function, in dB, at log-spaced frequencies: each
// point is the mean power of the transform's bins within `smoothingOctaves` around it (a
// fractional-octave smoothing, so that a reverb's dense comb of peaks and notches reads as the
// colour a listener hears). Points from `lowest` Hz up to half the rate.
struct MagnitudeResponse {
    std::vector<double> frequency; // Hz
    std::vector<double> levelDb;   // 0 dB: unity gain

    // The level at `hz`, interpolated in log frequency; NaN outside the points.
    double at(double hz) const;
};

MagnitudeResponse magnitudeResponse(const Signal& signal, double rate, double lowest = 20.0,
                                    int pointsPerOctave = 24, double smoothingOctaves = 1.0 / 3.0);

// The same over two channels: the mean of their powers.
MagnitudeResponse magnitudeResponse(const Signal& left, const Signal& right, double rate,
                                    double lowest = 20.0, int pointsPerOctave = 24,
                                    double smoothingOctaves = 1.0 / 3.0);

} // namespace tessivane
