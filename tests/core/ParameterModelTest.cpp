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
        EXPECT_EQ(fromShown(p, shownMinimum(p), -1.0f), 0.0f) << parameterSpec(p).symbol;
        EXPECT_EQ(fromShown(p, shownMaximum(p), -1.0f), 1.0f) << parameterSpec(p).symbol;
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
                        << parameterSpec(p).symbol << " at " << shown << ": " << other << " is nearer than " << v;
                }
            }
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
        EXPECT_STREQ(parameterSpec(p).symbol, expected[p]);
}

} // namespace
} // namespace tessivane
