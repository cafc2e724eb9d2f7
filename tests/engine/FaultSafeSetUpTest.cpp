// Set-up that grows storage must survive a failed allocation: every allocation of a growing
// operation is made to fail in turn, and each time the object must keep its old, consistent
// state (under AddressSanitizer: no use of freed storage) and work on as if nothing had been
// tried; the same operation without a failure must then give what a fresh object gives.
#include "engine/BlockConvolver.h"
#include "engine/CompensationDelay.h"
#include "engine/DelayBuffer.h"
#include "engine/ReverbEngine.h"
#include "tests/engine/AllocationCounter.h"
#include "tests/engine/EngineProbe.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace tessivane {
namespace {

using testing::allocationFailurePending;
using testing::baseSettings;
using testing::failAllocation;
using testing::noise;
using testing::runBlocks;
using testing::Stereo;

// Runs `grow` on a fresh object once per allocation it makes, failing that allocation, then
// once without a failure; `check` sees the object after each run and whether it threw.
template <class Object, class Make, class Grow, class Check>
void failEachAllocation(Make make, Grow grow, Check check)
{
    int failures = 0;
    for (long k = 0;; ++k) {
        std::unique_ptr<Object> object = make();
        bool threw = false;
        failAllocation(k);
        try {
            grow(*object);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool reached = !allocationFailurePending();
        failAllocation(-1);
        SCOPED_TRACE(threw ? "allocation " + std::to_string(k) + " failed" : "no allocation failed");
        check(*object, threw);
        if (!reached)
            break;  // the operation made fewer than k + 1 allocations: this run had no failure
        EXPECT_TRUE(threw) << "a failed allocation must reach the caller";
        ++failures;
    }
    EXPECT_GT(failures, 0) << "the operation must allocate";
}

TEST(FaultSafeSetUp, DelayBufferKeepsItsStorageAndContents)
{
    failEachAllocation<DelayBuffer>(
        [] {
            auto b = std::make_unique<DelayBuffer>();
            b->ensureCapacity(100);
            for (int32_t i = 0; i < b->size; ++i)
                b->data[i] = static_cast<float>(i);
            return b;
        },
        [](DelayBuffer& b) { b.ensureCapacity(100000); },
        [](DelayBuffer& b, bool threw) {
            if (threw) {
                ASSERT_EQ(b.size, 101);
                EXPECT_EQ(b.last, b.data + 100);
                for (int32_t i = 0; i < b.size; ++i)
                    ASSERT_EQ(b.data[i], static_cast<float>(i)) << i;
            } else {
                ASSERT_EQ(b.size, 100001);
                for (int32_t i = 0; i < b.size; ++i)
                    ASSERT_EQ(b.data[i], 0.0f) << i;
            }
        });
}

TEST(FaultSafeSetUp, CompensationDelayKeepsItsDelay)
{
    failEachAllocation<CompensationDelay>(
        [] {
            auto d = std::make_unique<CompensationDelay>();
            d->setDelay(5);
            for (int32_t i = 1; i <= 10; ++i)
                d->push(static_cast<float>(i));
            return d;
        },
        [](CompensationDelay& d) { d.setDelay(50000); },
        [](CompensationDelay& d, bool threw) {
            const int32_t delay = threw ? 5 : 50000;
            EXPECT_EQ(d.delay(), delay);
            // What comes out is what went in `delay` samples earlier; grown storage starts at zero.
            for (int32_t i = 11; i <= 30; ++i)
                ASSERT_EQ(d.push(static_cast<float>(i)), threw ? static_cast<float>(i - delay) : 0.0f) << i;
        });
}

TEST(FaultSafeSetUp, BlockConvolverKeepsItsKernelAndBlocks)
{
    std::vector<float> small(65), large(257);
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = std::sin(0.3 * static_cast<double>(i)) / static_cast<float>(i + 1);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = std::cos(0.1 * static_cast<double>(i)) / static_cast<float>(i + 1);
    const std::vector<float> x = noise(3000, 5);
    auto make = [&] {
        auto c = std::make_unique<BlockConvolver>();
        c->setKernel(small.data(), static_cast<int32_t>(small.size()));
        for (int32_t i = 0; i < 1000; ++i)
            c->process(x[static_cast<size_t>(i)]);
        return c;
    };
    failEachAllocation<BlockConvolver>(
        make, [&](BlockConvolver& c) { c.setKernel(large.data(), static_cast<int32_t>(large.size())); },
        [&](BlockConvolver& c, bool threw) {
            // The same history and kernel on a convolver that was never asked to grow.
            auto reference = make();
            if (!threw) {
                reference = std::make_unique<BlockConvolver>();
                reference->setKernel(large.data(), static_cast<int32_t>(large.size()));
            }
            EXPECT_EQ(c.blockSize(), reference->blockSize());
            for (size_t i = 1000; i < x.size(); ++i)
                ASSERT_EQ(c.process(x[i]), reference->process(x[i])) << i;
        });
}

// The rate change of the whole engine: after a failure the engine is at the old rate in every
// part and sounds as one that never tried; without one it sounds as one made at the new rate.
TEST(FaultSafeSetUp, EngineKeepsItsRateWhenARateChangeFails)
{
    EngineSettings s = baseSettings();
    s.bands = BandLayout::three;
    auto make = [&](float rate) {
        auto e = std::make_unique<ReverbEngine>();
        EngineSettings t = s;
        t.hostRate = rate;
        e->configure(t);
        e->reset();
        return e;
    };
    Stereo impulse {std::vector<float>(6000, 0.0f), std::vector<float>(6000, 0.0f)};
    impulse.left[0] = 1.0f;
    auto response = [&](ReverbEngine& e) {
        e.reset();
        return runBlocks(e, false, impulse, 256);
    };
    failEachAllocation<ReverbEngine>(
        [&] {
            auto e = make(44100.0f);
            runBlocks(*e, false, Stereo {noise(2000, 1), noise(2000, 2)}, 256);
            return e;
        },
        [&](ReverbEngine& e) {
            EngineSettings t = s;
            t.hostRate = 192000.0f;
            t.predelay = 30.0f;  // with the rate, and kept with it when the rate fails
            e.configure(t);
        },
        [&](ReverbEngine& e, bool threw) {
            const float rate = threw ? 44100.0f : 96000.0f;
            EXPECT_EQ(e.settings().hostRate, threw ? 44100.0f : 192000.0f);
            EXPECT_EQ(e.settings().predelay, threw ? s.predelay : 30.0f);
            EXPECT_EQ(e.networkRate(), rate);
            EXPECT_EQ(EngineProbe::splitter(e).rate(), rate);
            EXPECT_EQ(EngineProbe::diffuser(e, EngineProbe::Band::high).rate(), rate);
            EXPECT_EQ(EngineProbe::tank(e, EngineProbe::Band::high, false).rate(), rate);
            EngineSettings t = e.settings();
            auto reference = make(t.hostRate);
            reference->configure(t);
            const Stereo got = response(e);
            const Stereo expected = response(*reference);
            // Equal but for rounding: a crossover set up anew may cut its FFT blocks elsewhere.
            double worst = 0.0;
            for (size_t i = 0; i < got.left.size(); ++i)
                worst = std::max({worst, std::fabs(double(got.left[i]) - expected.left[i]),
                                  std::fabs(double(got.right[i]) - expected.right[i])});
            EXPECT_LT(worst, 1e-6);
        });
}

}  // namespace
}  // namespace tessivane
