#pragma once

// The parameter model: one table for the sixteen parameters, the curve from a normalised value
// (the knob's position, 0..1) to engineering units and its inverse, and the value as a user
// reads it. Every format and the tool read parameters through here; only the VST 2 face keeps
// texts of its own (names padded with blanks, labels, display texts).
//
// Two kinds of units:
// - curve units: what the curve gives and the engine takes (Mix, Quality and Density 0..1);
// - shown units: what a user reads and types, and what an LV2 port holds: curve units times
//   `scale` plus `offset` (Mix 0..100 %, Quality 50..150 %), the switches 0 or 1.
//
// Nothing here clamps a normalised value: one outside 0..1 is mapped by the same formulas.
// Everything is pure and [thread-safe].

#include "core/ParameterIndex.h"

#include <array>
#include <cstddef>

namespace tessivane {

enum class ParameterCurve { linear, logarithmic, onOff };
enum class ParameterUnit { none, db, percent, ms, hz, factor };

struct ParameterEntry {
    const char* symbol;    // stable forever: LV2 port symbol, sessions store it
    const char* name;      // "Decay Time"
    ParameterUnit unit;
    ParameterCurve curve;
    double curveMin;       // curve units at 0 and 1 (unused for onOff)
    double curveMax;
    double scale;          // shown = scale x curve + offset
    double offset;
};

inline constexpr std::array<ParameterEntry, kNumParameters> kParameters{{
    {"output", "Output", ParameterUnit::db, ParameterCurve::linear, -24.0, 0.0, 1.0, 0.0},
    {"mix", "Mix", ParameterUnit::percent, ParameterCurve::linear, 0.0, 1.0, 100.0, 0.0},
    {"quality", "Quality", ParameterUnit::percent, ParameterCurve::linear, 0.0, 1.0, 100.0, 50.0},
    {"density", "Density", ParameterUnit::percent, ParameterCurve::linear, 0.0, 1.0, 100.0, 0.0},
    {"predelay", "Predelay", ParameterUnit::ms, ParameterCurve::logarithmic, 0.0, 160.0, 1.0, 0.0},
    {"decay_time", "Decay Time", ParameterUnit::ms, ParameterCurve::logarithmic, 50.0, 10000.0, 1.0, 0.0},
    {"decay_low", "Decay Low", ParameterUnit::factor, ParameterCurve::linear, 0.1, 2.0, 1.0, 0.0},
    {"decay_high", "Decay High", ParameterUnit::factor, ParameterCurve::linear, 0.1, 2.0, 1.0, 0.0},
    {"low_xover", "Low XOver", ParameterUnit::hz, ParameterCurve::logarithmic, 100.0, 3000.0, 1.0, 0.0},
    {"high_xover", "High XOver", ParameterUnit::hz, ParameterCurve::logarithmic, 1000.0, 15000.0, 1.0, 0.0},
    {"low_band", "Low Band", ParameterUnit::none, ParameterCurve::onOff, 0.0, 1.0, 1.0, 0.0},
    {"high_band", "High Band", ParameterUnit::none, ParameterCurve::onOff, 0.0, 1.0, 1.0, 0.0},
    {"low_freq", "Low Freq", ParameterUnit::hz, ParameterCurve::logarithmic, 10.0, 1500.0, 1.0, 0.0},
    {"low_gain", "Low Gain", ParameterUnit::db, ParameterCurve::linear, -24.0, 12.0, 1.0, 0.0},
    {"high_freq", "High Freq", ParameterUnit::hz, ParameterCurve::logarithmic, 1000.0, 21000.0, 1.0, 0.0},
    {"high_gain", "High Gain", ParameterUnit::db, ParameterCurve::linear, -24.0, 12.0, 1.0, 0.0},
}};

inline const ParameterEntry& parameterEntry(int index) noexcept
{
    return kParameters[static_cast<std::size_t>(index)];
}

constexpr bool isSwitchParameter(int index) noexcept
{
    return kParameters[static_cast<std::size_t>(index)].curve == ParameterCurve::onOff;
}

/// "dB", "%", "ms", "Hz" or "" (factors and switches).
const char* unitSymbol(ParameterUnit unit) noexcept;

// ---- Curves -------------------------------------------------------------------------------

/// min + (max - min) x (10^v - 1) x 0.11111111111: the factor is that decimal, not 1/9, so at
/// v = 1 the result lies (max - min) x 1e-11 below max.
double logScale(double v, double min, double max) noexcept;
double linearScale(double v, double min, double max) noexcept;
/// Above 0.5 is on; 0.5 itself is off.
bool isSwitchOn(double v) noexcept;
/// 10^(0.05 x dB), with 0.05 as a 32-bit float.
double dbToGain(double dB) noexcept;

/// The curve of parameter `index` applied to v, in curve units; v itself for the switches; 0
/// for an index outside 0..15.
double curveValue(int index, double v) noexcept;

/// Engine gains from the normalised Output and Mix: wet = 0.5 x g x mix, dry = g x (1 - mix).
struct OutputGains {
    float wet;
    float dry;
};
OutputGains outputGains(float output, float mix) noexcept;

// ---- Shown units --------------------------------------------------------------------------

/// The range in shown units (0 and 1 for a switch).
double shownMinimum(int index) noexcept;
double shownMaximum(int index) noexcept;

/// Normalised -> shown units, as a float; a switch reads 1 when on, else 0.
float toShown(int index, float normalised) noexcept;

/// Shown units -> normalised: the value is first limited to the range (infinities included); a
/// switch above 0 is on (1), else off (0). Of the floats next to the exact inverse, the one
/// whose shown value comes closest is taken (the one with fewest decimals on a tie), so a value
/// made by toShown gives its normalised value back and the ends of a range give 0 and 1. A value
/// that is not a number gives `fallback`.
float fromShown(int index, double shown, float fallback) noexcept;

/// The shown value with the fewest significant digits that fromShown still maps to
/// `normalised`: 30 rather than 30.000002 for a Mix of 0.3.
float tidyShown(int index, float normalised) noexcept;

/// The value as the editor reads it, in shown units: percents floored as the texts show them.
float readingOf(int index, float normalised) noexcept;

/// The text a user reads, with its unit ("-3.8 dB", "30 %", "3000 Hz", "2440 ms", "On").
/// Writes at most `size` bytes, zero included; an index outside 0..15 leaves `text` untouched.
void formatWithUnit(int index, float normalised, char* text, std::size_t size) noexcept;

/// Factory program 0's value: what a new instance holds.
float defaultValue(int index) noexcept;

} // namespace tessivane
