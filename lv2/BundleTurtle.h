#pragma once

// The bundle's Turtle files, written from the parameter table, the control port layout and the
// factory presets, so that what hosts read cannot drift from what the plug-in does.

#include <string>

namespace tessivane::lv2 {

// manifest.ttl: the plug-in, its UI and its presets, with the files that describe them.
std::string manifestTurtle();
// tessivane.ttl: the plug-in with its ports, and the UI with the features it needs.
std::string pluginTurtle();
// presets.ttl: the sixteen factory programs as presets, port values by symbol.
std::string presetsTurtle();

// A number as Turtle reads it back to the same 32-bit float ("-24.0", "696.6297", "1e-05").
std::string turtleNumber(double value);

} // namespace tessivane::lv2
