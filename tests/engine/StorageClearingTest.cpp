// Reset zeroes only the delay storage that may hold sound: the engine's construction, the
// effect and the host's resume each reset before the first block, and a megabyte of tanks is
// zeroed once, by its allocation. What a kernel has written must still be erased.
#include "engine/ReverbEngine.h"
#include "tests/engine/EngineProbe.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessivane {
namespace {

using testing::allKernels;
using testing::baseSettings;
using testing::KernelCase;
using testing::noise;
using testing::runBlocks;
using testing::runCase;
using testing::Stereo;
using Band = EngineProbe::Band;

std::vector<const DelayBuffer*> delayStorage(ReverbEngine& e)
{
    std::vector<const DelayBuffer*> storage {&EngineProbe::predelayBuffer(e)};
    for (Band b : EngineProbe::bands) {
        storage.push_back(&EngineProbe::buffer(EngineProbe::diffuser(e, b)));
        storage.push_back(&EngineProbe::buffer(EngineProbe::tank(e, b, true)));
        storage.push_back(&EngineProbe::buffer(EngineProbe::tank(e, b, false)));
    }
    return storage;
}

bool allZero(const DelayBuffer& b)
{
    for (int32_t i = 0; i < b.size; ++i)
        if (b.data[i] != 0.0f)
            return false;
    return true;
}

TEST(StorageClearing, CursorWritesMarkTheBufferAndOnlyMarkedBuffersAreCleared)
{
    DelayBuffer b;
    b.ensureCapacity(15);
    EXPECT_FALSE(b.written);  // new storage is zero
    DelayCursor c;
    c.attach(b);
    c.write(0.5f);
    EXPECT_TRUE(b.written);
    b.clearIfWritten();
    EXPECT_FALSE(b.written);
    EXPECT_TRUE(allZero(b));

    // A write that bypasses the cursors counts once it is marked.
    b.data[7] = 0.25f;
    b.markWritten();
    b.clearIfWritten();
    EXPECT_TRUE(allZero(b));

    // Storage that grows comes back zero and unwritten.
    c.write(1.0f);
    b.ensureCapacity(40);
    EXPECT_FALSE(b.written);
    EXPECT_TRUE(allZero(b));
}

TEST(StorageClearing, ANewEngineHasWrittenNothingAndKernelsMarkWhatTheyRun)
{
    auto e = std::make_unique<ReverbEngine>();
    e->configure(baseSettings());
    e->reset();
    for (const DelayBuffer* b : delayStorage(*e))
        EXPECT_FALSE(b->written);

    // The one-band kernel runs the predelay and the mid band only.
    const Stereo in {noise(300, 1), noise(300, 2)};
    runBlocks(*e, false, in, 64);
    EXPECT_TRUE(EngineProbe::predelayBuffer(*e).written);
    EXPECT_TRUE(EngineProbe::buffer(EngineProbe::diffuser(*e, Band::mid)).written);
    EXPECT_TRUE(EngineProbe::buffer(EngineProbe::tank(*e, Band::mid, true)).written);
    EXPECT_TRUE(EngineProbe::buffer(EngineProbe::tank(*e, Band::mid, false)).written);
    EXPECT_FALSE(EngineProbe::buffer(EngineProbe::diffuser(*e, Band::low)).written);
    EXPECT_FALSE(EngineProbe::buffer(EngineProbe::tank(*e, Band::high, false)).written);

    e->reset();
    for (const DelayBuffer* b : delayStorage(*e)) {
        EXPECT_FALSE(b->written);
        EXPECT_TRUE(allZero(*b));
    }
}

// Whatever a kernel wrote, reset erases: after it, silence in gives silence out on every kernel.
TEST(StorageClearing, ResetAfterEachKernelLeavesNoHistory)
{
    const Stereo in {noise(3000, 3), noise(3000, 4)};
    const Stereo quiet {std::vector<float>(3000, 0.0f), std::vector<float>(3000, 0.0f)};
    for (float rate : {44100.0f, 96000.0f}) {
        for (const KernelCase& written : allKernels()) {
            auto e = std::make_unique<ReverbEngine>();
            EngineSettings s = baseSettings();
            s.hostRate = rate;
            s.predelay = 0.0f;
            s.bands = written.bands;
            e->configure(s);
            e->reset();
            runBlocks(*e, written.accumulate, in, 256);
            e->reset();
            for (const DelayBuffer* b : delayStorage(*e))
                EXPECT_TRUE(allZero(*b)) << written.name << " at " << rate;
            for (const KernelCase& k : allKernels()) {
                const Stereo out = runCase(*e, k, quiet, 500);
                for (size_t i = 0; i < out.left.size(); ++i) {
                    ASSERT_EQ(out.left[i], 0.0f) << written.name << ", then " << k.name << " at frame " << i;
                    ASSERT_EQ(out.right[i], 0.0f) << written.name << ", then " << k.name << " at frame " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tessivane
