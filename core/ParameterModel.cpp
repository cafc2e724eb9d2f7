#include "core/ParameterModel.h"

#include "core/FactoryPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessivane {

namespace {

constexpr double kLn10 = 2.302585092994046;
// The log curve's own factor (see logScale): its inverse must use the same decimal.
constexpr double kLogScaleFactor = 0.11111111111;
constexpr float kDbToExponent = 0.05f;

double percent(double v) noexcept { return std::floor(100.0 * v); }

// The normalised value whose curve gives `units` (already inside the curve's range), in double.
double inverseCurve(const ParameterEntry& p, double units) noexcept
{
    const double span = p.curveMax - p.curveMin;
    if (p.curve == ParameterCurve::logarithmic)
        return std::log10(1.0 + (units - p.curveMin) / (span * kLogScaleFactor));
    return (units - p.curveMin) / span;
}

// How many decimals `v` needs to be written (0.2 needs 1, the float below it 9 or more); 9
// stands for "many". Arithmetic only: LV2 converts its ports on the audio thread.
int decimalPlaces(float v) noexcept
{
    double scale = 1.0;
    for (int decimals = 0; decimals < 9; ++decimals, scale *= 10.0)
        if (static_cast<float>(std::nearbyint(static_cast<double>(v) * scale) / scale) == v)
            return decimals;
    return 9;
}

void copyBounded(char* text, const char* source, std::size_t size) noexcept
{
    if (size == 0)
        return;
    std::size_t n = 0;
    for (; n + 1 < size && source[n]; ++n)
        text[n] = source[n];
    text[n] = '\0';
}

} // namespace

const char* unitSymbol(ParameterUnit unit) noexcept
{
    switch (unit) {
    case ParameterUnit::db: return "dB";
    case ParameterUnit::percent: return "%";
    case ParameterUnit::ms: return "ms";
    case ParameterUnit::hz: return "Hz";
    case ParameterUnit::none:
    case ParameterUnit::factor: return "";
    }
    return "";
}

double logScale(double v, double min, double max) noexcept
{
    return min + (max - min) * (std::exp(v * kLn10) - 1.0) * kLogScaleFactor;
}

double linearScale(double v, double min, double max) noexcept
{
    return min + (max - min) * v;
}

bool isSwitchOn(double v) noexcept
{
    return v > 0.5;
}

double dbToGain(double dB) noexcept
{
    return std::pow(10.0, static_cast<double>(kDbToExponent) * dB);
}

double curveValue(int index, double v) noexcept
{
    if (!isParameterIndex(index))
        return 0.0;
    const ParameterEntry& p = parameterEntry(index);
    switch (p.curve) {
    case ParameterCurve::linear: return linearScale(v, p.curveMin, p.curveMax);
    case ParameterCurve::logarithmic: return logScale(v, p.curveMin, p.curveMax);
    case ParameterCurve::onOff: return v;
    }
    return v;
}

OutputGains outputGains(float output, float mix) noexcept
{
    const double g = dbToGain(curveValue(kOutput, output));
    const double m = curveValue(kMix, mix);
    return {static_cast<float>(0.5 * g * m), static_cast<float>(g * (1.0 - m))};
}

double shownMinimum(int index) noexcept
{
    const ParameterEntry& p = parameterEntry(index);
    return p.curve == ParameterCurve::onOff ? 0.0 : p.scale * p.curveMin + p.offset;
}

double shownMaximum(int index) noexcept
{
    const ParameterEntry& p = parameterEntry(index);
    return p.curve == ParameterCurve::onOff ? 1.0 : p.scale * p.curveMax + p.offset;
}

float toShown(int index, float normalised) noexcept
{
    if (isSwitchParameter(index))
        return isSwitchOn(normalised) ? 1.0f : 0.0f;
    const ParameterEntry& p = parameterEntry(index);
    return static_cast<float>(p.scale * curveValue(index, normalised) + p.offset);
}

float fromShown(int index, double shown, float fallback) noexcept
{
    if (std::isnan(shown))
        return fallback;
    if (isSwitchParameter(index))
        return shown > 0.0 ? 1.0f : 0.0f;
    const ParameterEntry& p = parameterEntry(index);
    const double limited = std::clamp(shown, shownMinimum(index), shownMaximum(index));
    const double units = (limited - p.offset) / p.scale;
    const float nearest = static_cast<float>(inverseCurve(p, units));

    // The float nearest to the exact inverse need not be the one that maps back closest, and
    // where the curve is flat several floats map to the same shown value: of those, take the
    // one with the fewest decimals, which is the one a program or a user typed (0.2, not the
    // float just below it).
    float best = nearest;
    double bestError = std::fabs(static_cast<double>(toShown(index, nearest)) - limited);
    int bestDecimals = decimalPlaces(nearest);
    float below = nearest, above = nearest;
    for (int step = 0; step < 2; ++step) {
        below = std::nextafter(below, -1.0f);
        above = std::nextafter(above, 2.0f);
        for (const float candidate : {below, above}) {
            const double error = std::fabs(static_cast<double>(toShown(index, candidate)) - limited);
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

float tidyShown(int index, float normalised) noexcept
{
    const float exact = toShown(index, normalised);
    if (!std::isfinite(exact) || fromShown(index, exact, normalised) != normalised)
        return exact;
    for (int digits = 1; digits < 9; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(exact));
        const float candidate = std::strtof(text, nullptr);
        // A short form may round past an end ("2e+02" for 150): the range clamps it back to the
        // same value, but a host would store and show a number the port cannot hold.
        if (candidate < shownMinimum(index) || candidate > shownMaximum(index))
            continue;
        if (fromShown(index, candidate, normalised) == normalised)
            return candidate;
    }
    return exact;
}

float readingOf(int index, float value) noexcept
{
    const double v = value;
    switch (index) {
    case kMix:
    case kDensity: return static_cast<float>(percent(v));
    case kQuality: return static_cast<float>(percent(v) + 50.0);
    default: return static_cast<float>(curveValue(index, v));
    }
}

void formatWithUnit(int index, float value, char* text, std::size_t size) noexcept
{
    const double v = value;
    const double units = curveValue(index, v);
    switch (index) {
    case kOutput:
    case kLowGain:
    case kHighGain: std::snprintf(text, size, "%.1f dB", units); break;
    case kMix:
    case kDensity: std::snprintf(text, size, "%.0f %%", percent(v)); break;
    case kQuality: std::snprintf(text, size, "%.0f %%", percent(v) + 50.0); break;
    case kPredelay: std::snprintf(text, size, "%.1f ms", units); break;
    case kDecayTime: std::snprintf(text, size, "%.0f ms", units); break;
    case kDecayLow:
    case kDecayHigh: std::snprintf(text, size, "%.2f", units); break;
    case kLowXOver:
    case kHighXOver:
    case kLowFreq:
    case kHighFreq: std::snprintf(text, size, "%.0f Hz", units); break;
    case kLowBand:
    case kHighBand: copyBounded(text, isSwitchOn(v) ? "On" : "Off", size); break;
    default: break;
    }
}

float defaultValue(int index) noexcept
{
    return isParameterIndex(index) ? kFactoryPrograms[0].values[static_cast<std::size_t>(index)] : 0.0f;
}

} // namespace tessivane
