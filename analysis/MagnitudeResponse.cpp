/*
 * Computes a smoothed level curve in two stages: binPower transforms the channels and averages
 * their power per bin, then smoothed averages those bins around log-spaced frequencies. Both
 * magnitudeResponse overloads feed this path and differ only in the channels they pass. The
 * finished curve is read through at, which relies on the frequencies being in ascending order.
 */
#include "analysis/MagnitudeResponse.h"

#include "analysis/RealTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace tessivane {

namespace {

// Power per bin, summed over the channels given.
std::vector<double> binPower(const Signal* const* channels, int count, std::size_t length)
{
    // The length has to cover the longest channel, because forward drops samples past it. Shorter
    // channels are padded with zeros.
    RealTransform transform(RealTransform::fastLength(length));
    std::vector<std::complex<double>> bins(transform.bins());
    std::vector<double> power(transform.bins(), 0.0);
    for (int c = 0; c < count; ++c) {
        transform.forward(channels[c]->data(), channels[c]->size(), bins.data());
        // Dividing by the count makes the sum a mean, so two identical channels read the same as
        // one.
        for (std::size_t k = 0; k < bins.size(); ++k)
            power[k] += std::norm(bins[k]) / count;
    }
    return power;
}

MagnitudeResponse smoothed(const std::vector<double>& power, double rate, double lowest,
                           int pointsPerOctave, double smoothingOctaves)
{
    MagnitudeResponse response;
    // Recovers the transform length from the bin count, length / 2 + 1. This holds only for even
    // lengths, which fastLength ensures.
    const std::size_t length = 2 * (power.size() - 1);
    const double binHz = rate / static_cast<double>(length);
    // Running sums, so that every point's mean costs two look-ups.
    std::vector<double> sums(power.size() + 1, 0.0);
    for (std::size_t k = 0; k < power.size(); ++k)
        sums[k + 1] = sums[k] + power[k];
    // Half the width as a frequency ratio: a third of an octave gives about 1.122, so the point at
    // 1000 Hz averages from about 891 to 1122 Hz.
    const double half = std::exp2(smoothingOctaves / 2.0);
    const double nyquist = rate / 2.0;
    // Only passing half the rate ends the loop, so `lowest` and `pointsPerOctave` must be
    // positive.
    for (int i = 0;; ++i) {
        const double f = lowest * std::exp2(static_cast<double>(i) / pointsPerOctave);
        if (f > nyquist)
            break;
        auto from = static_cast<std::size_t>(std::round(f / half / binHz));
        auto to = static_cast<std::size_t>(std::round(f * half / binHz)) + 1;
        to = std::min(to, power.size());
        // Keeps at least one bin in the mean, so the division below is never by zero. With bins
        // 93.75 Hz apart, the point at 20 Hz has from 0 and to 1 and reads bin 0 alone.
        from = std::min(from, to - 1);
        const double mean = (sums[to] - sums[from]) / static_cast<double>(to - from);
        response.frequency.push_back(f);
        response.levelDb.push_back(10.0 * std::log10(mean));
    }
    return response;
}

} // namespace

double MagnitudeResponse::at(double hz) const
{
    if (frequency.empty() || hz < frequency.front() || hz > frequency.back())
        return std::numeric_limits<double>::quiet_NaN();
    const auto upper = std::lower_bound(frequency.begin(), frequency.end(), hz);
    const auto k = static_cast<std::size_t>(upper - frequency.begin());
    // A frequency equal to the first point has no left neighbour to interpolate from.
    if (k == 0)
        return levelDb[0];
    // The weight is the position in log frequency: 200 Hz between points at 100 and 400 Hz would
    // give 0.5.
    const double w = std::log(hz / frequency[k - 1]) / std::log(frequency[k] / frequency[k - 1]);
    return levelDb[k - 1] + w * (levelDb[k] - levelDb[k - 1]);
}

MagnitudeResponse magnitudeResponse(const Signal& signal, double rate, double lowest,
                                    int pointsPerOctave, double smoothingOctaves)
{
    const Signal* channels[] = {&signal};
    return smoothed(binPower(channels, 1, signal.size()), rate, lowest, pointsPerOctave, smoothingOctaves);
}

MagnitudeResponse magnitudeResponse(const Signal& left, const Signal& right, double rate,
                                    double lowest, int pointsPerOctave, double smoothingOctaves)
{
    const Signal* channels[] = {&left, &right};
    return smoothed(binPower(channels, 2, std::max(left.size(), right.size())), rate, lowest,
                    pointsPerOctave, smoothingOctaves);
}

} // namespace tessivane
