// Plot axes tick at round values: 0.1 s, 0.25 s, 0.5 s, 1 s...; 125 Hz, 1 kHz...

#include "tools/AxisTicks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessivane;

namespace {

// Keeps the labels only, so comparisons made through it say nothing about tick positions.
std::vector<std::string> labels(const std::vector<AxisTick>& ticks)
{
    std::vector<std::string> result;
    for (const AxisTick& tick : ticks)
        result.push_back(tick.label);
    return result;
}

TEST(AxisTicks, StepByOneTwoTwoAndAHalfOrFive)
{
    using L = std::vector<std::string>;
    // The third argument limits the number of ticks: a step of 0.1 s gives exactly ten here.
    EXPECT_EQ(labels(linearTicks(0.0, 0.99, 10, " s")),
              (L{"0 s", "0.1 s", "0.2 s", "0.3 s", "0.4 s", "0.5 s", "0.6 s", "0.7 s", "0.8 s", "0.9 s"}));
    EXPECT_EQ(labels(linearTicks(0.0, 2.3, 10, " s")),
              (L{"0 s", "0.25 s", "0.5 s", "0.75 s", "1 s", "1.25 s", "1.5 s", "1.75 s", "2 s", "2.25 s"}));
    EXPECT_EQ(labels(linearTicks(0.0, 4.6, 10, " s")), (L{"0 s", "0.5 s", "1 s", "1.5 s", "2 s", "2.5 s", "3 s", "3.5 s", "4 s", "4.5 s"}));
    // A step of 0.5 s would give 16 ticks, so the step is 1 s; 8 s lies beyond the end.
    EXPECT_EQ(labels(linearTicks(0.0, 7.92, 10, " s")), (L{"0 s", "1 s", "2 s", "3 s", "4 s", "5 s", "6 s", "7 s"}));
    // Steps of 10 dB would make nine ticks where eight are allowed, so 20 dB is used.
    EXPECT_EQ(labels(linearTicks(-80.0, 0.0, 8, " dB")), (L{"-80 dB", "-60 dB", "-40 dB", "-20 dB", "0 dB"}));
    // The range's ends get no ticks of their own: the first is the first multiple of 10 above -53.
    EXPECT_EQ(labels(linearTicks(-53.0, 7.0, 7, " dB")), (L{"-50 dB", "-40 dB", "-30 dB", "-20 dB", "-10 dB", "0 dB"}));
    // Values are whole multiples of the step, without rounding residue.
    for (const AxisTick& tick : linearTicks(0.0, 0.7, 8, ""))
        EXPECT_EQ(tick.label.size() <= 4, true) << tick.label;
    // A range of no width yields no ticks.
    EXPECT_TRUE(linearTicks(1.0, 1.0, 10, "").empty());
}

TEST(AxisTicks, MarkTheOctaveBandsOnAFrequencyAxis)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(labels(octaveTicks(20.0, 24000.0)), (L{"31.5 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz",
                                                     "2 kHz", "4 kHz", "8 kHz", "16 kHz"}));
    // Centres outside the range are left out: 63 Hz is below 100 Hz, and 16 kHz above 12 kHz.
    EXPECT_EQ(labels(octaveTicks(100.0, 12000.0)), (L{"125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz"}));
    EXPECT_DOUBLE_EQ(octaveTicks(100.0, 200.0).at(0).value, 125.0);
}

} // namespace
