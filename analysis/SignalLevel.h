#pragma once

#include "analysis/Signal.h"

#include <cstddef>

namespace tessivane {

// The energy of a signal (the sum of its squares) in dB: a unit impulse is 0 dB.
double energyDb(const Signal& signal);

// The onset of a response: the first sample whose level comes within `belowPeakDb` of the
// peak (20 dB, the usual rule for the start of a room response). The size of the signal when
// it is silent.
std::size_t onsetSample(const Signal& signal, double belowPeakDb = 20.0);
// The earlier onset of two channels.
std::size_t onsetSample(const Signal& left, const Signal& right, double belowPeakDb = 20.0);

} // namespace tessivane
