#pragma once

// What a VST 2 host reads of each parameter: the name and label exactly as they have always
// been (blanks included) and the display text (effGetParamDisplay). The other formats use the
// core's names and units (core/ParameterModel.h).

#include "core/ParameterModel.h"
#include "vst2/AudioEffect.h"

#include <array>
#include <cstddef>

namespace tessivane {

struct Vst2ParameterText {
    const char* name;
    const char* label;
};

inline constexpr std::array<Vst2ParameterText, kNumParameters> kVst2ParameterTexts{{
    {" Output ", "   dB   "},
    {"   Mix   ", "  % Wet "},
    {"Quality", "   %   "},
    {" Density ", "   %   "},
    {" Predelay ", "   ms  "},
    {"Decay Time", "   ms  "},
    {"Decay Low", ""},
    {"Decay High", ""},
    {"Low XOver", "   Hz   "},
    {"High XOver", "   Hz   "},
    {" Low Band ", " "},
    {" High Band ", " "},
    {"Low Freq", "   Hz   "},
    {"Low Gain", "   dB   "},
    {"High Freq", "   Hz   "},
    {"High Gain", "   dB   "},
}};

/// The host's display text of value v. An index outside 0..15 leaves the text untouched.
/// Writes at most `size` bytes, zero included.
void formatParameterDisplay(VstInt32 index, float v, char* text, std::size_t size = kParamTextBytes) noexcept;

} // namespace tessivane
