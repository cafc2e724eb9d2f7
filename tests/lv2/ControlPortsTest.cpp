// Port values and normalised values: ranges and names from the parameter table, the inverse
// curves, their float round trip and the limits put on what a host writes.
#include "lv2/ControlPorts.h"
#include "core/FactoryPrograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tessivane::lv2 {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ControlPorts, RangesAndNamesAreThoseOfTheParameterTable)
{
    struct Expected {
        const char* symbol;
        const char* name;
        double min;
        double max;
    };
    // What a user reads in the VST 2 build's display, in its units; Quality reads 50..150 %.
    const Expected expected[kNumParameters] = {
        {"output", "Output", -24, 0},          {"mix", "Mix", 0, 100},
        {"quality", "Quality", 50, 150},       {"density", "Density", 0, 100},
        {"predelay", "Predelay", 0, 160},      {"decay_time", "Decay Time", 50, 10000},
        {"decay_low", "Decay Low", 0.1, 2},    {"decay_high", "Decay High", 0.1, 2},
        {"low_xover", "Low XOver", 100, 3000}, {"high_xover", "High XOver", 1000, 15000},
        {"low_band", "Low Band", 0, 1},        {"high_band", "High Band", 0, 1},
        {"low_freq", "Low Freq", 10, 1500},    {"low_gain", "Low Gain", -24, 12},
        {"high_freq", "High Freq", 1000, 21000}, {"high_gain", "High Gain", -24, 12},
    };
    for (int p = 0; p < kNumParameters; ++p) {
        SCOPED_TRACE(p);
        EXPECT_STREQ(parameterEntry(p).symbol, expected[p].symbol);
        EXPECT_EQ(std::string(parameterEntry(p).name), expected[p].name);
        EXPECT_EQ(shownMinimum(p), expected[p].min);
        EXPECT_EQ(shownMaximum(p), expected[p].max);
        EXPECT_EQ(parameterOfPort(controlPortOf(p)), p);
    }
    EXPECT_EQ(parameterOfPort(kAudioOutRight), -1);
    EXPECT_EQ(parameterOfPort(kPortCount), -1);
}

TEST(ControlPorts, PortValuesAreTheEngineeringValuesTheEditorShows)
{
    // Program 1, "Hall": 0 dB, Decay Low/High 0.67, Low Gain -3.84 dB, High Gain -16.8 dB.
    const auto& hall = kFactoryPrograms[1].values;
    EXPECT_FLOAT_EQ(toShown(kOutput, hall[kOutput]), 0.0f);
    EXPECT_FLOAT_EQ(toShown(kMix, hall[kMix]), 30.0f);
    EXPECT_FLOAT_EQ(toShown(kQuality, hall[kQuality]), 75.0f);
    EXPECT_FLOAT_EQ(toShown(kDecayLow, hall[kDecayLow]), 0.67f);
    EXPECT_FLOAT_EQ(toShown(kLowGain, hall[kLowGain]), -3.84f);
    EXPECT_FLOAT_EQ(toShown(kHighGain, hall[kHighGain]), -16.8f);
    for (int p : {kPredelay, kDecayTime, kLowXOver, kHighXOver, kLowFreq, kHighFreq})
        EXPECT_EQ(toShown(p, 0.37f), static_cast<float>(curveValue(p, 0.37f))) << p;
    // Switches: above 0.5 is on.
    EXPECT_EQ(toShown(kLowBand, 0.5f), 0.0f);
    EXPECT_EQ(toShown(kLowBand, 0.51f), 1.0f);
}

// The float round trip port value -> normalised -> port value, over the whole range of every
// continuous port: its largest error, as a fraction of the port's range, stays below 1.5e-7
// (the float resolution of the normalised value times the slope of the curve, at most 2.56 x
// range x 2^-25 for the logarithmic curve, plus the port float's own rounding).
TEST(ControlPorts, RoundTripErrorIsWithinFloatRounding)
{
    constexpr int kSteps = 20000;
    for (int p = 0; p < kNumParameters; ++p) {
        if (isSwitchParameter(p))
            continue;
        const double min = shownMinimum(p), max = shownMaximum(p);
        double worst = 0.0;
        for (int i = 0; i <= kSteps; ++i) {
            const float value = static_cast<float>(min + (max - min) * i / kSteps);
            const float v = fromShown(p, value, -1.0f);
            ASSERT_GE(v, 0.0f) << p << " at " << value;
            ASSERT_LE(v, 1.0f) << p << " at " << value;
            const double back = toShown(p, v);
            worst = std::max(worst, std::fabs(back - value) / (max - min));
        }
        EXPECT_LT(worst, 1.5e-7) << parameterEntry(p).symbol;
    }
}

// Every factory preset, written to the ports as the bundle's presets do, gives back exactly the
// program's normalised values: the engine gets the very same settings as in the VST 2 build.
TEST(ControlPorts, FactoryPresetsComeBackExactly)
{
    for (const FactoryProgram& preset : kFactoryPrograms) {
        for (int p = 0; p < kNumParameters; ++p) {
            const float v = preset.values[static_cast<std::size_t>(p)];
            EXPECT_EQ(fromShown(p, toShown(p, v), -1.0f), v) << preset.name << " " << p;
            EXPECT_EQ(fromShown(p, tidyShown(p, v), -1.0f), v) << preset.name << " " << p;
        }
    }
    // Tidy: the shortest port value that still does so.
    EXPECT_EQ(tidyShown(kMix, 0.3f), 30.0f);
    EXPECT_EQ(tidyShown(kDecayLow, 0.3f), 0.67f);
}

TEST(ControlPorts, HostValuesAreLimitedToThePortsRange)
{
    struct Case {
        int parameter;
        float value;
        float normalised;
    };
    const Case cases[] = {
        {kOutput, 12.0f, 1.0f},       {kOutput, -100.0f, 0.0f},     {kOutput, kInf, 1.0f},
        {kMix, -kInf, 0.0f},          {kQuality, 0.0f, 0.0f},       {kQuality, 1e30f, 1.0f},
        {kPredelay, -5.0f, 0.0f},     {kPredelay, 1000.0f, 1.0f},   {kDecayTime, 0.0f, 0.0f},
        {kDecayTime, kInf, 1.0f},     {kLowXOver, -kInf, 0.0f},     {kHighFreq, 1e9f, 1.0f},
        {kLowBand, 0.0f, 0.0f},       {kLowBand, 0.001f, 1.0f},     {kLowBand, -1.0f, 0.0f},
        {kHighBand, kInf, 1.0f},      {kHighBand, -kInf, 0.0f},     {kHighBand, 7.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromShown(c.parameter, c.value, 0.5f), c.normalised) << c.parameter << " at " << c.value;
    // Not a number: the value it had stays.
    for (int p = 0; p < kNumParameters; ++p)
        EXPECT_EQ(fromShown(p, kNaN, 0.25f), 0.25f) << p;
    // Both ends of a logarithmic port are exact.
    EXPECT_EQ(fromShown(kDecayTime, 50.0f, -1.0f), 0.0f);
    EXPECT_EQ(fromShown(kDecayTime, 10000.0f, -1.0f), 1.0f);
    EXPECT_EQ(fromShown(kPredelay, 0.0f, -1.0f), 0.0f);
}

} // namespace
} // namespace tessivane::lv2
