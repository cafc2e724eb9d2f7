#pragma once

#include <string>

namespace tessivane {

// Tessivane's parameter values as the panel and `tessivane info` show them: "2.5 s", "2500 ms"
// or "2500" (a bare number is in the unit info prints), "50%", "-6 dB", "8 kHz", "on" / "off".
// The mapping to and from normalised values is the core's parameter model.

// The normalised value of `text` for parameter `index` (0..15). A value is refused, with a
// message that says why and gives the range, when it is no number, has a unit the parameter is
// not in, or lies outside the range; the printed ends of the range are inside it and give 0 and
// 1. `setting` is the NAME=VALUE being read, for the message. Throws ToolError (usage status).
float normalisedFromUnits(int index, const std::string& text, const std::string& setting);

// "12 %", "2500 ms", "on": the value as --set takes it, exact enough to give `normalised` back.
std::string valueInUnits(int index, float normalised);

// "50 ms .. 10000 ms", "off or on": the range as info prints it.
std::string rangeInUnits(int index);

} // namespace tessivane
