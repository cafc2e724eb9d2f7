#pragma once

#include "analysis/EnergyDecay.h"

namespace tessivane {

// Reverberation times read from an energy decay curve, in seconds: the least-squares slope over
// a range of the curve, extrapolated to 60 dB. EDT over 0 to -10 dB, T20 over -5 to -25 dB,
// T30 over -5 to -35 dB. NaN where the curve does not reach the end of the range.
struct DecayTimes {
    double edt;
    double t20;
    double t30;
};

DecayTimes decayTimes(const EnergyDecay& decay);

// The time of a 60 dB decay at the slope of the curve between `upperDb` and `lowerDb`.
double decayTime(const EnergyDecay& decay, double upperDb, double lowerDb);

} // namespace tessivane
