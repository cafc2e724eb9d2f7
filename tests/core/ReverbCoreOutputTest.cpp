// What every format hears from the core's process: no subnormal sample, in either form, on
// either side, while normal samples pass as they are.
#include "core/ReverbCore.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace tessivane {
namespace {

TEST(ReverbCoreOutput, SubnormalSamplesBecomeZeroInBothForms)
{
    constexpr int kFrames = 64;
    for (const bool accumulate : {false, true}) {
        SCOPED_TRACE(accumulate ? "accumulating" : "replacing");
        ReverbCore core(48000.0f);
        core.setValue(kMix, 0.0f);  // dry only: the input's subnormals reach the output as they are
        std::vector<float> inL(kFrames, FLT_MIN / 4.0f), inR(kFrames, -FLT_MIN / 8.0f);
        inL[3] = 0.25f;
        inR[5] = -0.5f;
        // The host's own values, which the accumulating form adds to, subnormal too.
        std::vector<float> outL(kFrames, accumulate ? FLT_MIN / 2.0f : 7.0f), outR(kFrames, accumulate ? -FLT_MIN / 2.0f : 7.0f);
        core.process(inL.data(), inR.data(), outL.data(), outR.data(), kFrames, accumulate);
        for (int i = 0; i < kFrames; ++i) {
            EXPECT_NE(std::fpclassify(outL[i]), FP_SUBNORMAL) << "left " << i;
            EXPECT_NE(std::fpclassify(outR[i]), FP_SUBNORMAL) << "right " << i;
        }
        // The normal samples are the dry signal, each on its own side.
        EXPECT_GT(outL[3], 0.2f);
        EXPECT_EQ(outR[3], 0.0f);
        EXPECT_LT(outR[5], -0.4f);
        EXPECT_EQ(outL[5], 0.0f);
    }
}

} // namespace
} // namespace tessivane
