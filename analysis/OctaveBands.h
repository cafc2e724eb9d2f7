#pragma once

#include "analysis/Signal.h"

#include <array>
#include <cstddef>

namespace tessivane {

// The nine octave bands from 63 Hz to 16 kHz, centred on 1000 x 2^k Hz.
struct OctaveBand {
    double centre; // Hz, exact
    const char* name; // nominal, as tables print it
};

inline constexpr std::array<OctaveBand, 9> octaveBands{{
    {62.5, "63"}, {125.0, "125"}, {250.0, "250"}, {500.0, "500"}, {1000.0, "1k"},
    {2000.0, "2k"}, {4000.0, "4k"}, {8000.0, "8k"}, {16000.0, "16k"},
}};

// The amplitude response of band `band` at `frequency`: 1 at the centre, falling to 0 at the
// neighbouring centres with a smooth edge, and power-complementary with the neighbours
// (their squared gains add up to 1), so that the bands share a signal's energy between them.
// Zero phase, so a band keeps the timing of the decay it measures.
double octaveBandGain(std::size_t band, double frequency);

// A band is measured only when its centre lies well below half the rate (at most 3/4 of it).
bool octaveBandMeasurable(std::size_t band, double rate);

// Splits `signal` into the octave bands by one forward and one inverse transform per band,
// zero padded so that nothing wraps round. Each band has the signal's length; a band that the
// rate cannot carry comes back empty.
std::array<Signal, octaveBands.size()> splitOctaveBands(const Signal& signal, double rate);

} // namespace tessivane
