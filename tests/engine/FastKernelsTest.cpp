// The engine's block kernels against its reference path, the per-sample signal flow: the same
// floats, bit for bit, and the same state afterwards, on every instruction set this processor
// has, for every band layout and form, full and half rate, blocks of 1 to 4096 frames, a table
// of random settings, and host arrays shared between inputs and outputs.
#include "engine/FastKernels.h"
#include "engine/ReverbEngine.h"
#include "tests/engine/EngineProbe.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace tessivane {
namespace {

using testing::allKernels;
using testing::baseSettings;
using testing::KernelCase;
using testing::noise;
using testing::Stereo;
using testing::withBands;
using Band = EngineProbe::Band;

// The block kernel paths this processor runs (the reference is what they are held to).
std::vector<SimdLevel> fastLevels()
{
    std::vector<SimdLevel> levels;
    for (SimdLevel l : testing::supportedLevels())
        if (l != SimdLevel::reference)
            levels.push_back(l);
    return levels;
}

bool sameBits(const float* a, const float* b, size_t n)
{
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}

// First frame at which two signals differ in any bit, or -1.
int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<int64_t>(i);
    return -1;
}

int32_t indexOf(const DelayCursor& c)
{
    return static_cast<int32_t>(c.position - c.buffer->data);
}

// Every piece of signal state the kernels advance: ring contents, cursor positions, filter
// states and the half-rate pairing.
void expectSameState(ReverbEngine& a, ReverbEngine& b, const std::string& what)
{
    using P = EngineProbe;
    auto sameBuffer = [&](const DelayBuffer& x, const DelayBuffer& y, const char* name) {
        ASSERT_EQ(x.size, y.size) << what << ": " << name;
        EXPECT_TRUE(sameBits(x.data, y.data, static_cast<size_t>(x.size))) << what << ": contents of " << name;
    };
    auto sameCursor = [&](const DelayCursor& x, const DelayCursor& y, const char* name) {
        EXPECT_EQ(indexOf(x), indexOf(y)) << what << ": cursor " << name;
    };
    sameBuffer(P::predelayBuffer(a), P::predelayBuffer(b), "predelay");
    sameCursor(P::predelayWrite(a), P::predelayWrite(b), "predelay write");
    sameCursor(P::predelayRead(a), P::predelayRead(b), "predelay read");
    for (auto [x, y, name] : {std::tuple {&P::lowShelf(a), &P::lowShelf(b), "low shelf"},
                              std::tuple {&P::highShelf(a), &P::highShelf(b), "high shelf"}}) {
        const P::ShelfState sx = P::state(*x);
        const P::ShelfState sy = P::state(*y);
        EXPECT_TRUE(sameBits(&sx.x1, &sy.x1, 4)) << what << ": state of " << name;
    }
    for (Band band : P::bands) {
        AllpassDiffuser& da = P::diffuser(a, band);
        AllpassDiffuser& db = P::diffuser(b, band);
        sameBuffer(P::buffer(da), P::buffer(db), "diffuser");
        sameCursor(P::write(da), P::write(db), "diffuser write");
        for (int32_t k = 0; k < diffuserStages; ++k)
            sameCursor(P::stageTap(da, k), P::stageTap(db, k), "diffuser stage");
        for (bool channelA : {true, false}) {
            DecayTank& ta = P::tank(a, band, channelA);
            DecayTank& tb = P::tank(b, band, channelA);
            sameBuffer(P::buffer(ta), P::buffer(tb), "tank");
            sameCursor(P::write(ta), P::write(tb), "tank write");
            sameCursor(P::end(ta), P::end(tb), "tank recirculation");
            for (int32_t i = 0; i < ta.tapCount(); ++i)
                sameCursor(P::tap(ta, i), P::tap(tb, i), "tank tap");
        }
    }
    BandSplitter& sa = P::splitter(a);
    BandSplitter& sb = P::splitter(b);
    BlockConvolver& ca = P::convolver(P::lowPass(sa));
    BlockConvolver& cb = P::convolver(P::lowPass(sb));
    const P::ConvolverState xa = P::state(ca);
    const P::ConvolverState xb = P::state(cb);
    const auto floats = static_cast<size_t>(ca.capacity());
    EXPECT_TRUE(sameBits(xa.bufferA, xb.bufferA, floats)) << what << ": convolver A";
    EXPECT_TRUE(sameBits(xa.bufferB, xb.bufferB, floats)) << what << ": convolver B";
    // The input position lies in either buffer: 0..capacity-1 in A, capacity.. in B.
    auto inputAt = [floats](const P::ConvolverState& c) {
        const bool inA = c.inputPos >= c.bufferA && c.inputPos <= c.bufferA + floats;
        return inA ? c.inputPos - c.bufferA : static_cast<std::ptrdiff_t>(floats) + (c.inputPos - c.bufferB);
    };
    EXPECT_EQ(inputAt(xa), inputAt(xb)) << what << ": convolver input";
    EXPECT_EQ(xa.readA - xa.bufferA, xb.readA - xb.bufferA) << what << ": convolver read A";
    EXPECT_EQ(xa.readB - xa.bufferB, xb.readB - xb.bufferB) << what << ": convolver read B";
    DirectFirFilter& fa = P::highPass(sa);
    DirectFirFilter& fb = P::highPass(sb);
    EXPECT_TRUE(sameBits(P::history(fa).data(), P::history(fb).data(), P::history(fa).size())) << what << ": FIR history";
    EXPECT_EQ(P::writeIndex(fa), P::writeIndex(fb)) << what << ": FIR write index";
    EXPECT_EQ(P::readIndex(fa), P::readIndex(fb)) << what << ": FIR read index";
    for (auto [x, y] : {std::pair {&P::inputDelay(sa), &P::inputDelay(sb)}, std::pair {&P::lowBandDelay(sa), &P::lowBandDelay(sb)},
                        std::pair {&P::restDelay(sa), &P::restDelay(sb)}}) {
        sameBuffer(P::buffer(*x), P::buffer(*y), "compensation delay");
        sameCursor(P::in(*x), P::in(*y), "compensation in");
        sameCursor(P::out(*x), P::out(*y), "compensation out");
    }
    const P::HalfRateState ha = P::halfRateState(a);
    const P::HalfRateState hb = P::halfRateState(b);
    EXPECT_EQ(ha.oddPhase, hb.oddPhase) << what;
    EXPECT_TRUE(sameBits(&ha.stashedSum, &hb.stashedSum, 1)) << what << ": half-rate sum";
    EXPECT_TRUE(sameBits(&ha.heldWetLeft, &hb.heldWetLeft, 1)) << what << ": held wet left";
    EXPECT_TRUE(sameBits(&ha.heldWetRight, &hb.heldWetRight, 1)) << what << ": held wet right";
}

// ---- Random settings

constexpr float rates[] = {8000.0f,  11025.0f, 16000.0f,  22050.0f,  32000.0f,  44100.0f,  48000.0f,
                           64000.0f, 87000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 384000.0f};

float logUniform(std::mt19937& random, float lo, float hi)
{
    std::uniform_real_distribution<float> u(std::log(lo), std::log(hi));
    return std::exp(u(random));
}

// Settings across the ranges the effect can produce, with their ends now and then.
EngineSettings randomSettings(std::mt19937& random, float rate)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto end = [&](float lo, float hi, float v) { const float p = unit(random); return p < 0.15f ? lo : p > 0.85f ? hi : v; };
    EngineSettings s = baseSettings();
    s.hostRate = rate;
    s.wetGain = unit(random);
    s.dryGain = unit(random);
    s.decayTime = end(50.0f, 10000.0f, logUniform(random, 50.0f, 10000.0f));
    s.decayLow = end(0.1f, 2.0f, 0.1f + 1.9f * unit(random));
    s.decayHigh = end(0.1f, 2.0f, 0.1f + 1.9f * unit(random));
    s.predelay = end(0.0f, 160.0f, 160.0f * unit(random));
    s.quality = end(0.0f, 1.0f, unit(random));
    s.density = end(0.0f, 1.0f, unit(random));
    s.lowCrossover = logUniform(random, 100.0f, 3000.0f);
    s.highCrossover = end(1000.0f, 15000.0f, logUniform(random, 1000.0f, 15000.0f));
    s.lowFreq = logUniform(random, 10.0f, 1500.0f);
    s.lowGain = -24.0f + 36.0f * unit(random);
    s.highFreq = logUniform(random, 1000.0f, 21000.0f);
    s.highGain = -24.0f + 36.0f * unit(random);
    return s;
}

struct RandomCase {
    int32_t index;
    bool filled = false;  // start from history of wildly different magnitudes instead of silence
    bool wild = false;    // input with samples that are not finite, huge or subnormal
    EngineSettings first;
    EngineSettings second;  // applied halfway, at the same rate
    std::vector<int32_t> blocks;
};

std::vector<RandomCase> randomCases()
{
    std::mt19937 random(20240611u);
    std::vector<RandomCase> cases;
    std::uniform_int_distribution<int32_t> blockSize(1, 700);
    for (int32_t i = 0; i < 14; ++i) {
        RandomCase c;
        c.index = i;
        c.filled = i % 2 == 0;
        c.wild = i % 4 == 1 || i % 4 == 2;
        const float rate = rates[i % std::size(rates)];
        c.first = randomSettings(random, rate);
        c.second = randomSettings(random, rate);
        // Blocks of any size, some tiny; at least 2500 frames, a twentieth of a second at high
        // rates (tiny blocks: 2500 frames, they are slow under the sanitizers).
        int32_t total = 0;
        const int32_t frames = i % 3 == 0 ? 2500 : std::max(2500, static_cast<int32_t>(rate / 20.0f));
        while (total < frames) {
            const int32_t b = i % 3 == 0 ? blockSize(random) % 9 + 1 : blockSize(random);
            c.blocks.push_back(b);
            total += b;
        }
        cases.push_back(c);
    }
    return cases;
}

void applyFor(ReverbEngine& e, const EngineSettings& s, const KernelCase& k)
{
    e.configure(withBands(s, k));
}

struct KernelRun {
    Stereo out;
    std::unique_ptr<ReverbEngine> engine;
};

// Fills every delay line, filter history and state with values whose magnitudes span sixty
// decades, so that every tap contributes from the first sample and any change in the order or
// precision of a sum shows in the floats.
void fillHistory(ReverbEngine& e, uint32_t seed)
{
    using P = EngineProbe;
    uint32_t state = seed;
    // A float of random sign and mantissa, its exponent within 2^-30..2^30.
    auto value = [&] {
        state = state * 1664525u + 1013904223u;
        const uint32_t exponent = 127u - 30u + (state >> 26) % 61u;
        return std::bit_cast<float>((state & 0x807fffffu) | (exponent << 23));
    };
    auto fill = [&](float* p, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            p[i] = value();
    };
    auto fillBuffer = [&](DelayBuffer& b) {
        fill(b.data, b.size);
        b.markWritten();
    };
    fillBuffer(P::predelayBuffer(e));
    for (Band band : P::bands) {
        fillBuffer(P::buffer(P::diffuser(e, band)));
        fillBuffer(P::buffer(P::tank(e, band, true)));
        fillBuffer(P::buffer(P::tank(e, band, false)));
    }
    BandSplitter& s = P::splitter(e);
    for (CompensationDelay* c : {&P::inputDelay(s), &P::lowBandDelay(s), &P::restDelay(s)})
        fillBuffer(P::buffer(*c));
    fill(P::history(P::highPass(s)).data(), static_cast<int32_t>(P::history(P::highPass(s)).size()));
    BlockConvolver& c = P::convolver(P::lowPass(s));
    fill(P::state(c).bufferA, c.capacity());
    fill(P::state(c).bufferB, c.capacity());
    for (ShelfFilter* f : {&P::lowShelf(e), &P::highShelf(e)})
        P::setState(*f, {value(), value(), value(), value()});
}

// Runs one band layout and form over the blocks on `level`, with `second` applied at the middle
// block; the outputs start as `initial`. With `cycle`, block b runs on cycle[b % size] instead.
KernelRun runCase(const RandomCase& c, size_t kernel, SimdLevel level, const Stereo& in, const Stereo& initial,
                  const std::vector<SimdLevel>& cycle = {})
{
    const KernelCase& k = allKernels()[kernel];
    KernelRun r;
    r.engine = std::make_unique<ReverbEngine>();
    EXPECT_TRUE(r.engine->setSimdLevel(level));
    applyFor(*r.engine, c.first, k);
    r.engine->reset();
    if (c.filled)
        fillHistory(*r.engine, 5u + static_cast<uint32_t>(c.index));
    r.out = initial;
    size_t at = 0;
    for (size_t b = 0; b < c.blocks.size(); ++b) {
        if (b == c.blocks.size() / 2)
            applyFor(*r.engine, c.second, k);
        if (!cycle.empty()) {
            EXPECT_TRUE(r.engine->setSimdLevel(cycle[b % cycle.size()]));
        }
        const int32_t n = c.blocks[b];
        r.engine->process(in.left.data() + at, in.right.data() + at, r.out.left.data() + at, r.out.right.data() + at,
                          n, k.accumulate);
        at += static_cast<size_t>(n);
    }
    return r;
}

// What accumulating kernels add to: noise unlike the input.
Stereo initialOutputs(size_t frames)
{
    return {noise(static_cast<int32_t>(frames), 91), noise(static_cast<int32_t>(frames), 92)};
}

// Noise; with `wild`, now and then a sample no host should send, and ones that add up to more
// than a float holds.
Stereo inputFor(const RandomCase& c)
{
    int32_t frames = 0;
    for (int32_t b : c.blocks)
        frames += b;
    Stereo in {noise(frames, 7 + static_cast<uint32_t>(c.index)), noise(frames, 8 + static_cast<uint32_t>(c.index))};
    if (c.wild) {
        const float odd[] = {NAN, INFINITY, -INFINITY, 3e38f, -3e38f, 1e-40f, 1e30f, -2e37f};
        for (int32_t i = 13; i < frames; i += 97) {
            in.left[static_cast<size_t>(i)] = odd[(i / 97) % std::size(odd)];
            in.right[static_cast<size_t>(i)] = odd[(i / 89 + 3) % std::size(odd)];
        }
    }
    return in;
}

void PrintTo(const RandomCase& c, std::ostream* os)
{
    *os << "set " << c.index << " at " << c.first.hostRate << " Hz, " << c.blocks.size() << " blocks"
        << (c.filled ? ", filled history" : "") << (c.wild ? ", wild input" : "");
}

class RandomSettings : public ::testing::TestWithParam<RandomCase> {};

INSTANTIATE_TEST_SUITE_P(Table, RandomSettings, ::testing::ValuesIn(randomCases()),
                         [](const ::testing::TestParamInfo<RandomCase>& info) {
                             return "set" + std::to_string(info.param.index) + "_"
                                  + std::to_string(static_cast<int>(info.param.first.hostRate)) + "Hz";
                         });

TEST_P(RandomSettings, EveryKernelOnEveryPathGivesTheReferenceFloats)
{
    const RandomCase& c = GetParam();
    const Stereo in = inputFor(c);
    for (size_t kernel = 0; kernel < allKernels().size(); ++kernel) {
        const Stereo initial = initialOutputs(in.left.size());
        KernelRun reference = runCase(c, kernel, SimdLevel::reference, in, initial);
        for (SimdLevel level : fastLevels()) {
            const std::string what = std::string(allKernels()[kernel].name) + " on " + simdLevelName(level);
            KernelRun fast = runCase(c, kernel, level, in, initial);
            EXPECT_EQ(firstDifference(fast.out.left, reference.out.left), -1) << what << ": left";
            EXPECT_EQ(firstDifference(fast.out.right, reference.out.right), -1) << what << ": right";
            expectSameState(*fast.engine, *reference.engine, what);
        }
    }
}

// ---- Block sizes

// One settings set per rate mode; every block size from the list in turn, the reference
// running the same blocks.
TEST(FastKernels, EveryBlockSizeFromOneTo4096)
{
    const int32_t blocks[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257,
                              511, 512, 513, 1000, 1023, 1024, 1025, 2047, 2048, 4095, 4096};
    for (float rate : {44100.0f, 96000.0f}) {
        RandomCase c;
        c.index = 0;
        c.filled = true;
        c.first = baseSettings();
        c.first.hostRate = rate;
        c.first.quality = 1.0f;
        c.first.predelay = 3.0f;
        c.second = c.first;
        c.blocks.assign(std::begin(blocks), std::end(blocks));
        // End on whole pairs in step with the block, so that the half-rate state left is the
        // vector path's, not a scalar tail's.
        int32_t frames = 0;
        for (int32_t b : c.blocks)
            frames += b;
        if (frames % 2 != 0)
            c.blocks.push_back(1);
        c.blocks.push_back(64);
        const Stereo in = inputFor(c);
        for (size_t kernel : {size_t {3}, size_t {4}}) {  // three bands accumulating, one band replacing
            const Stereo initial = initialOutputs(in.left.size());
            KernelRun reference = runCase(c, kernel, SimdLevel::reference, in, initial);
            for (SimdLevel level : fastLevels()) {
                const std::string what = std::string(allKernels()[kernel].name) + " on " + simdLevelName(level) + " at "
                                       + std::to_string(static_cast<int>(rate));
                KernelRun fast = runCase(c, kernel, level, in, initial);
                EXPECT_EQ(firstDifference(fast.out.left, reference.out.left), -1) << what;
                EXPECT_EQ(firstDifference(fast.out.right, reference.out.right), -1) << what;
                expectSameState(*fast.engine, *reference.engine, what);
            }
        }
    }
}

// The block kernels keep their view of the engine from block to block; a path may follow any
// other between blocks, the reference too, and each takes the state where the last one left it.
TEST(FastKernels, PathsTakeTurnsBetweenBlocks)
{
    RandomCase c;
    c.index = 1;
    c.filled = true;
    c.first = baseSettings();
    c.first.quality = 0.8f;
    c.second = c.first;
    c.second.decayTime = 700.0f;
    c.second.highGain = -5.0f;
    c.blocks = {40, 300, 1, 77, 256, 3, 129, 500, 32, 64, 9, 200};
    std::vector<SimdLevel> cycle = testing::supportedLevels();
    // Each fast path also follows itself once.
    for (SimdLevel l : fastLevels())
        cycle.push_back(l);
    for (float rate : {44100.0f, 96000.0f}) {
        c.first.hostRate = rate;
        c.second.hostRate = rate;
        const Stereo in = inputFor(c);
        for (size_t kernel : {size_t {3}, size_t {4}}) {  // three bands accumulating, one band replacing
            const Stereo initial = initialOutputs(in.left.size());
            KernelRun reference = runCase(c, kernel, SimdLevel::reference, in, initial);
            KernelRun turns = runCase(c, kernel, SimdLevel::reference, in, initial, cycle);
            const std::string what = std::string(allKernels()[kernel].name) + " at " + std::to_string(static_cast<int>(rate));
            EXPECT_EQ(firstDifference(turns.out.left, reference.out.left), -1) << what;
            EXPECT_EQ(firstDifference(turns.out.right, reference.out.right), -1) << what;
            expectSameState(*turns.engine, *reference.engine, what);
        }
    }
}

// A block kernel takes a run through a ring in one piece unless a cursor wraps within it. Runs
// that end on the ring's first element, start on its last or wrap one element in, with every
// diffuser and tank written from there, must give the reference's floats.
TEST(FastKernels, RunsEndingAndStartingAtTheRingsEnds)
{
    using P = EngineProbe;
    constexpr int32_t block = 32;
    for (int32_t at : {block - 1, block, block - 2, 0}) {
        RandomCase c;
        c.index = 2;
        c.filled = true;
        c.first = baseSettings();
        c.first.quality = 1.0f;
        c.second = c.first;
        c.blocks.assign(8, block);
        const Stereo in = inputFor(c);
        const size_t kernel = 7;  // three bands, replacing
        auto prepared = [&](SimdLevel level) {
            KernelRun r;
            r.engine = std::make_unique<ReverbEngine>();
            EXPECT_TRUE(r.engine->setSimdLevel(level));
            applyFor(*r.engine, c.first, allKernels()[kernel]);
            r.engine->reset();
            fillHistory(*r.engine, 11u);
            for (Band band : P::bands) {
                P::moveWrite(P::diffuser(*r.engine, band), at);
                P::moveWrite(P::tank(*r.engine, band, true), at);
                P::moveWrite(P::tank(*r.engine, band, false), at);
            }
            r.out = {std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
            for (size_t b = 0, from = 0; b < c.blocks.size(); from += static_cast<size_t>(c.blocks[b++]))
                r.engine->process(in.left.data() + from, in.right.data() + from, r.out.left.data() + from,
                                  r.out.right.data() + from, c.blocks[b], false);
            return r;
        };
        KernelRun reference = prepared(SimdLevel::reference);
        for (SimdLevel level : fastLevels()) {
            const std::string what = std::string(simdLevelName(level)) + ", written from " + std::to_string(at);
            KernelRun fast = prepared(level);
            EXPECT_EQ(firstDifference(fast.out.left, reference.out.left), -1) << what;
            EXPECT_EQ(firstDifference(fast.out.right, reference.out.right), -1) << what;
            expectSameState(*fast.engine, *reference.engine, what);
        }
    }
}

// A tank's output adds, in double, the recirculated value and then each tap in order. A sum of
// doubles rounded to float rarely shows the order of its terms; here the first two taps read
// values whose products cancel exactly and are so large that the recirculated value, added
// before them, keeps only a few of its bits. Any other order keeps them all, and the floats
// differ.
TEST(FastKernels, TapSumsKeepTheirOrder)
{
    constexpr int32_t frames = 800;  // shorter than the first tap's delay at 44100 Hz
    auto prepared = [](SimdLevel level) {
        auto e = std::make_unique<ReverbEngine>();
        EXPECT_TRUE(e->setSimdLevel(level));
        EngineSettings s = baseSettings();
        s.quality = 1.0f;
        s.predelay = 0.0f;
        s.density = 0.0f;
        e->configure(s);
        e->reset();
        DecayTank& t = EngineProbe::tank(*e, Band::mid, true);
        DelayBuffer& b = EngineProbe::buffer(t);
        uint32_t state = 17u;
        for (int32_t i = 0; i < b.size; ++i) {
            state = state * 1664525u + 1013904223u;
            b.data[i] = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
        }
        const float g0 = t.tapGain(0);
        const float g1 = t.tapGain(1);
        for (int32_t n = 0; n < frames; ++n) {
            DelayCursor first = EngineProbe::tap(t, 0);
            DelayCursor second = EngineProbe::tap(t, 1);
            first.stepBack(n);
            second.stepBack(n);
            first.write(std::ldexp(g1, 40));    // g0 x g1 2^40 ...
            second.write(-std::ldexp(g0, 40));  // ... and its negative
        }
        return e;
    };
    const Stereo in {noise(frames, 3), noise(frames, 4)};
    auto e = prepared(SimdLevel::reference);
    const Stereo reference = testing::runBlocks(*e, false, in, frames);
    for (SimdLevel level : fastLevels()) {
        for (int32_t block : {frames, 7, 1}) {
            auto f = prepared(level);
            const Stereo out = testing::runBlocks(*f, false, in, block);
            EXPECT_EQ(firstDifference(out.left, reference.left), -1) << simdLevelName(level) << ", blocks of " << block;
            EXPECT_EQ(firstDifference(out.right, reference.right), -1) << simdLevelName(level) << ", blocks of " << block;
        }
    }
}

// The host may pass one array as an input and an output, of the same side (in place) or of
// the other (crossed: the left output is the right input and the other way round). Every path
// must give what it gives with separate arrays; accumulating then adds to the input itself.
TEST(FastKernels, InPlaceAndCrossedArraysGiveWhatSeparateArraysGive)
{
    RandomCase c;
    c.index = 3;
    c.wild = true;  // huge inputs added to themselves: the outputs saturate
    c.first = baseSettings();
    c.first.quality = 0.7f;
    c.blocks = {300, 17, 256, 1, 64};
    enum class Sharing { inPlace, crossed };
    for (float rate : {48000.0f, 96000.0f}) {
        c.first.hostRate = rate;
        c.second = c.first;
        const Stereo in = inputFor(c);
        for (size_t kernel = 0; kernel < allKernels().size(); ++kernel) {
            const KernelCase& k = allKernels()[kernel];
            for (SimdLevel level : testing::supportedLevels()) {
                for (Sharing sharing : {Sharing::inPlace, Sharing::crossed}) {
                    const bool crossed = sharing == Sharing::crossed;
                    // Separate arrays: the outputs start as the arrays they share hold.
                    const Stereo initial = crossed ? Stereo {in.right, in.left} : in;
                    KernelRun separate = runCase(c, kernel, level, in, initial);
                    auto e = std::make_unique<ReverbEngine>();
                    e->setSimdLevel(level);
                    applyFor(*e, c.first, k);
                    e->reset();
                    Stereo shared = in;
                    size_t at = 0;
                    for (int32_t n : c.blocks) {
                        float* l = shared.left.data() + at;
                        float* r = shared.right.data() + at;
                        e->process(l, r, crossed ? r : l, crossed ? l : r, n, k.accumulate);
                        at += static_cast<size_t>(n);
                    }
                    // Crossed, the left output is in the right array.
                    const std::vector<float>& outL = crossed ? shared.right : shared.left;
                    const std::vector<float>& outR = crossed ? shared.left : shared.right;
                    const std::string what = std::string(k.name) + (crossed ? ", crossed" : ", in place") + " on "
                                           + simdLevelName(level) + " at " + std::to_string(static_cast<int>(rate));
                    EXPECT_EQ(firstDifference(outL, separate.out.left), -1) << what << ": left";
                    EXPECT_EQ(firstDifference(outR, separate.out.right), -1) << what << ": right";
                }
            }
        }
    }
}

// ---- The guard on every path

TEST(FastKernels, GuardOfEveryPathMatchesTheScalarGuard)
{
    const double edges[] = {1e-20,
                            -1e-20,
                            std::nextafter(1e-20, 0.0),
                            std::nextafter(-1e-20, 0.0),
                            std::nextafter(1e-20, 1.0),
                            9.9e-21,
                            -9.9e-21,
                            0.0,
                            -0.0,
                            1e-300,
                            -1e-310,
                            0.25,
                            -0.75,
                            1e30,
                            -1e30,
                            std::nextafter(1e30, 0.0),
                            std::nextafter(-1e30, 0.0),
                            -1e39,
                            INFINITY,
                            -INFINITY,
                            std::nan(""),
                            3.4028235677973366e38,
                            1.1754943508222875e-38};
    std::vector<double> in;
    for (int r = 0; r < 3; ++r)  // vector lanes and the scalar tail
        in.insert(in.end(), std::begin(edges), std::end(edges));
    for (SimdLevel level : fastLevels()) {
        std::vector<float> out(in.size());
        fastKernels(level)->guard(in.data(), out.data(), static_cast<int32_t>(in.size()));
        for (size_t i = 0; i < in.size(); ++i) {
            const float expected = guardDenormal(in[i]);
            EXPECT_TRUE(sameBits(&out[i], &expected, 1)) << simdLevelName(level) << " at " << in[i];
        }
    }
    // The definition: strictly inside the lower bounds becomes +0 and the bounds themselves
    // pass; from 1e30 on, and not a number, becomes +0.
    EXPECT_FALSE(std::signbit(guardDenormal(-1e-30)));
    EXPECT_EQ(guardDenormal(-1e-30), 0.0f);
    EXPECT_EQ(guardDenormal(1e-20), static_cast<float>(1e-20));
    EXPECT_EQ(guardDenormal(std::nextafter(1e30, 0.0)), static_cast<float>(std::nextafter(1e30, 0.0)));
    EXPECT_EQ(guardDenormal(1e30), 0.0f);
    EXPECT_EQ(guardDenormal(-INFINITY), 0.0f);
    EXPECT_EQ(guardDenormal(std::nan("")), 0.0f);
}

TEST(FastKernels, LevelsOfThisProcessor)
{
    EXPECT_TRUE(simdLevelSupported(SimdLevel::reference));
    EXPECT_TRUE(simdLevelSupported(SimdLevel::generic));
    EXPECT_EQ(fastKernels(SimdLevel::reference), nullptr);
    EXPECT_NE(fastKernels(SimdLevel::generic), nullptr);
    auto e = std::make_unique<ReverbEngine>();
    EXPECT_EQ(e->simdLevel(), startingSimdLevel());
    for (SimdLevel level : allSimdLevels) {
        EXPECT_EQ(e->setSimdLevel(level), simdLevelSupported(level)) << simdLevelName(level);
        if (level != SimdLevel::reference) {
            EXPECT_EQ(fastKernels(level) != nullptr, simdLevelSupported(level)) << simdLevelName(level);
        }
    }
    // A path this processor cannot run leaves the one in use.
    e->setSimdLevel(SimdLevel::generic);
    for (SimdLevel level : allSimdLevels)
        if (!simdLevelSupported(level)) {
            EXPECT_FALSE(e->setSimdLevel(level));
            EXPECT_EQ(e->simdLevel(), SimdLevel::generic);
        }
}

// TESSIVANE_SIMD names the path new engines start on; a name that is no path, or a path this
// processor cannot run, gives the widest one, and so does no name at all.
TEST(EngineSelection, NamesPickThePath)
{
    for (SimdLevel level : allSimdLevels)
        EXPECT_EQ(simdLevelNamed(simdLevelName(level)), simdLevelSupported(level) ? level : bestSimdLevel())
            << simdLevelName(level);
    for (const char* name : {"", "AVX2", "sse", "reference ", "avx512x"})
        EXPECT_EQ(simdLevelNamed(name), bestSimdLevel()) << '"' << name << '"';
    EXPECT_EQ(simdLevelNamed(nullptr), bestSimdLevel());
}

// Run once as it is and once more by ctest with TESSIVANE_SIMD set for each path.
TEST(EngineSelection, NewEnginesStartOnThePathTheEnvironmentNames)
{
    const SimdLevel named = simdLevelNamed(std::getenv("TESSIVANE_SIMD"));
    EXPECT_EQ(startingSimdLevel(), named);
    EXPECT_EQ(std::make_unique<ReverbEngine>()->simdLevel(), named);
}

}  // namespace
}  // namespace tessivane
