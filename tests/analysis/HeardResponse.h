#pragma once

#include "analysis/MagnitudeResponse.h"
#include "analysis/OctaveBands.h"
#include "tests/analysis/PluginResponse.h"

#include <array>

namespace tessivane::testing {

// What a listener hears of a plug-in response, as numbers: the dry level of each side, the wet
// level and colour, when the reverb starts, how long it rings per octave band, how dense and
// how repetitive its echoes are, and how alike the two ears hear it.
struct HeardResponse {
    double rate = 0.0;
    std::array<double, 2> dryGain{};   // the dry impulse on each side: negative if it crossed over
    std::array<double, 2> dryDb{};     // its level
    double dryResidueDb = 0.0;         // anything else on the dry path, relative to the impulse
    double wetDb = 0.0;                // energy of the wet response, mean of the two outputs
    double onsetMs = 0.0;
    std::array<double, octaveBands.size()> t30{}; // s, NaN where the rate cannot carry a band
    std::array<double, octaveBands.size()> colourDb{}; // band energy relative to the whole wet energy
    double echoDensity = 0.0;          // mean normalised echo density 20 to 200 ms after the onset
    std::array<double, 2> repetitionMs{}; // period of the echo pattern, left and right
    double iacc = 0.0;
    MagnitudeResponse response;        // of the wet path
};

HeardResponse hear(const PluginResponse& response);

} // namespace tessivane::testing
