// Many engines in one process, as a host holds many instances: each must give exactly what it
// gives alone, whether they take turns on one thread or are spread over several threads that
// hand them on from block to block. Anything one engine shares with another (the kernels'
// tables, the path chosen at start, a scratch area) would show as a difference here.
#include "engine/ReverbEngine.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessivane {
namespace {

using testing::baseSettings;
using testing::noise;
using testing::Stereo;

constexpr int32_t instances = 64;
// Not a multiple of the band layouts' count: a thread's share mixes layouts.
constexpr int32_t threads = 3;

// Blocks of many sizes, some tiny, some longer than a kernel's run: 6429 frames, past the
// first taps of every tank.
const std::vector<int32_t>& blocks()
{
    static const std::vector<int32_t> sizes = [] {
        const int32_t once[] = {256, 32, 1, 255, 64, 300, 7, 128, 513, 32, 96, 256, 3, 200};
        std::vector<int32_t> v;
        for (int32_t pass = 0; pass < 3; ++pass)
            v.insert(v.end(), std::begin(once), std::end(once));
        return v;
    }();
    return sizes;
}

int32_t totalFrames()
{
    int32_t n = 0;
    for (int32_t b : blocks())
        n += b;
    return n;
}

// Instance k: its own settings (every band layout, qualities from 13 to 44 taps, full and half
// rate, the heaviest crossover now and then) and its own input.
EngineSettings settingsOf(int32_t k)
{
    EngineSettings s = baseSettings();
    s.hostRate = k % 7 == 3 ? 96000.0f : 44100.0f;
    s.bands = static_cast<BandLayout>(k % bandLayoutCount);
    s.quality = static_cast<float>(k % 5) / 4.0f;
    s.decayTime = 300.0f + 97.0f * static_cast<float>(k);
    s.predelay = static_cast<float>(k % 9);
    s.highCrossover = k % 6 == 1 ? 1000.0f : 5000.0f;
    s.lowGain = static_cast<float>(k % 3) - 1.0f;
    return s;
}

Stereo inputOf(int32_t k)
{
    return {noise(totalFrames(), 1000u + 2u * static_cast<uint32_t>(k)),
            noise(totalFrames(), 1001u + 2u * static_cast<uint32_t>(k))};
}

std::unique_ptr<ReverbEngine> engineOf(int32_t k)
{
    auto e = std::make_unique<ReverbEngine>();
    e->configure(settingsOf(k));
    e->reset();
    return e;
}

// Block b of instance k, at frame `at` of its signal.
void processBlock(ReverbEngine& e, const Stereo& in, Stereo& out, size_t b, int32_t at)
{
    const int32_t n = blocks()[b];
    e.process(in.left.data() + at, in.right.data() + at, out.left.data() + at, out.right.data() + at, n, false);
}

Stereo alone(int32_t k, const Stereo& in)
{
    auto e = engineOf(k);
    Stereo out {std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    int32_t at = 0;
    for (size_t b = 0; b < blocks().size(); ++b) {
        processBlock(*e, in, out, b, at);
        at += blocks()[b];
    }
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class Instances : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t k = 0; k < instances; ++k) {
            inputs.push_back(inputOf(k));
            expected.push_back(alone(k, inputs.back()));
            engines.push_back(engineOf(k));
            outputs.push_back({std::vector<float>(inputs.back().left.size()), std::vector<float>(inputs.back().left.size())});
        }
    }

    void expectEachAsAlone(const char* how)
    {
        for (int32_t k = 0; k < instances; ++k) {
            EXPECT_TRUE(sameBits(outputs[k].left, expected[k].left)) << how << ": instance " << k << ", left";
            EXPECT_TRUE(sameBits(outputs[k].right, expected[k].right)) << how << ": instance " << k << ", right";
        }
    }

    std::vector<Stereo> inputs;
    std::vector<Stereo> expected;
    std::vector<std::unique_ptr<ReverbEngine>> engines;
    std::vector<Stereo> outputs;
};

TEST_F(Instances, TakingTurnsOnOneThreadEachGivesWhatItGivesAlone)
{
    int32_t at = 0;
    for (size_t b = 0; b < blocks().size(); ++b) {
        for (int32_t k = 0; k < instances; ++k)
            processBlock(*engines[k], inputs[k], outputs[k], b, at);
        at += blocks()[b];
    }
    expectEachAsAlone("one thread");
}

// Each block, every thread runs a share of the instances, a different share from block to
// block, so that every engine moves from thread to thread; the barrier hands it on.
TEST_F(Instances, SpreadOverThreadsEachGivesWhatItGivesAlone)
{
    std::barrier blockDone(threads);
    auto work = [&](int32_t thread) {
        int32_t at = 0;
        for (size_t b = 0; b < blocks().size(); ++b) {
            for (int32_t k = 0; k < instances; ++k)
                if ((k / 2 + static_cast<int32_t>(b)) % threads == thread)
                    processBlock(*engines[k], inputs[k], outputs[k], b, at);
            at += blocks()[b];
            blockDone.arrive_and_wait();
        }
    };
    std::vector<std::thread> pool;
    for (int32_t t = 0; t < threads; ++t)
        pool.emplace_back(work, t);
    for (std::thread& t : pool)
        t.join();
    expectEachAsAlone("several threads");
}

}  // namespace
}  // namespace tessivane
