/*
 * Reduces a captured impulse response to a set of listening measures. The dry path is read as a
 * gain at sample 0 plus whatever follows it, so both dry signals need at least one sample. The wet
 * path gets one onset shared by both outputs, and the decay, echo density and interaural measures
 * count from it, so an error there shifts them together.
 */
#include "tests/analysis/HeardResponse.h"

#include "analysis/DecayTimes.h"
#include "analysis/EchoDensity.h"
#include "analysis/EnergyDecay.h"
#include "analysis/InterauralCorrelation.h"
#include "analysis/RepetitionPeriod.h"
#include "analysis/SignalLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessivane::testing {

HeardResponse hear(const PluginResponse& r)
{
    HeardResponse h;
    const double rate = h.rate = r.rate;
    const Signal& left = r.wetLeft;
    const Signal& right = r.wetRight;
    h.dryGain = {r.dryLeft[0], r.dryRight[0]};
    h.dryDb = {20.0 * std::log10(std::abs(r.dryLeft[0])), 20.0 * std::log10(std::abs(r.dryRight[0]))};
    double residue = 0.0;
    for (std::size_t i = 1; i < r.dryLeft.size(); ++i)
        residue += r.dryLeft[i] * r.dryLeft[i] + r.dryRight[i] * r.dryRight[i];
    // The 1e-30 keeps both logarithms finite: unit gain on both sides with nothing after the
    // impulse gives -300 - 3 = -303 dB.
    h.dryResidueDb = 10.0 * std::log10(residue + 1e-30) -
                     10.0 * std::log10(r.dryLeft[0] * r.dryLeft[0] + r.dryRight[0] * r.dryRight[0] + 1e-30);

    // Averages energies, not decibels: outputs at 0 and -10 dB give (1 + 0.1) / 2 = 0.55, or -2.6
    // dB.
    const double wetEnergy = (std::pow(10.0, energyDb(left) / 10.0) + std::pow(10.0, energyDb(right) / 10.0)) / 2.0;
    h.wetDb = 10.0 * std::log10(wetEnergy);
    const std::size_t onset = onsetSample(left, right);
    h.onsetMs = 1000.0 * static_cast<double>(onset) / rate;

    const auto leftBands = splitOctaveBands(left, rate);
    const auto rightBands = splitOctaveBands(right, rate);
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        h.t30[b] = h.colourDb[b] = std::numeric_limits<double>::quiet_NaN();
        if (!octaveBandMeasurable(b, rate))
            continue;
        const Signal energy = squared(leftBands[b], rightBands[b]);
        h.t30[b] = decayTimes(energyDecay(energy, rate, onset)).t30;
        double sum = 0.0;
        for (double e : energy)
            sum += e;
        // The band energy covers both outputs, so it is halved to match the mean in wetEnergy.
        h.colourDb[b] = 10.0 * std::log10(sum / 2.0 / wetEnergy);
    }

    const EchoDensityProfile l = echoDensity(left, rate), rr = echoDensity(right, rate);
    const double from = static_cast<double>(onset) / rate + 0.02, to = from + 0.18;
    h.echoDensity = (l.mean(from, to) + rr.mean(from, to)) / 2.0;

    const EnergyDecay broadband = energyDecay(squared(left, right), rate, onset);
    const double seconds = static_cast<double>(left.size()) / rate;
    // The curve starts at the onset, so adding the onset turns its length into an index into the
    // whole signal.
    const std::size_t decaying = onset + broadband.level.size();
    h.repetitionMs = {
        1000.0 * repetitionPeriod(left, decaying, rate, broadband.slopeDbPerSecond, 0.05, seconds / 2).periodSeconds,
        1000.0 * repetitionPeriod(right, decaying, rate, broadband.slopeDbPerSecond, 0.05, seconds / 2).periodSeconds};
    // The lag limit is 1 ms in whole samples, rounded down: 44 at 44.1 kHz.
    h.iacc = interauralCrossCorrelation(left, right, onset, left.size(), static_cast<std::size_t>(0.001 * rate));
    h.response = magnitudeResponse(left, right, rate);
    return h;
}

} // namespace tessivane::testing
