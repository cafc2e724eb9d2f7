#pragma once

// The CLAP parameters of the effect, from the core's table. Ids 0..15 are the core's parameter
// indices and 16 is the program: fixed forever (sessions and automation store them), never
// changed or reused. A parameter's value is the knob's normalised position 0..1, so a host's
// lane follows the knob's curve; its texts are in the units a user reads. The program is a
// stepped parameter 0..15 whose texts are the program names; it is not automatable.
//
// Pure functions over the table, [thread-safe]; the program's texts read the core's names.

#include "clap/abi/ClapParams.h"
#include "core/ParameterIndex.h"

#include <cstdint>

namespace tessivane {

class ReverbCore;

namespace clap {

inline constexpr clap_id kProgramParamId = 16;
inline constexpr std::uint32_t kNumClapParams = kNumParameters + 1;

constexpr bool isValueParam(clap_id id) noexcept { return id < static_cast<clap_id>(kNumParameters); }

/// The parameter at `index` (its id is its index); false outside 0..16.
bool parameterInfo(std::uint32_t index, clap_param_info& info) noexcept;

/// The text a user reads for `value` of parameter `id` ("-3.8 dB", "On", "Hall"), bounded by
/// `size` with the zero; false for an unknown id, a value that is not finite or no room.
bool valueToText(const ReverbCore& core, clap_id id, double value, char* text, std::uint32_t size) noexcept;

/// The value whose text is `text`: a number in shown units with or without its unit, "On" /
/// "Off" for the switches, a program's name or number. For any text made by valueToText the
/// answer's text is that same text. False for an unknown id or a text that names no value.
bool textToValue(const ReverbCore& core, clap_id id, const char* text, double& value) noexcept;

} // namespace clap
} // namespace tessivane
