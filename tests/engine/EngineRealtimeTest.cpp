// Real-time contract of the engine: no kernel allocates, and neither do the setters the effect
// may call while audio runs, once the engine is set up for its rate.
#include "engine/ReverbEngine.h"
#include "tests/engine/AllocationCounter.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessivane {
namespace {

using testing::allKernels;
using testing::baseSettings;
using testing::KernelCase;
using testing::noise;

TEST(EngineRealtime, ProcessAndConfigureAtTheRateNeverAllocate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        const long atStart = testing::allocationCount();
        auto e = std::make_unique<ReverbEngine>();
        ASSERT_GT(testing::allocationCount(), atStart);  // the counter sees the set-up's allocations
        EngineSettings s = baseSettings();
        s.hostRate = rate;
        e->configure(s);
        const std::vector<float> inL = noise(512, 31), inR = noise(512, 32);
        std::vector<float> outL(512), outR(512);

        const long before = testing::allocationCount();
        for (int32_t round = 0; round < 4; ++round) {
            const float t = static_cast<float>(round) / 3.0f;
            s.quality = t;
            s.density = t;
            s.predelay = 160.0f * t;
            s.decayTime = 50.0f + 5000.0f * t;
            s.decayLow = 0.1f + t;
            s.decayHigh = 2.0f - t;
            s.lowFreq = 10.0f + 1000.0f * t;
            s.lowGain = -24.0f + 30.0f * t;
            s.highFreq = 1000.0f + 20000.0f * t;
            s.highGain = 12.0f - 30.0f * t;
            s.lowCrossover = 100.0f + 2900.0f * t;
            s.highCrossover = 15000.0f - 14000.0f * t;
            s.wetGain = 0.3f * t;
            s.dryGain = 1.0f - t;
            for (const KernelCase& k : allKernels()) {
                s.bands = k.bands;
                e->configure(s);
                e->process(inL.data(), inR.data(), outL.data(), outR.data(), 512, k.accumulate);
            }
        }
        EXPECT_EQ(testing::allocationCount() - before, 0) << "rate " << rate;
    }
}

}  // namespace
}  // namespace tessivane
