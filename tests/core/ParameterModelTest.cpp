// The inverse of every curve: the printed ends of each range give exactly 0 and 1, and a value
// in range gives the float whose shown value comes nearest of all floats around it.
#include "core/ParameterModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessivane {
namespace {

TEST(ParameterModel, RangeEndsGiveExactlyZeroAndOne)
{
    for (int p = 0; p < kNumParameters; ++p) {
        EXPECT_EQ(fromShown(p, shownMinimum(p), -1.0f), 0.0f) << parameterEntry(p).symbol;
        EXPECT_EQ(fromShown(p, shownMaximum(p), -1.0f), 1.0f) << parameterEntry(p).symbol;
    }
}

TEST(ParameterModel, InverseIsTheNearestFloat)
{
    constexpr int kSteps = 997;
    for (int p = 0; p < kNumParameters; ++p) {
        if (isSwitchParameter(p))
            continue;
        const double min = shownMinimum(p), max = shownMaximum(p);
        for (int i = 0; i <= kSteps; ++i) {
            const double shown = min + (max - min) * i / kSteps;
            const float v = fromShown(p, shown, -1.0f);
            const double error = std::fabs(static_cast<double>(toShown(p, v)) - shown);
            float below = v, above = v;
            for (int k = 0; k < 8; ++k) {
                below = std::nextafter(below, -1.0f);
                above = std::nextafter(above, 2.0f);
                for (const float other : {below, above}) {
                    if (other < 0.0f || other > 1.0f)
                        continue;
                    EXPECT_LE(error, std::fabs(static_cast<double>(toShown(p, other)) - shown))
                        << parameterEntry(p).symbol << " at " << shown << ": " << other << " is nearer than " << v;
                }
            }
        }
    }
}

// The tidy form a host stores stays inside the range and maps back as the exact one does, over
// the whole range (the top ends once rounded to "2e+02" for 150 and 160).
TEST(ParameterModel, TidyValuesStayInRangeAndMapBack)
{
    for (int p = 0; p < kNumParameters; ++p) {
        for (int i = 0; i <= 1000; ++i) {
            const float v = static_cast<float>(i) / 1000.0f;
            const float tidy = tidyShown(p, v);
            EXPECT_GE(tidy, shownMinimum(p)) << parameterEntry(p).symbol << " at " << v;
            EXPECT_LE(tidy, shownMaximum(p)) << parameterEntry(p).symbol << " at " << v;
            // Where the curve is flat several values share one shown float: the tidy form gives
            // what the exact one gives.
            EXPECT_EQ(fromShown(p, tidy, -1.0f), fromShown(p, toShown(p, v), -1.0f))
                << parameterEntry(p).symbol << " at " << v;
        }
    }
}

TEST(ParameterModel, SymbolsAreUniqueAndStable)
{
    // Sessions store these: a change here loses every saved LV2 setting.
    const char* expected[kNumParameters] = {"output",     "mix",       "quality",   "density",
                                            "predelay",   "decay_time", "decay_low", "decay_high",
                                            "low_xover",  "high_xover", "low_band",  "high_band",
                                            "low_freq",   "low_gain",  "high_freq", "high_gain"};
    for (int p = 0; p < kNumParameters; ++p)
        EXPECT_STREQ(parameterEntry(p).symbol, expected[p]);
}

} // namespace
} // namespace tessivane
