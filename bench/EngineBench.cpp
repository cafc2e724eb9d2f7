// Cost of the reverb engine: every kernel at a full-rate and a half-rate host rate, at two
// qualities, in blocks of 32 and of 256 frames; the set-up work of a rate and a crossover
// change; and the hand-over of changed settings at the start of a block.

#include "engine/ReverbEngine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using tessivane::ReverbEngine;
using Kernel = void (ReverbEngine::*)(const float*, const float*, float*, float*, int32_t) noexcept;

struct KernelEntry {
    const char* name;
    Kernel kernel;
    bool lowBand;
    bool highBand;
    bool replacing;
};

constexpr std::array<KernelEntry, 8> kernels {{
    {"processOneBand", &ReverbEngine::processOneBand, false, false, false},
    {"processLowSplit", &ReverbEngine::processLowSplit, true, false, false},
    {"processHighSplit", &ReverbEngine::processHighSplit, false, true, false},
    {"processThreeBands", &ReverbEngine::processThreeBands, true, true, false},
    {"processOneBandReplacing", &ReverbEngine::processOneBandReplacing, false, false, true},
    {"processLowSplitReplacing", &ReverbEngine::processLowSplitReplacing, true, false, true},
    {"processHighSplitReplacing", &ReverbEngine::processHighSplitReplacing, false, true, true},
    {"processThreeBandsReplacing", &ReverbEngine::processThreeBandsReplacing, true, true, true},
}};

constexpr std::array<int32_t, 2> blockSizes {32, 256};
constexpr int32_t blockFrames = 256;  // the longest block
constexpr std::array<float, 2> hostRates {44100.0f, 96000.0f};  // full rate, half rate
constexpr std::array<float, 2> qualities {0.25f, 1.0f};          // 21 and 44 taps per tank

// The settings of program 0 in engineering units, with the given rate, quality and bands.
std::unique_ptr<ReverbEngine> makeEngine(float hostRate, float quality, bool lowBand, bool highBand)
{
    auto e = std::make_unique<ReverbEngine>();
    e->setWetGain(0.25f);
    e->setDryGain(0.5f);
    e->setSampleRate(hostRate);
    e->setDecayTime(2500.0f);
    e->setDecayLow(1.3f);
    e->setDecayHigh(0.6f);
    e->setPredelay(12.0f);
    e->setQuality(quality);
    e->setDensity(0.6f);
    e->setLowCrossover(400.0f);
    e->setHighCrossover(5000.0f);
    e->setLowFreq(120.0f);
    e->setLowGain(-3.0f);
    e->setHighFreq(7000.0f);
    e->setHighGain(-6.0f);
    e->setLowBand(lowBand);
    e->setHighBand(highBand);
    e->reset();
    return e;
}

std::vector<float> noise(uint32_t seed)
{
    std::vector<float> v(blockFrames);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) * (0.5f / static_cast<float>(1 << 23));
    }
    return v;
}

void runKernel(benchmark::State& state, KernelEntry k, float hostRate, float quality, int32_t block)
{
    auto e = makeEngine(hostRate, quality, k.lowBand, k.highBand);
    const std::vector<float> inL = noise(1), inR = noise(2);
    std::vector<float> outL(blockFrames, 0.0f), outR(blockFrames, 0.0f);
    for (auto _ : state) {
        if (!k.replacing) {
            // Keep the accumulated outputs bounded; the cost is small beside the kernel's.
            std::fill(outL.begin(), outL.end(), 0.0f);
            std::fill(outR.begin(), outR.end(), 0.0f);
        }
        for (int32_t at = 0; at < blockFrames; at += block)
            ((*e).*k.kernel)(inL.data() + at, inR.data() + at, outL.data() + at, outR.data() + at, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * blockFrames;
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // Audio seconds processed per second of processor time on one core.
    state.counters["realtime_factor"] = benchmark::Counter(frames / hostRate, benchmark::Counter::kIsRate);
}

void setSampleRate(benchmark::State& state)
{
    auto e = makeEngine(44100.0f, 0.4f, true, true);
    e->setSampleRate(48000.0f);  // buffers grow once, here
    bool high = false;
    for (auto _ : state) {
        e->setSampleRate(high ? 48000.0f : 44100.0f);
        high = !high;
        benchmark::ClobberMemory();
    }
}

void lowCrossoverChange(benchmark::State& state)
{
    auto e = makeEngine(44100.0f, 0.4f, true, true);
    bool up = false;
    for (auto _ : state) {
        e->setLowCrossover(up ? 800.0f : 400.0f);
        up = !up;
        benchmark::ClobberMemory();
    }
}

void highCrossoverChange(benchmark::State& state)
{
    auto e = makeEngine(44100.0f, 0.4f, true, true);
    bool up = false;
    for (auto _ : state) {
        e->setHighCrossover(up ? 6000.0f : 5000.0f);
        up = !up;
        benchmark::ClobberMemory();
    }
}

// The hand-over at a block start: the effect's owner calls the setters of every value that
// changed since the last block, then the kernel adopts the new taps and coefficients. Measured
// here as those setter calls plus a kernel call of one frame, alternating between two full sets
// of settings (a program change: every setter has work) or changing one setting only.
struct Settings {
    float decayTime, decayLow, decayHigh, predelay, quality, density, lowCrossover, highCrossover;
    float lowFreq, lowGain, highFreq, highGain;
};
constexpr Settings settingsA {2500.0f, 1.3f, 0.6f, 12.0f, 1.0f, 0.6f, 400.0f, 5000.0f, 120.0f, -3.0f, 7000.0f, -6.0f};
constexpr Settings settingsB {800.0f, 0.7f, 1.4f, 40.0f, 0.7f, 0.3f, 900.0f, 8000.0f, 300.0f, 4.0f, 4000.0f, 2.0f};

void applySettings(ReverbEngine& e, const Settings& s)
{
    e.setWetGain(0.25f);
    e.setDryGain(0.5f);
    e.setDecayTime(s.decayTime);
    e.setDecayLow(s.decayLow);
    e.setDecayHigh(s.decayHigh);
    e.setPredelay(s.predelay);
    e.setQuality(s.quality);
    e.setDensity(s.density);
    e.setLowCrossover(s.lowCrossover);
    e.setHighCrossover(s.highCrossover);
    e.setLowFreq(s.lowFreq);
    e.setLowGain(s.lowGain);
    e.setHighFreq(s.highFreq);
    e.setHighGain(s.highGain);
}

void blockStartEverySetting(benchmark::State& state)
{
    auto e = makeEngine(44100.0f, 1.0f, true, true);
    const std::vector<float> in = noise(1);
    std::vector<float> out(blockFrames);
    bool flip = false;
    for (auto _ : state) {
        applySettings(*e, flip ? settingsB : settingsA);
        flip = !flip;
        e->processThreeBandsReplacing(in.data(), in.data(), out.data(), out.data(), 1);
        benchmark::ClobberMemory();
    }
}

template <class Set>
void blockStartOneSetting(benchmark::State& state, Set set)
{
    auto e = makeEngine(44100.0f, 1.0f, true, true);
    const std::vector<float> in = noise(1);
    std::vector<float> out(blockFrames);
    bool flip = false;
    for (auto _ : state) {
        set(*e, flip);
        flip = !flip;
        e->processThreeBandsReplacing(in.data(), in.data(), out.data(), out.data(), 1);
        benchmark::ClobberMemory();
    }
}

void registerBlockStart()
{
    benchmark::RegisterBenchmark("blockStart/everySetting", blockStartEverySetting);
    benchmark::RegisterBenchmark("blockStart/noChange", blockStartOneSetting<void (*)(ReverbEngine&, bool)>,
                                 [](ReverbEngine&, bool) {});
    benchmark::RegisterBenchmark("blockStart/decayTime", blockStartOneSetting<void (*)(ReverbEngine&, bool)>,
                                 [](ReverbEngine& e, bool f) { e.setDecayTime(f ? 800.0f : 2500.0f); });
    benchmark::RegisterBenchmark("blockStart/quality", blockStartOneSetting<void (*)(ReverbEngine&, bool)>,
                                 [](ReverbEngine& e, bool f) { e.setQuality(f ? 0.7f : 1.0f); });
    benchmark::RegisterBenchmark("blockStart/lowCrossover", blockStartOneSetting<void (*)(ReverbEngine&, bool)>,
                                 [](ReverbEngine& e, bool f) { e.setLowCrossover(f ? 900.0f : 400.0f); });
    benchmark::RegisterBenchmark("blockStart/highCrossover", blockStartOneSetting<void (*)(ReverbEngine&, bool)>,
                                 [](ReverbEngine& e, bool f) { e.setHighCrossover(f ? 8000.0f : 5000.0f); });
    benchmark::RegisterBenchmark("blockStart/lowGain", blockStartOneSetting<void (*)(ReverbEngine&, bool)>,
                                 [](ReverbEngine& e, bool f) { e.setLowGain(f ? 4.0f : -3.0f); });
}

}  // namespace

int main(int argc, char** argv)
{
    for (const KernelEntry& k : kernels)
        for (float rate : hostRates)
            for (float quality : qualities)
                for (int32_t block : blockSizes) {
                    const std::string name = std::string(k.name) + "/rate:" + std::to_string(static_cast<int>(rate))
                                           + "/quality:" + (quality == 1.0f ? "1.00" : "0.25")
                                           + "/block:" + std::to_string(block);
                    benchmark::RegisterBenchmark(name.c_str(), runKernel, k, rate, quality, block);
                }
    benchmark::RegisterBenchmark("setSampleRate/44100<->48000", setSampleRate);
    benchmark::RegisterBenchmark("setLowCrossover/44100", lowCrossoverChange);
    benchmark::RegisterBenchmark("setHighCrossover/44100", highCrossoverChange);
    registerBlockStart();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
