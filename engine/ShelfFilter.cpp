#include "engine/ShelfFilter.h"

#include <cmath>
#include <numbers>

namespace tessivane {

namespace {

// dB to the amplitude exponent of the shelf, as the single-precision constant it is tuned with.
constexpr float shelfDbToExponent = 0.025f;

// A shelf far below the rate (10 Hz at 192000 Hz) has its poles so close to z = 1 that rounding
// the denominator to float can put one on or beyond the unit circle, where the filter grows
// without bound. Such a pair is moved the fewest float steps back inside the stability
// triangle (|a2| < 1, |a1| < 1 + a2); a pair already inside is left as it is.
void keepPolesInside(float& a1, float& a2)
{
    if (!(a2 < 1.0f))
        a2 = std::nextafter(1.0f, 0.0f);
    if (!(a2 > -1.0f))
        a2 = std::nextafter(-1.0f, 0.0f);
    for (int32_t i = 0; i < 64 && !(1.0 + a1 + static_cast<double>(a2) > 0.0); ++i)
        a1 = std::nextafter(a1, 1.0f);
    for (int32_t i = 0; i < 64 && !(1.0 - a1 + static_cast<double>(a2) > 0.0); ++i)
        a1 = std::nextafter(a1, -1.0f);
}

}  // namespace

void ShelfFilter::designShelf(int32_t type, float gainDb, float slope, float frequency, float rate)
{
    if (type != lowShelfType && type != highShelfType)
        return;

    const double A = std::pow(10.0, static_cast<double>(gainDb) * shelfDbToExponent);
    const double w0 = 2.0 * std::numbers::pi * frequency / rate;
    const double c = std::cos(w0);
    // A frequency above half the rate folds back below it; the sine's sign must fold with it,
    // or beta turns negative and the poles leave the unit circle. Below half the rate this is
    // the plain sine.
    const double s = std::fabs(std::sin(w0));
    const double beta = s * std::sqrt((A * A + 1.0) / slope - (A - 1.0) * (A - 1.0));

    double nb0, nb1, nb2, na0, na1, na2;
    if (type == lowShelfType) {
        nb0 = A * ((A + 1.0) - (A - 1.0) * c + beta);
        nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        nb2 = A * ((A + 1.0) - (A - 1.0) * c - beta);
        na0 = (A + 1.0) + (A - 1.0) * c + beta;
        na1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        na2 = (A + 1.0) + (A - 1.0) * c - beta;
    } else {
        nb0 = A * ((A + 1.0) + (A - 1.0) * c + beta);
        nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        nb2 = A * ((A + 1.0) + (A - 1.0) * c - beta);
        na0 = (A + 1.0) - (A - 1.0) * c + beta;
        na1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        na2 = (A + 1.0) - (A - 1.0) * c - beta;
    }

    const double inv = 1.0 / na0;
    const float fb0 = static_cast<float>(nb0 * inv);
    const float fb1 = static_cast<float>(nb1 * inv);
    const float fb2 = static_cast<float>(nb2 * inv);
    float fa1 = static_cast<float>(na1 * inv);
    float fa2 = static_cast<float>(na2 * inv);
    // A gain, frequency or rate that is not a usable number keeps the previous filter.
    if (!std::isfinite(fb0) || !std::isfinite(fb1) || !std::isfinite(fb2) || !std::isfinite(fa1)
        || !std::isfinite(fa2))
        return;

    keepPolesInside(fa1, fa2);

    k = {fb0, fb1, fb2, fa1, fa2};
}

}  // namespace tessivane
