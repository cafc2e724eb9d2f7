#pragma once

// The parameters as a VST 3 host sees them: the sixteen of the core's table, then the program
// change. Normalised values are the knob's position, as in the core (a double from the host,
// rounded to the float the core keeps); plain values and texts are in the units a user reads
// (core/ParameterModel.h "shown units": dB, %, ms, Hz, the decay factors, the switches 0 or 1;
// the program number for the program change). Everything is pure and [thread-safe]: hosts
// convert on their audio thread too.

#include "vst3/Vst3Controller.h"

#include "core/ParameterIndex.h"

namespace tessivane::vst3face {

/// Parameter slots in the host's order: 0..15 the sixteen, then the program change.
inline constexpr int kProgramSlot = kNumParameters;
inline constexpr int kParameterSlots = kNumParameters + 1;

/// The slot of `id`, or -1 for an id that is not ours.
int slotOfId(vst3::ParamID id) noexcept;
vst3::ParamID idOfSlot(int slot) noexcept;

/// Fills `info` (zeroed first, names and units zero-filled) for slot 0..16; false otherwise.
bool parameterInfo(int slot, vst3::ParameterInfo& info) noexcept;

/// The program a normalised program-change value selects (nearest, limited to 0..15).
int programOfValue(double normalised) noexcept;
double valueOfProgram(int program) noexcept;

/// Normalised -> plain (in double precision) and back: exact inverses on the floats the core
/// holds (plain of a normalised float gives that float again; the switches 0 and 1, the
/// program change its steps). A plain value outside the range gives its end. An id that is
/// not ours gives the value itself.
double toPlain(vst3::ParamID id, double normalised) noexcept;
double toNormalised(vst3::ParamID id, double plain) noexcept;

/// The text a user reads for `normalised`, with its unit ("-3.8 dB", "2440 ms", "On",
/// "Church"). False for an id that is not ours.
bool formatValue(vst3::ParamID id, double normalised, vst3::String128 text) noexcept;

/// A typed text back to a normalised value: a number with or without the unit (the switches
/// also "On" / "Off"; the program change also a program's name), outside the range limited to
/// it. False, and `normalised` untouched, for a text that is none of these.
bool parseValue(vst3::ParamID id, const vst3::char16* text, double& normalised) noexcept;

} // namespace tessivane::vst3face
