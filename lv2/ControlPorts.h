#pragma once

// The plug-in's ports as an LV2 host sees them: two audio inputs, two audio outputs, then one
// control port per parameter in parameter order. A control port holds the value in shown units
// (dB, %, ms, factor, Hz; the band switches as 0 or 1; core/ParameterModel.h converts both
// ways), with the parameter's symbol; the core keeps the normalised value.

#include "core/ParameterModel.h"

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

constexpr std::uint32_t controlPortOf(int parameter) noexcept
{
    return kFirstControlPort + static_cast<std::uint32_t>(parameter);
}

// The parameter behind a port, or -1 for an audio port or a number past the last port.
constexpr int parameterOfPort(std::uint32_t port) noexcept
{
    return port >= kFirstControlPort && port < kPortCount ? static_cast<int>(port - kFirstControlPort) : -1;
}

} // namespace tessivane::lv2
