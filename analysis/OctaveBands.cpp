#include "analysis/OctaveBands.h"

#include "analysis/RealTransform.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tessivane {

double octaveBandGain(std::size_t band, double frequency)
{
    if (band >= octaveBands.size() || !(frequency > 0.0))
        return 0.0;
    // Octaves from the centre; the edge runs from the centre to the neighbour's centre.
    const double x = std::abs(std::log2(frequency / octaveBands[band].centre));
    if (x >= 1.0)
        return 0.0;
    // s runs from -1 at the centre to 1 at the neighbour; the sine makes the edge smooth at
    // both ends, and the quarter-wave cosine makes neighbours power-complementary.
    const double s = 2.0 * x - 1.0;
    const double edge = std::sin(std::numbers::pi / 2.0 * s);
    return std::cos(std::numbers::pi / 4.0 * (1.0 + edge));
}

bool octaveBandMeasurable(std::size_t band, double rate)
{
    return band < octaveBands.size() && octaveBands[band].centre <= 0.375 * rate;
}

std::array<Signal, octaveBands.size()> splitOctaveBands(const Signal& signal, double rate)
{
    std::array<Signal, octaveBands.size()> bands;
    if (signal.empty())
        return bands;
    // Twice the length: the bands' responses reach back in time as well as forward, and the
    // padding takes both sides without overlapping the signal.
    RealTransform transform(RealTransform::fastLength(2 * signal.size()));
    std::vector<std::complex<double>> spectrum(transform.bins()), filtered(transform.bins());
    transform.forward(signal.data(), signal.size(), spectrum.data());
    Signal time(transform.length());
    const double binHz = rate / static_cast<double>(transform.length());
    const double scale = 1.0 / static_cast<double>(transform.length());
    for (std::size_t b = 0; b < bands.size(); ++b) {
        if (!octaveBandMeasurable(b, rate))
            continue;
        for (std::size_t k = 0; k < spectrum.size(); ++k)
            filtered[k] = spectrum[k] * (scale * octaveBandGain(b, static_cast<double>(k) * binHz));
        transform.inverse(filtered.data(), time.data());
        bands[b].assign(time.begin(), time.begin() + static_cast<std::ptrdiff_t>(signal.size()));
    }
    return bands;
}

} // namespace tessivane
