/*
 * Turns normalised parameter values into engineering units, engine gains and text. mapParameter
 * picks the curve from kParameterTable, and updateGains, parameterToUnits and both formatters
 * build on it. Mix, Density and Quality are shown through percent() instead, because their table
 * range is only 0..1. Nothing here keeps state between calls.
 */
#include "plugin/ParameterTable.h"

#include <cmath>
#include <cstdio>

namespace tessivane {

namespace {

constexpr double kLn10 = 2.302585092994046;
constexpr double kLogScaleFactor = 0.11111111111;
constexpr float kDbToExponent = 0.05f;

// floor(x) as an integer for the "%7d" displays; values outside 0..1 may give numbers beyond
// `long`, which are held at its ends (a NaN shows 0) instead of converting out of range.
long floorToLong(double x) noexcept
{
    // Lies below the 64-bit maximum of about 9.22e18, so the limit itself converts without
    // overflow.
    constexpr double kLimit = 9.0e18;
    if (std::isnan(x))
        return 0;
    const double f = std::floor(x);
    if (f >= kLimit)
        return static_cast<long>(kLimit);
    if (f <= -kLimit)
        return -static_cast<long>(kLimit);
    return static_cast<long>(f);
}

const char* onOffText(double v) noexcept { return isSwitchOn(v) ? "On" : "Off"; }

// Cuts down to whole percents, so float rounding can show: 0.7f is slightly under 0.7 and gives
// 69.
double percent(double v) noexcept { return std::floor(100.0 * v); }

} // namespace

double logScale(double v, double min, double max) noexcept
{
    // exp(v * kLn10) is 10^v, which runs from 1 to 10; subtracting 1 and scaling by about 1/9
    // brings it to 0..1. Predelay at v = 0.5: (3.162 - 1) x 0.1111 = 0.240, times 160 gives about
    // 38.4 ms.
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

double mapParameter(VstInt32 index, double v) noexcept
{
    // Must come before the table access, which has no bounds check of its own.
    if (!isParameterIndex(index))
        return 0.0;
    const ParameterInfo& p = kParameterTable[static_cast<std::size_t>(index)];
    switch (p.curve) {
    case ParameterCurve::linear: return linearScale(v, p.min, p.max);
    case ParameterCurve::logarithmic: return logScale(v, p.min, p.max);
    case ParameterCurve::onOff: return v;
    }
    return v;
}

OutputGains updateGains(float output, float mix) noexcept
{
    const double g = dbToGain(mapParameter(kOutput, output));
    const double m = mapParameter(kMix, mix);
    // Output 1 is 0 dB, so g = 1, and a mix of 0.3 gives wet 0.15 and dry 0.7. At full mix wet
    // reaches 0.5 and dry is 0.
    return {static_cast<float>(0.5 * g * m), static_cast<float>(g * (1.0 - m))};
}

void formatParameterDisplay(VstInt32 index, float value, char* text, std::size_t size) noexcept
{
    const double v = value;
    const double units = mapParameter(index, v);
    switch (index) {
    case kOutput:
    case kLowGain:
    case kHighGain: std::snprintf(text, size, "%.1f", units); break;
    case kMix:
    case kDensity: AudioEffect::long2string(floorToLong(percent(v)), text, size); break;
    // The offset makes 0..1 read as 50..150.
    case kQuality: AudioEffect::long2string(floorToLong(percent(v) + 50.0), text, size); break;
    case kPredelay:
    case kDecayTime:
    case kDecayLow:
    case kDecayHigh: AudioEffect::float2string(static_cast<float>(units), text, size); break;
    case kLowXOver:
    case kHighXOver:
    case kLowFreq:
    // Frequencies are floored here, but the editor's text rounds them: 2999.6 Hz shows as 2999 for
    // the host and as 3000 Hz in formatParameterWithUnit.
    case kHighFreq: AudioEffect::long2string(floorToLong(units), text, size); break;
    case kLowBand:
    case kHighBand: AudioEffect::copyText(text, onOffText(v), size); break;
    default: break;
    }
}

void formatParameterWithUnit(VstInt32 index, float value, char* text, std::size_t size) noexcept
{
    const double v = value;
    const double units = mapParameter(index, v);
    switch (index) {
    case kOutput:
    case kLowGain:
    case kHighGain: std::snprintf(text, size, "%.1f dB", units); break;
    case kMix:
    // percent() has already floored the value, so "%.0f" has nothing left to round and host and
    // editor show the same number.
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
    case kHighBand: AudioEffect::copyText(text, onOffText(v), size); break;
    default: break;
    }
}

float parameterToUnits(VstInt32 index, float value) noexcept
{
    const double v = value;
    switch (index) {
    case kMix:
    case kDensity: return static_cast<float>(percent(v));
    case kQuality: return static_cast<float>(percent(v) + 50.0);
    // The switches come out as the raw v, not as 0 or 1, since mapParameter leaves them unmapped.
    default: return static_cast<float>(mapParameter(index, v));
    }
}

} // namespace tessivane
