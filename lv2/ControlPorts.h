#pragma once

// The plug-in's ports as an LV2 host sees them: two audio inputs, two audio outputs, then one
// control port per parameter in parameter order. A control port holds the value a user reads
// (dB, %, ms, factor, Hz; the band switches as 0 or 1); the effect keeps the normalised value.
// Both directions of the conversion live here, so the run function, the UI and the Turtle
// description cannot disagree.

#include "plugin/ParameterTable.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tessivane::lv2 {

inline constexpr std::uint32_t kAudioInLeft = 0;
inline constexpr std::uint32_t kAudioInRight = 1;
inline constexpr std::uint32_t kAudioOutLeft = 2;
inline constexpr std::uint32_t kAudioOutRight = 3;
inline constexpr std::uint32_t kFirstControlPort = 4;
inline constexpr std::uint32_t kPortCount = kFirstControlPort + kNumParameters;

struct AudioPortInfo {
    const char* symbol;
    const char* name;  // the pin labels of the VST 2 build
    bool input;
};

inline constexpr std::array<AudioPortInfo, 4> kAudioPorts{{
    {"in_left", "Left In", true},
    {"in_right", "Right In", true},
    {"out_left", "Left Out", false},
    {"out_right", "Right Out", false},
}};

enum class PortUnit { none, db, percent, ms, hz, coefficient };

// What a control port shows on top of the parameter's curve: port value = scale x curve + offset.
// Percent ports show the curve times 100; Quality reads 50 to 150 %, as the VST 2 display does.
struct ControlPortInfo {
    const char* symbol;
    PortUnit unit;
    double scale;
    double offset;
};

inline constexpr std::array<ControlPortInfo, kNumParameters> kControlPorts{{
    {"output", PortUnit::db, 1.0, 0.0},
    {"mix", PortUnit::percent, 100.0, 0.0},
    {"quality", PortUnit::percent, 100.0, 50.0},
    {"density", PortUnit::percent, 100.0, 0.0},
    {"predelay", PortUnit::ms, 1.0, 0.0},
    {"decay_time", PortUnit::ms, 1.0, 0.0},
    {"decay_low", PortUnit::coefficient, 1.0, 0.0},
    {"decay_high", PortUnit::coefficient, 1.0, 0.0},
    {"low_xover", PortUnit::hz, 1.0, 0.0},
    {"high_xover", PortUnit::hz, 1.0, 0.0},
    {"low_band", PortUnit::none, 1.0, 0.0},
    {"high_band", PortUnit::none, 1.0, 0.0},
    {"low_freq", PortUnit::hz, 1.0, 0.0},
    {"low_gain", PortUnit::db, 1.0, 0.0},
    {"high_freq", PortUnit::hz, 1.0, 0.0},
    {"high_gain", PortUnit::db, 1.0, 0.0},
}};

constexpr std::uint32_t controlPortOf(VstInt32 parameter) noexcept
{
    return kFirstControlPort + static_cast<std::uint32_t>(parameter);
}

// The parameter behind a port, or -1 for an audio port or a number past the last port.
constexpr VstInt32 parameterOfPort(std::uint32_t port) noexcept
{
    return port >= kFirstControlPort && port < kPortCount ? static_cast<VstInt32>(port - kFirstControlPort) : -1;
}

constexpr bool isToggle(VstInt32 parameter) noexcept
{
    return kParameterTable[static_cast<std::size_t>(parameter)].curve == ParameterCurve::onOff;
}

// The port's range in its own units.
double portMinimum(VstInt32 parameter) noexcept;
double portMaximum(VstInt32 parameter) noexcept;

// The parameter's name without the blanks the VST 2 table pads it with ("Output", "Decay Time").
std::string_view portName(VstInt32 parameter) noexcept;

// Normalised value -> port value, as a 32-bit float. A switch reads 1 when on, else 0.
float portValue(VstInt32 parameter, float normalised) noexcept;

// The port value with the fewest significant digits that still gives `normalised` back through
// normalisedValue: 30 rather than 30.000002 for a Mix of 0.3. What hosts are shown and stored.
float tidyPortValue(VstInt32 parameter, float normalised) noexcept;

// Port value -> normalised value: the inverse of the parameter's curve. The port value is first
// limited to the port's range (infinities included); a switch port above 0 is on (1), else off
// (0). Of the floats next to the exact inverse, the one whose port value comes closest to
// `value` is taken, so a port written from a normalised value gives that value back. A value
// that is not a number gives `fallback`.
float normalisedValue(VstInt32 parameter, float value, float fallback) noexcept;

} // namespace tessivane::lv2
