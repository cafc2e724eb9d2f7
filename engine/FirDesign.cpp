#include "engine/FirDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivane {

namespace {

// The reciprocal of 96 kHz as the single-precision value the length rule has always used.
constexpr float perRate = 1.0416666555e-05f;
constexpr int32_t highPassOrderScale = 128;
constexpr int32_t lowPassOrderScale = 257;

// Normalised cut-offs (frequency / rate) are kept in [1e-9, 0.5], so that 0, infinities, NaN
// and cut-offs at or above half the rate cannot reach the order's integer conversion or the
// sines. Neither bound is audible: a cut-off that small gives the longest order and the plain
// window, and with the crossover width any cut-off above 0.43 already gives order 2, a single
// tap.
constexpr double minCutoff = 1e-9;
constexpr double maxCutoff = 0.5;

double usableCutoff(float frequency, float rate)
{
    // A negative cut-off has the same sinc up to sign, which the normalisation removes.
    const double fc = std::fabs(static_cast<double>(frequency) / rate);
    if (std::isnan(fc))
        return maxCutoff;
    return std::clamp(fc, minCutoff, maxCutoff);
}

} // namespace

int32_t firLengthForRate(int32_t filterType, float rate)
{
    const int32_t scale = filterType == firHighPass ? highPassOrderScale : lowPassOrderScale;
    const double product = static_cast<double>(rate) * perRate * scale;
    // NaN, negative and huge rates must not reach the integer conversion.
    if (!(product >= 0.0))
        return 0;
    int32_t order = static_cast<int32_t>(std::floor(std::min(product, double(maxFirTaps))));
    return order - (order & 1);
}

int32_t designWindowedSinc(float* output, int32_t n, float frequency, float width, float rate,
                           bool centred, bool highPass)
{
    if (n < 1)
        return 0;
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const double fc = usableCutoff(frequency, rate);

    // Order from the transition band, w octaves centred on fc; a width that gives no band
    // (0, negative, NaN) asks for the longest filter the array holds.
    const double h = static_cast<float>(width * 0.5);
    const double transition = fc * std::exp2(h) - fc / std::exp2(h);
    const int32_t maxOrder = (n - 1) & ~1;
    int32_t order = maxOrder;
    if (transition > 0.0) {
        const double wanted = std::ceil(4.0 / transition);
        if (wanted < maxOrder) {
            order = static_cast<int32_t>(wanted);
            order += order & 1;
        }
    }

    std::fill(output, output + n, 0.0f);
    float* taps = output + (centred ? (n - order - 1) / 2 : 0);
    const int32_t half = order / 2;
    double sum = 0.0;
    for (int32_t i = 0; i <= order; ++i) {
        const int32_t k = i - half;
        const double sinc = k == 0 ? twoPi * fc : std::sin(twoPi * fc * k) / k;
        // A single tap (order 0) has no window to speak of.
        const double window = order == 0
            ? 1.0
            : 0.42 - 0.5 * std::cos(twoPi * i / order) + 0.08 * std::cos(2.0 * twoPi * i / order);
        taps[i] = static_cast<float>(sinc * window);
        sum += taps[i];
    }

    // Unity gain at 0 Hz. The window and the cut-off bounds keep the sum positive.
    for (int32_t i = 0; i <= order; ++i)
        taps[i] = static_cast<float>(taps[i] / sum);

    if (highPass) {
        for (int32_t i = 0; i <= order; ++i)
            taps[i] = -taps[i];
        taps[half] = static_cast<float>(taps[half] + 1.0);
    }
    return order + 1;
}

} // namespace tessivane
