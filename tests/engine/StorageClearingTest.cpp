// Reset zeroes only the delay storage that may hold sound: the engine's construction, the
// effect and the host's resume each reset before the first block, and a megabyte of tanks is
// zeroed once, by its allocation. What a kernel has written must still be erased.
#include "engine/ReverbEngine.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessivane {
namespace {

using testing::allKernels;
using testing::apply;
using testing::EngineSettings;
using testing::KernelCase;
using testing::noise;
using testing::runBlocks;
using testing::Stereo;

std::vector<const DelayBuffer*> delayStorage(const ReverbEngine& e)
{
    return {&e.predelayBuffer,      &e.diffuserLow.buffer, &e.diffuserMid.buffer, &e.diffuserHigh.buffer,
            &e.tankLowA.buffer,     &e.tankLowB.buffer,    &e.tankMidA.buffer,    &e.tankMidB.buffer,
            &e.tankHighA.buffer,    &e.tankHighB.buffer};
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
    apply(*e, EngineSettings {});
    e->reset();
    for (const DelayBuffer* b : delayStorage(*e))
        EXPECT_FALSE(b->written);

    // The one-band kernel runs the predelay and the mid band only.
    const Stereo in {noise(300, 1), noise(300, 2)};
    runBlocks(*e, &ReverbEngine::processOneBandReplacing, in, 64);
    EXPECT_TRUE(e->predelayBuffer.written);
    EXPECT_TRUE(e->diffuserMid.buffer.written);
    EXPECT_TRUE(e->tankMidA.buffer.written);
    EXPECT_TRUE(e->tankMidB.buffer.written);
    EXPECT_FALSE(e->diffuserLow.buffer.written);
    EXPECT_FALSE(e->tankHighB.buffer.written);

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
            EngineSettings s;
            s.rate = rate;
            s.predelay = 0.0f;
            s.lowBand = written.lowBand;
            s.highBand = written.highBand;
            apply(*e, s);
            e->reset();
            runBlocks(*e, written.kernel, in, 256);
            e->reset();
            for (const DelayBuffer* b : delayStorage(*e))
                EXPECT_TRUE(allZero(*b)) << written.name << " at " << rate;
            for (const KernelCase& k : allKernels()) {
                const Stereo out = runBlocks(*e, k.kernel, quiet, 500);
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
