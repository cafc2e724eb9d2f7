/*
 * Runs two threads against one engine at a full-rate and a half-rate host rate. The setter thread
 * walks through its rounds, the main thread plays the audio thread and cycles through the kernels,
 * and they share only the engine and two atomics. All checks wait until the setter thread has been
 * joined.
 */
#include "engine/ReverbEngine.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace tessivane {
namespace {

using testing::allKernels;
using testing::apply;
using testing::EngineSettings;
using testing::KernelCase;
using testing::noise;

// One thread changes every setting the effect may change while audio runs; another runs every
// kernel meanwhile. Under ThreadSanitizer this shows that the values reach the kernels without
// a data race; everywhere it shows that the output stays finite.
TEST(ReverbRace, SettersWhileKernelsRun)
{
    for (float rate : {44100.0f, 96000.0f}) {
        auto e = std::make_unique<ReverbEngine>();
        EngineSettings s;
        s.rate = rate;
        apply(*e, s);
        e->reset();

        // Both atomics are used with relaxed order, which sets up no ordering between the threads.
        // ThreadSanitizer can therefore still see an unsynchronised access inside the engine.
        std::atomic<bool> done {false};
        std::atomic<int32_t> blocks {0};
        std::thread parameters([&] {
            for (int32_t n = 0; n < 60; ++n) {
                const float t = static_cast<float>(n % 10) / 9.0f;  // 0..1
                e->setWetGain(0.5f * t);
                e->setDryGain(1.0f - t);
                e->setQuality(t);
                e->setDensity(1.0f - t);
                e->setPredelay(160.0f * t);
                e->setDecayTime(50.0f + 9950.0f * t);
                e->setDecayLow(0.1f + 1.9f * t);
                e->setDecayHigh(2.0f - 1.9f * t);
                // The low crossover rises while the high one falls, so they pass each other. At n
                // % 10 == 8, t is 0.889 and they are about 2678 Hz and 2556 Hz.
                e->setLowCrossover(100.0f + 2900.0f * t);
                e->setHighCrossover(15000.0f - 14000.0f * t);
                e->setLowFreq(10.0f + 1490.0f * t);
                e->setLowGain(-24.0f + 36.0f * t);
                e->setHighFreq(21000.0f - 20000.0f * t);
                e->setHighGain(12.0f - 36.0f * t);
                e->setLowBand(n % 2 == 0);
                e->setHighBand(n % 3 == 0);
                // Let the audio thread run a block or so between rounds.
                const int32_t seen = blocks.load(std::memory_order_relaxed);
                // The spin limit lets the setter go on if no block completes.
                for (int32_t spin = 0; spin < 100000 && blocks.load(std::memory_order_relaxed) == seen; ++spin)
                    std::this_thread::yield();
            }
            done.store(true, std::memory_order_relaxed);
        });

        const std::vector<float> inL = noise(64, 21), inR = noise(64, 22);
        std::vector<float> outL(64), outR(64);
        bool finite = true;
        int32_t round = 0;
        // At least 8 rounds run even when the setter thread finishes first.
        while (!done.load(std::memory_order_relaxed) || round < 8) {
            const KernelCase& k = allKernels()[static_cast<size_t>(round++) % allKernels().size()];
            // Accumulating kernels add to the output, so without clearing it the sum would grow
            // from block to block.
            std::fill(outL.begin(), outL.end(), 0.0f);
            std::fill(outR.begin(), outR.end(), 0.0f);
            (e.get()->*k.kernel)(inL.data(), inR.data(), outL.data(), outR.data(), 64);
            for (int32_t i = 0; i < 64; ++i)
                finite = finite && std::isfinite(outL[i]) && std::isfinite(outR[i]);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
        parameters.join();
        EXPECT_TRUE(finite) << "rate " << rate;
        EXPECT_GE(round, 8);
    }
}

}  // namespace
}  // namespace tessivane
