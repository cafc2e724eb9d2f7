/*
 * Gathers the measurements of a two-channel response into one result. The onset is found first,
 * since the decays, the correlations and the density time are all measured from it. The broadband
 * decay must come before the repetition search, which takes its slope and its end from there.
 */
#include "analysis/ResponseAnalysis.h"

#include "analysis/InterauralCorrelation.h"
#include "analysis/SignalLevel.h"

#include <cmath>

namespace tessivane {

ResponseAnalysis analyseResponse(const Signal& left, const Signal& right, double rate)
{
    ResponseAnalysis result;
    result.rate = rate;
    result.frames = std::max(left.size(), right.size());
    const std::size_t onset = onsetSample(left, right);
    // An onset at or past the last frame counts as none; the NaN carries through to
    // timeToFullDensity.
    result.onsetSeconds = onset < result.frames ? static_cast<double>(onset) / rate : std::nan("");

    const auto leftBands = splitOctaveBands(left, rate);
    const auto rightBands = splitOctaveBands(right, rate);
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        ResponseAnalysis::Band& band = result.bands[b];
        band.measured = octaveBandMeasurable(b, rate);
        if (!band.measured)
            continue;
        // Every band starts at the same broadband onset, so the bands' curves share one time zero.
        band.decay = energyDecay(squared(leftBands[b], rightBands[b]), rate, onset);
        band.times = decayTimes(band.decay);
    }
    result.broadband = energyDecay(squared(left, right), rate, onset);

    // Fractions of a sample are cut off: 1 ms at 44100 Hz is 44 samples.
    const auto ms = [rate](double milliseconds) { return static_cast<std::size_t>(milliseconds * 0.001 * rate); };
    result.iacc = interauralCrossCorrelation(left, right, onset, result.frames, ms(1.0));
    result.iaccEarly = interauralCrossCorrelation(left, right, onset, onset + ms(80.0), ms(1.0));
    // A response that ends within 80 ms of the onset leaves this range empty, which reads as 0.
    result.iaccLate = interauralCrossCorrelation(left, right, onset + ms(80.0), result.frames, ms(1.0));

    // Each ear hears its own echoes: the profile is the mean of the two channels' profiles.
    result.density = echoDensity(left, rate);
    const EchoDensityProfile rightDensity = echoDensity(right, rate);
    // Both profiles use the same rate, window and hop, so index k is the same moment in each.
    for (std::size_t k = 0; k < result.density.values.size() && k < rightDensity.values.size(); ++k)
        result.density.values[k] = (result.density.values[k] + rightDensity.values[k]) / 2.0;
    result.timeToFullDensity = result.density.timeToReach(fullEchoDensity, result.onsetSeconds) - result.onsetSeconds;

    // Repetitions from 50 ms (shorter ones are the echoes' own spacing) to two thirds of the
    // response, so that a third at least overlaps.
    const double slope = result.broadband.slopeDbPerSecond;
    const double seconds = static_cast<double>(result.frames) / rate;
    // The curve is indexed from the onset while repetitionPeriod counts from the first sample,
    // hence the sum. Stopping where the curve stops keeps the flattening from raising the noise
    // floor found after it.
    const std::size_t decaying = onset + result.broadband.level.size();
    result.repetitionLeft = repetitionPeriod(left, decaying, rate, slope, 0.05, seconds * 2 / 3);
    result.repetitionRight = repetitionPeriod(right, decaying, rate, slope, 0.05, seconds * 2 / 3);

    // The mean is taken over powers, not decibels: 0 dB and -10 dB give (1 + 0.1) / 2 = 0.55,
    // about -2.6 dB.
    result.levelDb = 10.0 * std::log10((std::pow(10.0, energyDb(left) / 10.0) + std::pow(10.0, energyDb(right) / 10.0)) / 2.0);
    result.response = magnitudeResponse(left, right, rate);
    return result;
}

} // namespace tessivane
