/*
 * Finds the lag at which a signal best matches itself, by undoing its decay, autocorrelating it
 * through the transform and scanning the allowed lags. Input that is too short, silent or without
 * a usable lag range returns the default result, zero period and zero strength.
 */
#include "analysis/RepetitionPeriod.h"

#include "analysis/RealTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace tessivane {

Repetition repetitionPeriod(const Signal& signal, std::size_t count, double rate,
                            double decayDbPerSecond, double shortestSeconds, double longestSeconds)
{
    Repetition result;
    count = std::min(count, signal.size());
    if (count < 4)
        return result;
    const auto shortest = static_cast<std::size_t>(std::max(1.0, shortestSeconds * rate));
    const auto longest = std::min(count - 1, static_cast<std::size_t>(std::max(0.0, longestSeconds * rate)));
    if (shortest >= longest)
        return result;
    // Flatten the decay: a steady level makes every lag's correlation comparable.
    Signal flat(count);
    // The decay in dB becomes a growth exponent per sample: -60 dB per second gives a gain of 1000
    // after one second, and a slope of 0 leaves the signal as it is.
    const double perSample = -decayDbPerSecond / 20.0 / rate * std::log(10.0);
    for (std::size_t i = 0; i < count; ++i)
        flat[i] = signal[i] * std::exp(perSample * static_cast<double>(i));

    // Twice the length keeps the correlation at one lag from wrapping into another.
    RealTransform transform(RealTransform::fastLength(2 * count));
    std::vector<std::complex<double>> bins(transform.bins());
    transform.forward(flat.data(), count, bins.data());
    // The inverse transform of the power spectrum is the autocorrelation.
    for (auto& bin : bins)
        bin = std::norm(bin);
    Signal correlation(transform.length());
    transform.inverse(bins.data(), correlation.data());
    if (!(correlation[0] > 0.0))
        return result;
    // Each lag's sum covers count - lag samples: compare the means, not the sums.
    const double zero = correlation[0] / static_cast<double>(count);
    for (std::size_t lag = shortest; lag <= longest; ++lag) {
        // The inverse's unnormalised factor is in both correlation[lag] and zero, so it cancels
        // here.
        const double r = correlation[lag] / static_cast<double>(count - lag) / zero;
        // Strength starts at 0, so negative correlations never win, and among equal peaks the
        // shortest lag stays.
        if (r > result.strength) {
            result.strength = r;
            result.periodSeconds = static_cast<double>(lag) / rate;
        }
    }
    return result;
}

} // namespace tessivane
