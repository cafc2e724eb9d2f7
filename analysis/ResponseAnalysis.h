#pragma once

#include "analysis/DecayTimes.h"
#include "analysis/EchoDensity.h"
#include "analysis/EnergyDecay.h"
#include "analysis/MagnitudeResponse.h"
#include "analysis/OctaveBands.h"
#include "analysis/RepetitionPeriod.h"
#include "analysis/Signal.h"

#include <array>

namespace tessivane {

// The measurements of a stereo impulse response that `tessivane analyze` reports: per octave
// band the decay curve and EDT, T20 and T30 (the two channels' energies taken together); the
// onset; the IACC over the whole response and over its early (first 80 ms) and late parts;
// the echo density profile and the time from the onset until it first reaches full density;
// the period at which the echo pattern repeats (left and right: each output has its own);
// the level and the magnitude response.
struct ResponseAnalysis {
    struct Band {
        bool measured = false; // false when the rate cannot carry the band
        EnergyDecay decay;
        DecayTimes times{};
    };

    double rate = 0.0;
    std::size_t frames = 0;
    std::array<Band, octaveBands.size()> bands;
    EnergyDecay broadband;
    double onsetSeconds = 0.0; // NaN for silence
    double iacc = 0.0;
    double iaccEarly = 0.0;
    double iaccLate = 0.0;
    EchoDensityProfile density; // the mean of the two channels' profiles
    double timeToFullDensity = 0.0; // seconds after the onset, NaN if never
    Repetition repetitionLeft, repetitionRight;
    double levelDb = 0.0;           // energy of the response, mean of the channels
    MagnitudeResponse response;
};

// Echo density counts as full from this fraction of a Gaussian's on: a decaying response never
// quite reads 1, since its level falls within each window.
inline constexpr double fullEchoDensity = 0.9;

ResponseAnalysis analyseResponse(const Signal& left, const Signal& right, double rate);

} // namespace tessivane
