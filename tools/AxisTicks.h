#pragma once

#include <string>
#include <vector>

namespace tessivane {

// Tick marks of a plot axis at round values, with their labels.
struct AxisTick {
    double value;
    std::string label;
};

// Ticks from `from` to `to` (inclusive, within rounding) a round step apart: 1, 2, 2.5 or 5
// times a power of ten, the smallest step that gives at most `maxTicks` ticks. Labels are
// the shortest decimal of the value followed by `unit` (" s" gives 0.25 s, 1 s).
std::vector<AxisTick> linearTicks(double from, double to, int maxTicks, const std::string& unit);

// Ticks at the octave-band centres within [from, to] Hz, labelled as tables name them:
// 31.5 Hz, 63 Hz, 125 Hz ... 500 Hz, 1 kHz, 2 kHz ... 16 kHz.
std::vector<AxisTick> octaveTicks(double from, double to);

} // namespace tessivane
