/*
 * Checks a block convolver and the two crossover filters, one fast and one direct, by feeding them
 * single samples through process. The convolver works in blocks of B samples, with B chosen by
 * setKernel from the tap count, and its output is compared with a plain double-precision
 * convolution. A block is heard only once it is complete, which adds B samples of delay. The two
 * filters take the same design calls and must agree once their different latencies are lined up.
 * Changes of kernel, crossover or rate in mid-signal are tested for what they keep and what they
 * drop.
 */
#include "engine/BlockConvolver.h"
#include "engine/DirectFirFilter.h"
#include "engine/FastFirFilter.h"
#include "engine/FirDesign.h"

#include "tests/engine/EngineProbe.h"
#include "tests/engine/UniformNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tessivane {
namespace {

constexpr float crossoverWidth = 4.6f;

using testing::uniformNoise;

// The kernel as setKernel places it: 2B values, taps at (B - n + 1) / 2.
std::vector<float> placedKernel(const std::vector<float>& taps, int32_t b)
{
    // For an odd n the middle tap lands on B/2: 119 taps with B = 128 start at (128 - 119 + 1) / 2
    // = 5 and centre on 5 + 59 = 64. The start stays at or above 0 only while n is at most B + 1.
    std::vector<float> k(2 * b);
    const int32_t n = int32_t(taps.size());
    for (int32_t i = 0; i < n; ++i)
        k[(b - n + 1) / 2 + i] = taps[i];
    return k;
}

// y[n] = sum over blocks j of the block's linear convolution with the kernel that was set when
// block j completed, heard from sample jB + B on.
std::vector<double> blockReference(const std::vector<float>& x, int32_t b,
                                   const std::vector<std::vector<float>>& kernelOfBlock)
{
    std::vector<double> y(x.size());
    // Only complete blocks count. An unfinished last block would first be heard after the end of
    // the signal, so leaving it out loses nothing. kernelOfBlock needs an entry for each complete
    // block.
    for (size_t j = 0; (j + 1) * b <= x.size(); ++j) {
        const std::vector<float>& k = kernelOfBlock[j];
        for (int32_t i = 0; i < b; ++i)
            for (int32_t m = 0; m < 2 * b; ++m) {
                // Input sample jB + i meets kernel value m after B + m samples. With B = 4, j = 1,
                // i = 2, m = 3, input 6 reaches output 4 + 4 + 2 + 3 = 13. Tails that run past the
                // signal are dropped.
                const size_t at = j * b + b + i + m;
                if (at < y.size())
                    y[at] += double(k[m]) * x[j * b + i];
            }
    }
    return y;
}

// Continues from whatever state the convolver is in. Some tests use that, calling it just to fill
// the buffers with old signal before a change.
std::vector<float> run(BlockConvolver& c, const std::vector<float>& x)
{
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = c.process(x[i]);
    return y;
}

TEST(BlockConvolver, ConstructionState)
{
    BlockConvolver c;
    EXPECT_EQ(c.capacity(), 256);
    EXPECT_EQ(c.blockSize(), 128);
    const EngineProbe::ConvolverState s = EngineProbe::state(c);
    EXPECT_EQ(s.inputPos, s.bufferA);
    // inputEnd, endA and endB point at the last element, not one past it. Input fills the first
    // half of buffer A, while readA starts at its second half.
    EXPECT_EQ(s.inputEnd, s.bufferA + 127);
    EXPECT_EQ(s.readA, s.bufferA + 128);
    EXPECT_EQ(s.readB, s.bufferB);
    EXPECT_EQ(s.endA, s.bufferA + 255);
    EXPECT_EQ(s.endB, s.bufferB + 255);
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(s.spectrum[i] + s.bufferA[i] + s.bufferB[i], 0.0f);
}

TEST(BlockConvolver, ImpulseAtBlockSize4ReturnsThePlacedKernel4SamplesLater)
{
    BlockConvolver c;
    const std::vector<float> taps = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    c.setKernel(taps.data(), 5);
    ASSERT_EQ(c.blockSize(), 4);
    const std::vector<float> k = placedKernel(taps, 4);
    std::vector<float> x(40);
    x[0] = 1.0f;
    const std::vector<float> y = run(c, x);
    for (int32_t n = 0; n < 40; ++n) {
        // The 5 taps start at (4 - 5 + 1) / 2 = 0, so samples 4 to 8 give 1 to 5, and 9 to 11 give
        // the kernel's zero padding.
        const float expected = n >= 4 && n < 12 ? k[n - 4] : 0.0f;
        EXPECT_NEAR(y[n], expected, 1e-6) << "sample " << n;
    }
}

TEST(BlockConvolver, MatchesDirectConvolutionForEveryBlockSize)
{
    // Tap counts that give B = 2, 4, ..., 256, each with the input starting at every phase
    // of the block, so where block boundaries fall cannot matter.
    for (int32_t n : {3, 5, 9, 17, 33, 65, 119, 129, 257}) {
        BlockConvolver c;
        const std::vector<float> taps = uniformNoise(n, 7u + n);
        c.setKernel(taps.data(), n);
        const int32_t b = c.blockSize();
        ASSERT_GE(2 * b, n - 1 + b / 2) << n;
        // The extra 37 samples make the run end inside a block for each B used here.
        const std::vector<float> x = uniformNoise(6 * b + 37, 100u + n);
        const std::vector<double> expected = blockReference(x, b, std::vector<std::vector<float>>(x.size() / b + 1, placedKernel(taps, b)));
        const std::vector<float> y = run(c, x);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(y[i], expected[i], 2e-5 * std::sqrt(double(n))) << "taps " << n << " sample " << i;

        // Up to B = 8 each phase is tried; larger blocks step by B / 8, so B = 256 takes 1, 33, 65
        // and so on up to 225.
        for (int32_t shift = 1; shift < b; shift += std::max(1, b / 8)) {
            BlockConvolver shifted;
            shifted.setKernel(taps.data(), n);
            // Leading zeros add nothing to the output, so the result must be y moved by shift,
            // although the blocks now cut the input elsewhere.
            std::vector<float> delayed(shift, 0.0f);
            delayed.insert(delayed.end(), x.begin(), x.end());
            const std::vector<float> z = run(shifted, delayed);
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(z[i + shift], y[i], 2e-5 * std::sqrt(double(n))) << "taps " << n << " shift " << shift << " sample " << i;
        }
    }
}

TEST(BlockConvolver, NewKernelAtTheSameBlockSizeAppliesFromTheNextBlockWithoutAGap)
{
    BlockConvolver c;
    // Both lengths give B = 128 and centre on index 64, so the swap needs no restart and moves no
    // latency.
    const std::vector<float> first = uniformNoise(119, 1), second = uniformNoise(117, 2);
    c.setKernel(first.data(), 119);
    const std::vector<float> x = uniformNoise(128 * 8, 3);
    std::vector<float> y(x.size());
    const size_t change = 128 * 3 + 50; // mid-block: block 3 completes with the new kernel
    for (size_t i = 0; i < x.size(); ++i) {
        if (i == change)
            c.setKernel(second.data(), 117);
        y[i] = c.process(x[i]);
    }
    EXPECT_EQ(c.blockSize(), 128);
    // Blocks 0 to 2 keep the first kernel in the reference, and their tails still sound after the
    // change. A convolver that cut them off or recomputed them with the new kernel would differ
    // here.
    std::vector<std::vector<float>> kernels;
    for (size_t j = 0; j <= x.size() / 128; ++j)
        kernels.push_back(placedKernel(j < 3 ? first : second, 128));
    const std::vector<double> expected = blockReference(x, 128, kernels);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], expected[i], 1e-4) << "sample " << i;
}

TEST(BlockConvolver, BlockSizeChangeAndClearRestartFromSilence)
{
    const std::vector<float> longTaps = uniformNoise(257, 4), shortTaps = uniformNoise(59, 5);
    const std::vector<float> x = uniformNoise(1500, 6);
    BlockConvolver fresh;
    fresh.setKernel(shortTaps.data(), 59);
    const std::vector<float> expected = run(fresh, x);

    // Grown to 512 floats for B = 256, used, then back to B = 64 inside that capacity.
    BlockConvolver changed;
    changed.setKernel(longTaps.data(), 257);
    EXPECT_EQ(changed.blockSize(), 256);
    EXPECT_EQ(changed.capacity(), 512);
    run(changed, uniformNoise(1000, 7));
    // Going back to a smaller block keeps the 512 floats but must forget the noise just played.
    changed.setKernel(shortTaps.data(), 59);
    EXPECT_EQ(changed.blockSize(), 64);
    EXPECT_EQ(changed.capacity(), 512);
    // Exact equality: even a leftover the size of a rounding error would fail.
    EXPECT_EQ(run(changed, x), expected);

    // clear keeps positions and kernel: the output is the fresh one shifted by the block phase.
    BlockConvolver cleared;
    cleared.setKernel(shortTaps.data(), 59);
    // 64 * 5 samples end exactly on a block boundary, so the phase is 0 and the output needs no
    // shift to match the fresh one.
    run(cleared, uniformNoise(64 * 5, 8));
    cleared.clear();
    EXPECT_EQ(run(cleared, x), expected);
}

TEST(FastFirFilter, ConstructionAndLatencyFollowTheRateOnly)
{
    FastFirFilter f;
    EXPECT_EQ(EngineProbe::type(f), 0);
    EXPECT_EQ(EngineProbe::frequency(f), 1000.0f);
    EXPECT_EQ(EngineProbe::width(f), 4.0f);
    EXPECT_EQ(f.rate(), 44100.0f);
    EXPECT_EQ(f.blockSize(), 128);
    EXPECT_EQ(f.latency(), 192);
    struct Case { float rate; int32_t latency; };
    // The latency is B for the block plus B/2 for the middle tap. At 22050 Hz the order is 58, so
    // 59 taps need B = 64 and give 64 + 32 = 96; at 48000 Hz, 129 taps still fit B = 128 and give
    // 192.
    for (const Case& c : {Case {22050.0f, 96}, Case {32000.0f, 192}, Case {48000.0f, 192},
                          Case {87000.0f, 384}, Case {192000.0f, 384}, Case {8000.0f, 48}}) {
        f.setRate(c.rate);
        // A lower crossover uses more taps, but they stay centred in an array sized by the rate,
        // so the delay must not move.
        for (float hz : {100.0f, 3000.0f}) {
            f.designLowPass(hz, crossoverWidth);
            EXPECT_EQ(f.latency(), c.latency) << c.rate << " Hz rate, " << hz << " Hz";
        }
    }
}

TEST(FirFilters, FastAndDirectLowPassAreTheSameFilterAtTheirOwnLatencies)
{
    for (float rate : {22050.0f, 44100.0f, 96000.0f}) {
        for (float hz : {150.0f, 700.0f, 2500.0f}) {
            FastFirFilter fast;
            DirectFirFilter direct;
            fast.setRate(rate);
            direct.setRate(rate);
            fast.designLowPass(hz, crossoverWidth);
            direct.designLowPass(hz, crossoverWidth);
            // Each latency marks where the middle tap sounds, so their difference lines up the two
            // outputs. The first shift samples of the fast filter have no partner and are skipped.
            const int32_t shift = fast.latency() - direct.latency();
            ASSERT_GT(shift, 0);
            const std::vector<float> x = uniformNoise(3000, 9);
            std::vector<float> a(x.size()), b(x.size());
            for (size_t i = 0; i < x.size(); ++i) {
                a[i] = fast.process(x[i]);
                b[i] = direct.process(x[i]);
            }
            for (size_t i = shift; i < x.size(); ++i)
                ASSERT_NEAR(a[i], b[i - shift], 2e-5) << rate << " Hz rate, " << hz << " Hz, sample " << i;
        }
    }
}

TEST(DirectFirFilter, ImpulseResponseIsCentredOnItsLatency)
{
    for (float rate : {8000.0f, 44100.0f, 48000.0f, 87000.0f, 192000.0f}) {
        for (float hz : {1000.0f, 5000.0f, 15000.0f}) {
            DirectFirFilter f;
            f.setRate(rate);
            f.designHighPass(hz, crossoverWidth);
            const int32_t latency = f.latency();
            EXPECT_EQ(latency, firLengthForRate(firHighPass, rate) / 2);
            EXPECT_EQ(f.ringSize(), 2 * latency + 1);
            // The response covers samples 0 to 2 * latency; the 39 after it check that the impulse
            // has left the ring. From then on only zeros are multiplied, hence the exact
            // comparison with 0.
            std::vector<float> y(2 * latency + 40);
            for (size_t i = 0; i < y.size(); ++i)
                y[i] = f.process(i == 0 ? 1.0f : 0.0f);
            double sum = 0.0;
            for (size_t i = 0; i < y.size(); ++i) {
                sum += y[i];
                if (int32_t(i) > 2 * latency) {
                    ASSERT_EQ(y[i], 0.0f) << rate << " " << hz << " sample " << i;
                }
            }
            for (int32_t k = 1; k <= latency; ++k)
                ASSERT_NEAR(y[latency - k], y[latency + k], 1e-6) << rate << " " << hz;
            // The response sums to the gain at 0 Hz, which is 0 for a high-pass.
            EXPECT_NEAR(sum, 0.0, 1e-6) << rate << " " << hz;
            // At 8000 Hz, crossovers of 5000 and 15000 Hz lie above half the rate, so no positive
            // peak is expected there.
            if (hz < rate / 2) {
                EXPECT_GT(y[latency], 0.0f) << rate << " " << hz;
            }
        }
    }
}

TEST(DirectFirFilter, CrossoverChangeKeepsTheHistory)
{
    const std::vector<float> x = uniformNoise(2000, 10);
    DirectFirFilter moved, fresh;
    moved.designHighPass(1000.0f, crossoverWidth);
    fresh.designHighPass(9000.0f, crossoverWidth);
    for (size_t i = 0; i < x.size(); ++i) {
        // The redesign comes before sample 777 is processed, so that sample must already match.
        // This works only if the ring holds past inputs and not results made with the old taps,
        // and if its length depends on the rate alone.
        if (i == 777)
            moved.designHighPass(9000.0f, crossoverWidth);
        const float a = moved.process(x[i]);
        const float b = fresh.process(x[i]);
        if (i >= 777) {
            ASSERT_EQ(a, b) << "sample " << i;
        }
    }
    // Order 58 for a high-pass at 44100 Hz, halved.
    EXPECT_EQ(moved.latency(), 29);
}

TEST(DirectFirFilter, ShorterRingAfterARateChangeSettlesToTheNewFilter)
{
    // At 192000 Hz the ring is 257 long; the write index can lie far beyond the 59 of 44100.
    for (int32_t before : {3, 100, 200, 256}) {
        DirectFirFilter f, fresh;
        f.setRate(192000.0f);
        f.designHighPass(5000.0f, crossoverWidth);
        fresh.designHighPass(5000.0f, crossoverWidth);
        const std::vector<float> x = uniformNoise(400, 11);
        for (int32_t i = 0; i < before; ++i)
            f.process(x[i]);
        // No design call follows: setRate must itself redesign for the 5000 Hz crossover set
        // earlier, or the comparison with the fresh filter would fail.
        f.setRate(44100.0f);
        ASSERT_EQ(f.ringSize(), 59);
        for (int32_t i = 0; i < 300; ++i) {
            const float a = f.process(x[i]);
            const float b = fresh.process(x[i]);
            // Both indices must lie inside the shorter ring from the first sample on, not only
            // once the output has settled.
            ASSERT_TRUE(EngineProbe::writeIndex(f) >= 0 && EngineProbe::writeIndex(f) < 59);
            ASSERT_TRUE(EngineProbe::readIndex(f) >= 0 && EngineProbe::readIndex(f) < 59);
            // By now 59 new samples have replaced everything in the ring, so both filters hold the
            // same history and must agree exactly.
            if (i >= 59) {
                ASSERT_EQ(a, b) << "after " << before << " sample " << i;
            }
        }
    }
}

} // namespace
} // namespace tessivane
