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
using testing::apply;
using testing::EngineSettings;
using testing::KernelCase;
using testing::noise;

TEST(EngineRealtime, KernelsAndRunningSettersNeverAllocate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        const long atStart = testing::allocationCount();
        auto e = std::make_unique<ReverbEngine>();
        ASSERT_GT(testing::allocationCount(), atStart);  // the counter sees the set-up's allocations
        EngineSettings s;
        s.rate = rate;
        apply(*e, s);
        const std::vector<float> inL = noise(512, 31), inR = noise(512, 32);
        std::vector<float> outL(512), outR(512);

        const long before = testing::allocationCount();
        for (int32_t round = 0; round < 4; ++round) {
            const float t = static_cast<float>(round) / 3.0f;
            e->setQuality(t);
            e->setDensity(t);
            e->setPredelay(160.0f * t);
            e->setDecayTime(50.0f + 5000.0f * t);
            e->setDecayLow(0.1f + t);
            e->setDecayHigh(2.0f - t);
            e->setLowFreq(10.0f + 1000.0f * t);
            e->setLowGain(-24.0f + 30.0f * t);
            e->setHighFreq(1000.0f + 20000.0f * t);
            e->setHighGain(12.0f - 30.0f * t);
            e->setLowCrossover(100.0f + 2900.0f * t);
            e->setHighCrossover(15000.0f - 14000.0f * t);
            e->setLowBand(round % 2 == 0);
            e->setHighBand(round % 3 == 0);
            e->setWetGain(0.3f * t);
            e->setDryGain(1.0f - t);
            for (const KernelCase& k : allKernels())
                (e.get()->*k.kernel)(inL.data(), inR.data(), outL.data(), outR.data(), 512);
        }
        EXPECT_EQ(testing::allocationCount() - before, 0) << "rate " << rate;
    }
}

}  // namespace
}  // namespace tessivane
