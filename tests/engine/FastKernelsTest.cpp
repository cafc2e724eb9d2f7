// The engine's block kernels against the per-sample signal flow (ReferenceKernels.h): the same
// floats, bit for bit, and the same state afterwards, on every instruction set this processor
// has, for all eight kernels, full and half rate, blocks of 1 to 4096 frames and a table of
// random settings.
#include "engine/FastKernels.h"
#include "engine/ReverbEngine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/ReferenceKernels.h"

#include <gtest/gtest.h>

#include <bit>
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
using testing::apply;
using testing::EngineSettings;
using testing::KernelCase;
using testing::noise;
using testing::referenceKernels;
using testing::Stereo;

std::vector<SimdLevel> supportedLevels()
{
    std::vector<SimdLevel> levels;
    for (SimdLevel l : {SimdLevel::generic, SimdLevel::avx2, SimdLevel::avx512})
        if (simdLevelSupported(l))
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
    // Tap cursors follow from the write cursors; bring both engines' into place.
    for (ReverbEngine* e : {&a, &b})
        for (DecayTank* t : {&e->tankLowA, &e->tankLowB, &e->tankMidA, &e->tankMidB, &e->tankHighA, &e->tankHighB})
            t->alignTaps();
    auto sameBuffer = [&](const DelayBuffer& x, const DelayBuffer& y, const char* name) {
        ASSERT_EQ(x.size, y.size) << what << ": " << name;
        EXPECT_TRUE(sameBits(x.data, y.data, static_cast<size_t>(x.size))) << what << ": contents of " << name;
    };
    auto sameCursor = [&](const DelayCursor& x, const DelayCursor& y, const char* name) {
        EXPECT_EQ(indexOf(x), indexOf(y)) << what << ": cursor " << name;
    };
    sameBuffer(a.predelayBuffer, b.predelayBuffer, "predelay");
    sameCursor(a.predelayWrite, b.predelayWrite, "predelay write");
    sameCursor(a.predelayRead, b.predelayRead, "predelay read");
    for (auto [x, y, name] : {std::tuple {&a.lowShelf, &b.lowShelf, "low shelf"}, std::tuple {&a.highShelf, &b.highShelf, "high shelf"}}) {
        const float sx[4] = {x->x1, x->x2, x->y1, x->y2};
        const float sy[4] = {y->x1, y->x2, y->y1, y->y2};
        EXPECT_TRUE(sameBits(sx, sy, 4)) << what << ": state of " << name;
    }
    const AllpassDiffuser* da[] = {&a.diffuserLow, &a.diffuserMid, &a.diffuserHigh};
    const AllpassDiffuser* db[] = {&b.diffuserLow, &b.diffuserMid, &b.diffuserHigh};
    for (int k = 0; k < 3; ++k) {
        sameBuffer(da[k]->buffer, db[k]->buffer, "diffuser");
        sameCursor(da[k]->write, db[k]->write, "diffuser write");
        for (int s = 0; s < AllpassDiffuser::stageCount; ++s)
            sameCursor(da[k]->stageTaps[s], db[k]->stageTaps[s], "diffuser stage");
    }
    const DecayTank* ta[] = {&a.tankLowA, &a.tankLowB, &a.tankMidA, &a.tankMidB, &a.tankHighA, &a.tankHighB};
    const DecayTank* tb[] = {&b.tankLowA, &b.tankLowB, &b.tankMidA, &b.tankMidB, &b.tankHighA, &b.tankHighB};
    for (int k = 0; k < 6; ++k) {
        sameBuffer(ta[k]->buffer, tb[k]->buffer, "tank");
        sameCursor(ta[k]->write, tb[k]->write, "tank write");
        sameCursor(ta[k]->end, tb[k]->end, "tank recirculation");
        for (int32_t i = 0; i < ta[k]->tapsInUse(); ++i)
            sameCursor(ta[k]->taps[i].cursor, tb[k]->taps[i].cursor, "tank tap");
    }
    const BlockConvolver& ca = a.splitter.lowPass.convolver;
    const BlockConvolver& cb = b.splitter.lowPass.convolver;
    EXPECT_TRUE(sameBits(ca.bufferA.get(), cb.bufferA.get(), static_cast<size_t>(ca.capacity))) << what << ": convolver A";
    EXPECT_TRUE(sameBits(ca.bufferB.get(), cb.bufferB.get(), static_cast<size_t>(ca.capacity))) << what << ": convolver B";
    // The input position lies in either buffer: 0..capacity-1 in A, capacity.. in B.
    auto inputAt = [](const BlockConvolver& c) {
        const bool inA = c.inputPos >= c.bufferA.get() && c.inputPos <= c.bufferA.get() + c.capacity;
        return inA ? c.inputPos - c.bufferA.get() : c.capacity + (c.inputPos - c.bufferB.get());
    };
    EXPECT_EQ(inputAt(ca), inputAt(cb)) << what << ": convolver input";
    EXPECT_EQ(ca.readA - ca.bufferA.get(), cb.readA - cb.bufferA.get()) << what << ": convolver read A";
    EXPECT_EQ(ca.readB - ca.bufferB.get(), cb.readB - cb.bufferB.get()) << what << ": convolver read B";
    const DirectFirFilter& fa = a.splitter.highPass;
    const DirectFirFilter& fb = b.splitter.highPass;
    EXPECT_TRUE(sameBits(fa.history.data(), fb.history.data(), fa.history.size())) << what << ": FIR history";
    EXPECT_EQ(fa.writeIndex, fb.writeIndex) << what << ": FIR write index";
    EXPECT_EQ(fa.readIndex, fb.readIndex) << what << ": FIR read index";
    for (auto [x, y] : {std::pair {&a.splitter.inputDelay, &b.splitter.inputDelay},
                        std::pair {&a.splitter.lowBandDelay, &b.splitter.lowBandDelay},
                        std::pair {&a.splitter.restDelay, &b.splitter.restDelay}}) {
        sameBuffer(x->buffer, y->buffer, "compensation delay");
        sameCursor(x->in, y->in, "compensation in");
        sameCursor(x->out, y->out, "compensation out");
    }
    EXPECT_EQ(a.oddPhase, b.oddPhase) << what;
    const float ha[3] = {a.stashedSum, a.heldWetLeft, a.heldWetRight};
    const float hb[3] = {b.stashedSum, b.heldWetLeft, b.heldWetRight};
    EXPECT_TRUE(sameBits(ha, hb, 3)) << what << ": half-rate state";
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
    EngineSettings s;
    s.rate = rate;
    s.wet = unit(random);
    s.dry = unit(random);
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

void applyFor(ReverbEngine& e, EngineSettings s, const KernelCase& k)
{
    // The effect switches the bands as it picks the kernel.
    s.lowBand = k.lowBand;
    s.highBand = k.highBand;
    apply(e, s);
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
    fill(e.predelayBuffer.data, e.predelayBuffer.size);
    for (AllpassDiffuser* d : {&e.diffuserLow, &e.diffuserMid, &e.diffuserHigh})
        fill(d->buffer.data, d->buffer.size);
    for (DecayTank* t : {&e.tankLowA, &e.tankLowB, &e.tankMidA, &e.tankMidB, &e.tankHighA, &e.tankHighB})
        fill(t->buffer.data, t->buffer.size);
    for (CompensationDelay* c : {&e.splitter.inputDelay, &e.splitter.lowBandDelay, &e.splitter.restDelay})
        fill(c->buffer.data, c->buffer.size);
    fill(e.splitter.highPass.history.data(), static_cast<int32_t>(e.splitter.highPass.history.size()));
    BlockConvolver& c = e.splitter.lowPass.convolver;
    fill(c.bufferA.get(), c.capacity);
    fill(c.bufferB.get(), c.capacity);
    for (ShelfFilter* f : {&e.lowShelf, &e.highShelf}) {
        f->x1 = value();
        f->x2 = value();
        f->y1 = value();
        f->y2 = value();
    }
}

// Runs one kernel over the blocks, with `second` applied at the middle block; the outputs start
// as `initial`. Level null: the reference.
KernelRun runCase(const RandomCase& c, size_t kernel, const SimdLevel* level, const Stereo& in, const Stereo& initial)
{
    const KernelCase& k = allKernels()[kernel];
    KernelRun r;
    r.engine = std::make_unique<ReverbEngine>();
    if (level) {
        EXPECT_TRUE(r.engine->setSimdLevel(*level));
    }
    applyFor(*r.engine, c.first, k);
    r.engine->reset();
    if (c.filled)
        fillHistory(*r.engine, 5u + static_cast<uint32_t>(c.index));
    r.out = initial;
    size_t at = 0;
    for (size_t b = 0; b < c.blocks.size(); ++b) {
        if (b == c.blocks.size() / 2)
            applyFor(*r.engine, c.second, k);
        const int32_t n = c.blocks[b];
        float* ol = r.out.left.data() + at;
        float* orr = r.out.right.data() + at;
        if (level)
            (r.engine.get()->*k.kernel)(in.left.data() + at, in.right.data() + at, ol, orr, n);
        else
            referenceKernels()[kernel](*r.engine, in.left.data() + at, in.right.data() + at, ol, orr, n);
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
    *os << "set " << c.index << " at " << c.first.rate << " Hz, " << c.blocks.size() << " blocks"
        << (c.filled ? ", filled history" : "") << (c.wild ? ", wild input" : "");
}

class RandomSettings : public ::testing::TestWithParam<RandomCase> {};

INSTANTIATE_TEST_SUITE_P(Table, RandomSettings, ::testing::ValuesIn(randomCases()),
                         [](const ::testing::TestParamInfo<RandomCase>& info) {
                             return "set" + std::to_string(info.param.index) + "_"
                                  + std::to_string(static_cast<int>(info.param.first.rate)) + "Hz";
                         });

TEST_P(RandomSettings, EveryKernelOnEveryPathGivesTheReferenceFloats)
{
    const RandomCase& c = GetParam();
    const Stereo in = inputFor(c);
    for (size_t kernel = 0; kernel < allKernels().size(); ++kernel) {
        const Stereo initial = initialOutputs(in.left.size());
        KernelRun reference = runCase(c, kernel, nullptr, in, initial);
        for (SimdLevel level : supportedLevels()) {
            const std::string what = std::string(allKernels()[kernel].name) + " on " + simdLevelName(level);
            KernelRun fast = runCase(c, kernel, &level, in, initial);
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
        c.first.rate = rate;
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
        for (size_t kernel : {size_t {3}, size_t {4}}) {  // three bands adding, one band replacing
            const Stereo initial = initialOutputs(in.left.size());
            KernelRun reference = runCase(c, kernel, nullptr, in, initial);
            for (SimdLevel level : supportedLevels()) {
                const std::string what = std::string(allKernels()[kernel].name) + " on " + simdLevelName(level) + " at "
                                       + std::to_string(static_cast<int>(rate));
                KernelRun fast = runCase(c, kernel, &level, in, initial);
                EXPECT_EQ(firstDifference(fast.out.left, reference.out.left), -1) << what;
                EXPECT_EQ(firstDifference(fast.out.right, reference.out.right), -1) << what;
                expectSameState(*fast.engine, *reference.engine, what);
            }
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
    auto prepared = [](SimdLevel* level) {
        auto e = std::make_unique<ReverbEngine>();
        if (level) {
            EXPECT_TRUE(e->setSimdLevel(*level));
        }
        EngineSettings s;
        s.quality = 1.0f;
        s.predelay = 0.0f;
        s.density = 0.0f;
        apply(*e, s);
        e->reset();
        e->syncTaps();
        DecayTank& t = e->tankMidA;
        uint32_t state = 17u;
        for (int32_t i = 0; i < t.buffer.size; ++i) {
            state = state * 1664525u + 1013904223u;
            t.buffer.data[i] = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
        }
        const float g0 = t.adoptedGains()[0];
        const float g1 = t.adoptedGains()[1];
        for (int32_t n = 0; n < frames; ++n) {
            DelayCursor a = t.taps[0].cursor;
            DelayCursor b = t.taps[1].cursor;
            a.stepBack(n);
            b.stepBack(n);
            a.write(std::ldexp(g1, 40));  // g0 x g1 2^40 ...
            b.write(-std::ldexp(g0, 40)); // ... and its negative
        }
        return e;
    };
    const Stereo in {noise(frames, 3), noise(frames, 4)};
    auto e = prepared(nullptr);
    Stereo reference {std::vector<float>(frames), std::vector<float>(frames)};
    testing::referenceKernel<testing::ReferenceBands::one, true>(*e, in.left.data(), in.right.data(),
                                                                 reference.left.data(), reference.right.data(), frames);
    for (SimdLevel level : supportedLevels()) {
        for (int32_t block : {frames, 7, 1}) {
            auto f = prepared(&level);
            Stereo out {std::vector<float>(frames), std::vector<float>(frames)};
            for (int32_t at = 0; at < frames; at += block) {
                const int32_t n = std::min(block, frames - at);
                f->processOneBandReplacing(in.left.data() + at, in.right.data() + at, out.left.data() + at,
                                           out.right.data() + at, n);
            }
            EXPECT_EQ(firstDifference(out.left, reference.left), -1) << simdLevelName(level) << ", blocks of " << block;
            EXPECT_EQ(firstDifference(out.right, reference.right), -1) << simdLevelName(level) << ", blocks of " << block;
        }
    }
}

// The host may pass one array as input and output: the accumulating kernels then add to the
// input itself.
TEST(FastKernels, SharedInputAndOutputArrays)
{
    RandomCase c;
    c.index = 3;
    c.wild = true;  // huge inputs added to themselves: the outputs saturate
    c.first.quality = 0.7f;
    c.blocks = {300, 17, 256, 1};
    for (float rate : {48000.0f, 96000.0f}) {
        c.first.rate = rate;
        c.second = c.first;
        const Stereo in = inputFor(c);
        for (size_t kernel = 0; kernel < allKernels().size(); ++kernel) {
            const KernelCase& k = allKernels()[kernel];
            KernelRun reference = runCase(c, kernel, nullptr, in, in);
            for (SimdLevel level : supportedLevels()) {
                auto e = std::make_unique<ReverbEngine>();
                e->setSimdLevel(level);
                applyFor(*e, c.first, k);
                e->reset();
                Stereo shared = in;
                size_t at = 0;
                for (int32_t n : c.blocks) {
                    float* l = shared.left.data() + at;
                    float* r = shared.right.data() + at;
                    (e.get()->*k.kernel)(l, r, l, r, n);
                    at += static_cast<size_t>(n);
                }
                const std::string what = std::string(k.name) + " on " + simdLevelName(level) + " at "
                                       + std::to_string(static_cast<int>(rate));
                EXPECT_EQ(firstDifference(shared.left, reference.out.left), -1) << what;
                EXPECT_EQ(firstDifference(shared.right, reference.out.right), -1) << what;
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
    for (SimdLevel level : supportedLevels()) {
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
    EXPECT_TRUE(simdLevelSupported(SimdLevel::generic));
    EXPECT_NE(fastKernels(SimdLevel::generic), nullptr);
    auto e = std::make_unique<ReverbEngine>();
    EXPECT_EQ(e->simdLevel(), bestSimdLevel());
    for (SimdLevel level : {SimdLevel::generic, SimdLevel::avx2, SimdLevel::avx512}) {
        EXPECT_EQ(e->setSimdLevel(level), simdLevelSupported(level)) << simdLevelName(level);
        EXPECT_EQ(fastKernels(level) != nullptr, simdLevelSupported(level)) << simdLevelName(level);
    }
}

}  // namespace
}  // namespace tessivane
