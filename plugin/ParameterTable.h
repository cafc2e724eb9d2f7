#pragma once

// The sixteen parameters as data: order, names and labels as the host shows them, program
// slot, curve and range; the curves into engineering units and the three readable forms of a
// value (host display, editor text with unit, engineering value). Values are normalised floats,
// normally 0..1; nothing here clamps them, so a value outside 0..1 is mapped by the same
// formulas and displayed as what it gives.

#include "vst2/AudioEffect.h"

#include <array>
#include <cstddef>

namespace tessivane {

enum ParameterIndex : VstInt32 {
    kOutput = 0,
    kMix = 1,
    kQuality = 2,
    kDensity = 3,
    kPredelay = 4,
    kDecayTime = 5,
    kDecayLow = 6,
    kDecayHigh = 7,
    kLowXOver = 8,
    kHighXOver = 9,
    kLowBand = 10,
    kHighBand = 11,
    kLowFreq = 12,
    kLowGain = 13,
    kHighFreq = 14,
    kHighGain = 15,
};

inline constexpr int kNumParameters = 16;

enum class ParameterCurve { linear, logarithmic, onOff };

struct ParameterInfo {
    const char* name;
    const char* label;
    int slot;              // index into ReverbProgram::values
    ParameterCurve curve;
    double min;            // engineering range of the curve (unused for onOff)
    double max;
};

// Names and labels are exact, blanks included.
inline constexpr std::array<ParameterInfo, kNumParameters> kParameterTable{{
    {" Output ", "   dB   ", 0, ParameterCurve::linear, -24.0, 0.0},
    {"   Mix   ", "  % Wet ", 1, ParameterCurve::linear, 0.0, 1.0},
    {"Quality", "   %   ", 2, ParameterCurve::linear, 0.0, 1.0},
    {" Density ", "   %   ", 7, ParameterCurve::linear, 0.0, 1.0},
    {" Predelay ", "   ms  ", 3, ParameterCurve::logarithmic, 0.0, 160.0},
    {"Decay Time", "   ms  ", 4, ParameterCurve::logarithmic, 50.0, 10000.0},
    {"Decay Low", "", 5, ParameterCurve::linear, 0.1, 2.0},
    {"Decay High", "", 6, ParameterCurve::linear, 0.1, 2.0},
    {"Low XOver", "   Hz   ", 8, ParameterCurve::logarithmic, 100.0, 3000.0},
    {"High XOver", "   Hz   ", 9, ParameterCurve::logarithmic, 1000.0, 15000.0},
    {" Low Band ", " ", 10, ParameterCurve::onOff, 0.0, 1.0},
    {" High Band ", " ", 11, ParameterCurve::onOff, 0.0, 1.0},
    {"Low Freq", "   Hz   ", 12, ParameterCurve::logarithmic, 10.0, 1500.0},
    {"Low Gain", "   dB   ", 13, ParameterCurve::linear, -24.0, 12.0},
    {"High Freq", "   Hz   ", 14, ParameterCurve::logarithmic, 1000.0, 21000.0},
    {"High Gain", "   dB   ", 15, ParameterCurve::linear, -24.0, 12.0},
}};

// The parameter stored in each program slot (the inverse of ParameterInfo::slot); also the
// order in which a program is applied.
inline constexpr std::array<VstInt32, kNumParameters> kSlotParameters{
    kOutput, kMix, kQuality, kPredelay, kDecayTime, kDecayLow, kDecayHigh, kDensity,
    kLowXOver, kHighXOver, kLowBand, kHighBand, kLowFreq, kLowGain, kHighFreq, kHighGain,
};

constexpr bool isParameterIndex(VstInt32 index) noexcept { return index >= 0 && index < kNumParameters; }

// ---- Curves ----------------------------------------------------------------------------------

// min + (max - min) x (10^v - 1) x 0.11111111111: the factor is that decimal, not 1/9, so at
// v = 1 the result lies (max - min) x 1e-11 below max.
double logScale(double v, double min, double max) noexcept;
double linearScale(double v, double min, double max) noexcept;
// Above 0.5 is on; 0.5 itself is off.
bool isSwitchOn(double v) noexcept;
// 10^(0.05 x dB), with 0.05 as a 32-bit float.
double dbToGain(double dB) noexcept;

// The table's curve for parameter `index` (0..15) applied to v; v itself for the switches.
double mapParameter(VstInt32 index, double v) noexcept;

// Engine gains from Output and Mix: wet = 0.5 x g x mix, dry = g x (1 - mix), g the output
// level as a linear gain.
struct OutputGains {
    float wet;
    float dry;
};
OutputGains updateGains(float output, float mix) noexcept;

// ---- Readable forms ---------------------------------------------------------------------------

// The host's display text of value v (effGetParamDisplay). An index outside 0..15 leaves the
// text untouched. Writes at most `size` bytes, zero included.
void formatParameterDisplay(VstInt32 index, float v, char* text, std::size_t size = kParamTextBytes) noexcept;

// The editor's text with unit ("-3.8 dB", "30 %", "3000 Hz", "On"). An index outside 0..15
// leaves the text untouched. Writes at most `size` bytes, zero included.
void formatParameterWithUnit(VstInt32 index, float v, char* text, std::size_t size = kParamTextBytes) noexcept;

// The engineering value the editor shows (ms, Hz, dB, percent, factor); 0 outside 0..15.
float parameterToUnits(VstInt32 index, float v) noexcept;

} // namespace tessivane
