#include "lv2/ControlPorts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessivane::lv2 {

namespace {

const ParameterInfo& info(VstInt32 parameter) noexcept
{
    return kParameterTable[static_cast<std::size_t>(parameter)];
}

const ControlPortInfo& port(VstInt32 parameter) noexcept
{
    return kControlPorts[static_cast<std::size_t>(parameter)];
}

// The curve's own factor (see logScale): its inverse must use the same decimal.
constexpr double kLogFactor = 0.11111111111;

// The normalised value whose curve gives `units` (already inside the curve's range), in double.
double inverseCurve(VstInt32 parameter, double units) noexcept
{
    const ParameterInfo& p = info(parameter);
    const double span = p.max - p.min;
    if (p.curve == ParameterCurve::logarithmic)
        return std::log10(1.0 + (units - p.min) / (span * kLogFactor));
    return (units - p.min) / span;
}

// How many decimals `v` needs to be written (0.2 needs 1, the float below it 9 or more); 9
// stands for "many". Arithmetic only: this runs on the audio thread.
int decimalPlaces(float v) noexcept
{
    double scale = 1.0;
    for (int decimals = 0; decimals < 9; ++decimals, scale *= 10.0)
        if (static_cast<float>(std::nearbyint(static_cast<double>(v) * scale) / scale) == v)
            return decimals;
    return 9;
}

} // namespace

double portMinimum(VstInt32 parameter) noexcept
{
    if (isToggle(parameter))
        return 0.0;
    return port(parameter).scale * info(parameter).min + port(parameter).offset;
}

double portMaximum(VstInt32 parameter) noexcept
{
    if (isToggle(parameter))
        return 1.0;
    return port(parameter).scale * info(parameter).max + port(parameter).offset;
}

std::string_view portName(VstInt32 parameter) noexcept
{
    std::string_view name = info(parameter).name;
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

float portValue(VstInt32 parameter, float normalised) noexcept
{
    if (isToggle(parameter))
        return isSwitchOn(normalised) ? 1.0f : 0.0f;
    return static_cast<float>(port(parameter).scale * mapParameter(parameter, normalised) + port(parameter).offset);
}

float tidyPortValue(VstInt32 parameter, float normalised) noexcept
{
    const float exact = portValue(parameter, normalised);
    if (!std::isfinite(exact) || normalisedValue(parameter, exact, normalised) != normalised)
        return exact;
    for (int digits = 1; digits < 9; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(exact));
        const float candidate = std::strtof(text, nullptr);
        if (normalisedValue(parameter, candidate, normalised) == normalised)
            return candidate;
    }
    return exact;
}

float normalisedValue(VstInt32 parameter, float value, float fallback) noexcept
{
    if (std::isnan(value))
        return fallback;
    if (isToggle(parameter))
        return value > 0.0f ? 1.0f : 0.0f;
    const double limited = std::clamp(static_cast<double>(value), portMinimum(parameter), portMaximum(parameter));
    const double units = (limited - port(parameter).offset) / port(parameter).scale;
    const float nearest = static_cast<float>(inverseCurve(parameter, units));

    // The float nearest to the exact inverse need not be the one that maps back closest, and
    // where the curve is flat several floats map to the same port value: of those, take the one
    // with the fewest decimals, which is the one a program or a user typed (0.2, not the float
    // just below it).
    float best = nearest;
    double bestError = std::fabs(static_cast<double>(portValue(parameter, nearest)) - limited);
    int bestDecimals = decimalPlaces(nearest);
    float below = nearest, above = nearest;
    for (int step = 0; step < 2; ++step) {
        below = std::nextafter(below, -1.0f);
        above = std::nextafter(above, 2.0f);
        for (const float candidate : {below, above}) {
            const double error = std::fabs(static_cast<double>(portValue(parameter, candidate)) - limited);
            const int decimals = decimalPlaces(candidate);
            if (error < bestError || (error == bestError && decimals < bestDecimals)) {
                best = candidate;
                bestError = error;
                bestDecimals = decimals;
            }
        }
    }
    return best;
}

} // namespace tessivane::lv2
