// The parameter table's curves and the editor's readable forms, called directly (the host's
// display texts are checked through the built plug-in in PluginHostTest).

#include "core/ParameterModel.h"
#include "core/ProgramBank.h"
#include "plugin/Vst2ParameterTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

using namespace tessivane;

namespace {

// The curve rises from the minimum in proportion to 10^x - 1 and stops a hair short of the
// maximum. At x = 1 the gap is the range times 1e-11, here 2900 * 1e-11 = 2.9e-8. The 1e-9
// tolerance is finer than that gap, so a curve that reached 3000 exactly would fail.
TEST(ParameterCurves, LogScaleStaysJustBelowItsMaximum)
{
    EXPECT_EQ(logScale(0.0, 100.0, 3000.0), 100.0);
    EXPECT_LT(logScale(1.0, 100.0, 3000.0), 3000.0);
    EXPECT_NEAR(logScale(1.0, 100.0, 3000.0), 3000.0 - 2900.0e-11, 1e-9);
    // Half travel gives 160 * (3.1623 - 1) / 9, about 38.4, well below the linear midpoint of 80.
    EXPECT_NEAR(logScale(0.5, 0.0, 160.0), 160.0 * (std::sqrt(10.0) - 1.0) / 9.0, 1e-6);
}

TEST(ParameterCurves, SwitchIsOnOnlyAboveHalf)
{
    EXPECT_FALSE(isSwitchOn(0.5));
    // The very next float above 0.5 already counts as on, so the comparison is strict and has no
    // dead zone.
    EXPECT_TRUE(isSwitchOn(std::nextafter(0.5f, 1.0f)));
    EXPECT_FALSE(isSwitchOn(-3.0));
    EXPECT_TRUE(isSwitchOn(7.0));
}

// Wet is half the mix and dry is one minus the mix, both scaled by the output gain. Mix 0.3 at
// full output gives 0.15 and 0.7; output 0 means -24 dB, a factor of 10^-1.2 or about 0.063.
TEST(ParameterCurves, GainsFromOutputAndMix)
{
    const OutputGains full = outputGains(1.0f, 0.3f);
    EXPECT_FLOAT_EQ(full.wet, 0.15f);
    EXPECT_FLOAT_EQ(full.dry, 0.7f);
    const OutputGains quiet = outputGains(0.0f, 0.3f);
    const double g = std::pow(10.0, -1.2);
    EXPECT_NEAR(quiet.wet, 0.15 * g, 1e-7);
    EXPECT_NEAR(quiet.dry, 0.7 * g, 1e-7);
    const OutputGains wetOnly = outputGains(1.0f, 1.0f);
    EXPECT_EQ(wetOnly.wet, 0.5f);
    EXPECT_EQ(wetOnly.dry, 0.0f);
    // dbToGain takes 0.05 as a 32-bit float.
    EXPECT_EQ(dbToGain(-24.0), std::pow(10.0, static_cast<double>(0.05f) * -24.0));
}

struct EditorTextCase {
    VstInt32 index;
    float value;
    // Text expected from formatWithUnit, unit included.
    const char* withUnit;
    // Number expected from readingOf; for the two band switches it is the raw value, not 0 or 1.
    float units;
};

// The table's cases run as Table/EditorTexts. The plain TESTs of the same name do not use this
// class and have no parameter to read.
class EditorTexts : public ::testing::TestWithParam<EditorTextCase> {};

TEST_P(EditorTexts, FormatAndUnits)
{
    const EditorTextCase& c = GetParam();
    char text[kParamTextBytes] = "untouched";
    formatWithUnit(c.index, c.value, text, sizeof text);
    EXPECT_STREQ(text, c.withUnit);
    EXPECT_FLOAT_EQ(readingOf(c.index, c.value), c.units);
}

// Percentages are cut, not rounded: 0.29f lies just under 0.29, so 28.999999 shows as 28. Quality
// runs backwards, 0.25 giving 75. The band gains span 36 dB from -24, so 0.6 gives 21.6 - 24 =
// -2.4, while Output spans only 24.
INSTANTIATE_TEST_SUITE_P(Table, EditorTexts, ::testing::Values(
    EditorTextCase{kOutput, 1.0f, "0.0 dB", 0.0f},
    EditorTextCase{kOutput, 0.0f, "-24.0 dB", -24.0f},
    EditorTextCase{kMix, 0.3f, "30 %", 30.0f},
    EditorTextCase{kMix, 0.29f, "28 %", 28.0f},
    EditorTextCase{kQuality, 0.25f, "75 %", 75.0f},
    EditorTextCase{kDensity, 1.0f, "100 %", 100.0f},
    EditorTextCase{kPredelay, 1.0f, "160.0 ms", 160.0f},
    EditorTextCase{kPredelay, 0.0f, "0.0 ms", 0.0f},
    EditorTextCase{kDecayTime, 0.0f, "50 ms", 50.0f},
    EditorTextCase{kDecayTime, 1.0f, "10000 ms", 10000.0f},
    EditorTextCase{kDecayLow, 0.3f, "0.67", 0.67f},
    EditorTextCase{kDecayHigh, 1.0f, "2.00", 2.0f},
    EditorTextCase{kLowXOver, 1.0f, "3000 Hz", 3000.0f},
    EditorTextCase{kHighXOver, 1.0f, "15000 Hz", 15000.0f},
    EditorTextCase{kLowFreq, 1.0f, "1500 Hz", 1500.0f},
    EditorTextCase{kHighFreq, 1.0f, "21000 Hz", 21000.0f},
    EditorTextCase{kHighFreq, 0.0f, "1000 Hz", 1000.0f},
    EditorTextCase{kLowBand, 0.5f, "Off", 0.5f},
    EditorTextCase{kHighBand, 0.51f, "On", 0.51f},
    EditorTextCase{kLowGain, 0.6f, "-2.4 dB", -2.4f},
    EditorTextCase{kHighGain, 0.2f, "-16.8 dB", -16.8f},
    // Outside 0..1: the same formulas, no clamping.
    EditorTextCase{kMix, 1.5f, "150 %", 150.0f},
    EditorTextCase{kOutput, -1.0f, "-48.0 dB", -48.0f},
    EditorTextCase{kLowBand, -2.0f, "Off", -2.0f}));

TEST(EditorTexts, IndexOutsideTheTableLeavesTheTextAndGivesZero)
{
    // -1 and 16 are the nearest indexes on either side of the table's 0 to 15.
    for (VstInt32 index : {-1, 16, 1000}) {
        char text[kParamTextBytes] = "untouched";
        formatWithUnit(index, 0.5f, text, sizeof text);
        EXPECT_STREQ(text, "untouched") << index;
        formatParameterDisplay(index, 0.5f, text);
        EXPECT_STREQ(text, "untouched") << index;
        EXPECT_EQ(readingOf(index, 0.5f), 0.0f) << index;
    }
}

TEST(EditorTexts, HugeAndNonFiniteValuesStayWithinTheBuffer)
{
    // In fixed notation 3.0e38 alone takes 39 digits, before any sign or unit.
    for (float v : {3.0e38f, -3.0e38f, INFINITY, -INFINITY, NAN, 1000.0f}) {
        for (VstInt32 index = 0; index < kNumParameters; ++index) {
            char buffer[kParamTextBytes + 8];
            // The fill holds no terminator, so a length below the limit shows that the formatter
            // wrote its own within bounds.
            std::memset(buffer, 'x', sizeof buffer);
            formatWithUnit(index, v, buffer, kParamTextBytes);
            EXPECT_LT(std::strlen(buffer), kParamTextBytes) << index << " " << v;
            std::memset(buffer, 'x', sizeof buffer);
            formatParameterDisplay(index, v, buffer, kParamTextBytes);
            EXPECT_LT(std::strlen(buffer), kParamTextBytes) << index << " " << v;
            // The first byte past the limit still holds the fill, so formatParameterDisplay kept
            // its terminator inside too.
            EXPECT_EQ(buffer[kParamTextBytes], 'x');
        }
    }
}

// Counting each index catches both errors: a duplicate leaves 2 and an omission leaves 0. Any
// shuffle would pass that count, so two positions are pinned as well.
TEST(ParameterTableData, ProgramOrderIsAPermutation)
{
    std::array<int, kNumParameters> seen{};
    for (const int index : kProgramOrder)
        ++seen[static_cast<std::size_t>(index)];
    for (int index = 0; index < kNumParameters; ++index)
        EXPECT_EQ(seen[static_cast<std::size_t>(index)], 1) << "parameter " << index;
    // Density follows the decay settings.
    EXPECT_EQ(kProgramOrder[3], kPredelay);
    EXPECT_EQ(kProgramOrder[7], kDensity);
}

} // namespace
