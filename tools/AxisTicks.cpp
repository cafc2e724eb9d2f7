/*
 * Computes tick positions and labels for plot axes. linearTicks searches upwards for a round step
 * and walks its multiples across the range, while octaveTicks filters a fixed table of band
 * centres.
 */
#include "tools/AxisTicks.h"

#include <cmath>
#include <cstdio>

namespace tessivane {

namespace {

std::string shortest(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

std::vector<AxisTick> linearTicks(double from, double to, int maxTicks, const std::string& unit)
{
    std::vector<AxisTick> ticks;
    if (!(to > from) || maxTicks < 2)
        return ticks;
    const double span = to - from;
    double step = 0.0;
    // The first decade is at or below span / maxTicks, so no usable step is skipped. For 0 to 3
    // with 10 ticks it is 0.1: steps of 0.1, 0.2 and 0.25 give 31, 16 and 13 ticks, then 0.5 gives
    // 7 and is taken.
    for (double decade = std::pow(10.0, std::floor(std::log10(span / maxTicks))); step == 0.0; decade *= 10.0)
        for (double mantissa : {1.0, 2.0, 2.5, 5.0})
            if (std::floor(span / (mantissa * decade) + 1e-9) + 1.0 <= maxTicks) {
                step = mantissa * decade;
                break;
            }
    // Whole multiples of the step, so that 0 is a tick whenever the range holds it.
    const double first = std::ceil(from / step - 1e-9);
    for (double k = first; k * step <= to + step * 1e-9; k += 1.0) {
        double value = k * step;
        // ceil can give -0.0, as it does for a range starting at 0, and that would be labelled -0.
        if (std::abs(value) < step * 1e-9)
            value = 0.0;
        ticks.push_back({value, shortest(value) + unit});
    }
    return ticks;
}

std::vector<AxisTick> octaveTicks(double from, double to)
{
    static const struct {
        double centre;
        const char* label;
    } octaves[] = {{31.25, "31.5 Hz"}, {62.5, "63 Hz"}, {125.0, "125 Hz"}, {250.0, "250 Hz"},
                   {500.0, "500 Hz"}, {1000.0, "1 kHz"}, {2000.0, "2 kHz"}, {4000.0, "4 kHz"},
                   {8000.0, "8 kHz"}, {16000.0, "16 kHz"}};
    std::vector<AxisTick> ticks;
    for (const auto& octave : octaves)
        if (octave.centre >= from && octave.centre <= to)
            ticks.push_back({octave.centre, octave.label});
    return ticks;
}

} // namespace tessivane
