#pragma once

#include "analysis/Signal.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace tessivane {

// The Schroeder energy decay curve of a response: the energy still to come after each moment,
// integrated backwards, in dB relative to the whole. Where the decay sinks into a noise floor
// the integration stops (Lundeby's iteration finds the point where the decay line meets the
// floor) and the energy the decay would have carried past that point is added back from the
// fitted line, so that neither the noise nor the truncation bends the curve.
struct EnergyDecay {
    double rate = 0.0;
    std::size_t start = 0;     // sample of the input at which the curve begins (the onset)
    std::vector<double> level; // dB, one value per sample from `start` up to the integration limit
    double noiseDb = -std::numeric_limits<double>::infinity(); // the floor found, dB relative to the peak level; -inf: none
    double slopeDbPerSecond = 0.0; // the fitted late decay used for the tail, 0 when none
};

// `energy` holds squared samples (the sum of several channels' squares averages them);
// the curve starts at sample `start`.
EnergyDecay energyDecay(const Signal& energy, double rate, std::size_t start);

// Squared samples of a signal, or the sum of two signals' squares.
Signal squared(const Signal& signal);
Signal squared(const Signal& left, const Signal& right);

} // namespace tessivane
