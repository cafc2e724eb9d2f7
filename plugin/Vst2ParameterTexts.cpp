#include "plugin/Vst2ParameterTexts.h"

#include <cmath>
#include <cstdio>

namespace tessivane {

namespace {

// floor(x) as an integer for the "%7d" displays; values outside 0..1 may give numbers beyond
// `long`, which are held at its ends (a NaN shows 0) instead of converting out of range.
long floorToLong(double x) noexcept
{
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

double percent(double v) noexcept { return std::floor(100.0 * v); }

} // namespace

void formatParameterDisplay(VstInt32 index, float value, char* text, std::size_t size) noexcept
{
    const double v = value;
    const double units = curveValue(index, v);
    switch (index) {
    case kOutput:
    case kLowGain:
    case kHighGain: std::snprintf(text, size, "%.1f", units); break;
    case kMix:
    case kDensity: AudioEffect::long2string(floorToLong(percent(v)), text, size); break;
    case kQuality: AudioEffect::long2string(floorToLong(percent(v) + 50.0), text, size); break;
    case kPredelay:
    case kDecayTime:
    case kDecayLow:
    case kDecayHigh: AudioEffect::float2string(static_cast<float>(units), text, size); break;
    case kLowXOver:
    case kHighXOver:
    case kLowFreq:
    case kHighFreq: AudioEffect::long2string(floorToLong(units), text, size); break;
    case kLowBand:
    case kHighBand: AudioEffect::copyText(text, isSwitchOn(v) ? "On" : "Off", size); break;
    default: break;
    }
}

} // namespace tessivane
