// Cost of the reverb engine: every band layout and form on every kernel path, at a full-rate and
// a half-rate host rate, at two qualities, in blocks of 32 and of 256 frames; the two shelves
// alone, whose recursion the rest of a run's work hides; the set-up work of a rate and a
// crossover change; and the hand-over of changed settings at the start of a block. Besides the
// time, "tsc_per_frame" counts the processor's time-stamp cycles per frame (x86-64).

#include "engine/FastKernels.h"
#include "engine/ReverbEngine.h"
#include "engine/ShelfFilter.h"

#include <benchmark/benchmark.h>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using tessivane::BandLayout;
using tessivane::EngineSettings;
using tessivane::ReverbEngine;
using tessivane::SimdLevel;

struct KernelEntry {
    const char* name;
    BandLayout bands;
    bool accumulate;
};

constexpr std::array<KernelEntry, 8> kernels {{
    {"oneBand/accumulate", BandLayout::one, true},
    {"lowSplit/accumulate", BandLayout::lowSplit, true},
    {"highSplit/accumulate", BandLayout::highSplit, true},
    {"threeBands/accumulate", BandLayout::three, true},
    {"oneBand/replace", BandLayout::one, false},
    {"lowSplit/replace", BandLayout::lowSplit, false},
    {"highSplit/replace", BandLayout::highSplit, false},
    {"threeBands/replace", BandLayout::three, false},
}};

constexpr std::array<int32_t, 2> blockSizes {32, 256};
constexpr int32_t blockFrames = 256;  // the longest block
constexpr std::array<float, 2> hostRates {44100.0f, 96000.0f};  // full rate, half rate
constexpr std::array<float, 2> qualities {0.25f, 1.0f};          // 21 and 44 taps per tank

// The settings of program 0 in engineering units, with the given rate, quality and bands.
EngineSettings programZero(float hostRate, float quality, BandLayout bands)
{
    EngineSettings s;
    s.hostRate = hostRate;
    s.wetGain = 0.25f;
    s.dryGain = 0.5f;
    s.decayTime = 2500.0f;
    s.decayLow = 1.3f;
    s.decayHigh = 0.6f;
    s.predelay = 12.0f;
    s.quality = quality;
    s.density = 0.6f;
    s.lowCrossover = 400.0f;
    s.highCrossover = 5000.0f;
    s.lowFreq = 120.0f;
    s.lowGain = -3.0f;
    s.highFreq = 7000.0f;
    s.highGain = -6.0f;
    s.bands = bands;
    return s;
}

std::unique_ptr<ReverbEngine> makeEngine(const EngineSettings& s, SimdLevel level)
{
    auto e = std::make_unique<ReverbEngine>();
    e->setSimdLevel(level);
    e->configure(s);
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

// Time-stamp cycles so far, or 0 where the processor has no such counter.
uint64_t stampCycles()
{
#if defined(__x86_64__)
    return __rdtsc();
#else
    return 0;
#endif
}

void countCycles(benchmark::State& state, uint64_t cycles, double frames)
{
    if (cycles > 0)
        state.counters["tsc_per_frame"] = static_cast<double>(cycles) / frames;
}

void runKernel(benchmark::State& state, KernelEntry k, SimdLevel level, float hostRate, float quality, int32_t block)
{
    auto e = makeEngine(programZero(hostRate, quality, k.bands), level);
    const std::vector<float> inL = noise(1), inR = noise(2);
    std::vector<float> outL(blockFrames, 0.0f), outR(blockFrames, 0.0f);
    const uint64_t start = stampCycles();
    for (auto _ : state) {
        if (k.accumulate) {
            // Keep the accumulated outputs bounded; the cost is small beside the kernel's.
            std::fill(outL.begin(), outL.end(), 0.0f);
            std::fill(outR.begin(), outR.end(), 0.0f);
        }
        for (int32_t at = 0; at < blockFrames; at += block)
            e->process(inL.data() + at, inR.data() + at, outL.data() + at, outR.data() + at, block, k.accumulate);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    const uint64_t cycles = stampCycles() - start;
    const double frames = static_cast<double>(state.iterations()) * blockFrames;
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // Audio seconds processed per second of processor time on one core.
    state.counters["realtime_factor"] = benchmark::Counter(frames / hostRate, benchmark::Counter::kIsRate);
    countCycles(state, cycles, frames);
}

// The two shelves of program 0 alone over runs of `run` samples: what their recursion costs
// where nothing else runs beside it. A frame of the engine needs one step of each.
void runShelves(benchmark::State& state, SimdLevel level, int32_t run)
{
    const EngineSettings s = programZero(44100.0f, 0.25f, BandLayout::one);
    tessivane::ShelfFilter low;
    tessivane::ShelfFilter high;
    low.designShelf(tessivane::lowShelfType, s.lowGain, 0.4f, s.lowFreq, s.hostRate);
    high.designShelf(tessivane::highShelfType, s.highGain, 0.4f, s.highFreq, s.hostRate);
    tessivane::ShelfView lowView = low.kernelView();
    tessivane::ShelfView highView = high.kernelView();
    const tessivane::FastKernels* k = tessivane::fastKernels(level);
    std::vector<float> samples = noise(3);
    const uint64_t start = stampCycles();
    for (auto _ : state) {
        for (int32_t at = 0; at < blockFrames; at += run)
            k->shelves(lowView, highView, samples.data() + at, run);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    const uint64_t cycles = stampCycles() - start;
    const double frames = static_cast<double>(state.iterations()) * blockFrames;
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    countCycles(state, cycles, frames);
}

// Set-up between blocks: configure with settings that alternate between two sets.
template <class Change>
void alternate(benchmark::State& state, Change change)
{
    const EngineSettings base = programZero(44100.0f, 0.4f, BandLayout::three);
    auto e = makeEngine(base, tessivane::bestSimdLevel());
    EngineSettings flipped = base;
    change(flipped);
    e->configure(flipped);  // buffers grow once, here
    bool flip = false;
    for (auto _ : state) {
        e->configure(flip ? flipped : base);
        flip = !flip;
        benchmark::ClobberMemory();
    }
}

// The hand-over at a block start: the settings owner configures the engine with what changed
// since the last block, then the block runs. Measured here as the configure call plus a block of
// one frame, alternating between two full sets of settings (a program change: every part has
// work) or changing one setting only.
template <class Change>
void blockStart(benchmark::State& state, Change change)
{
    const EngineSettings base = programZero(44100.0f, 1.0f, BandLayout::three);
    auto e = makeEngine(base, tessivane::bestSimdLevel());
    EngineSettings other = base;
    change(other);
    const std::vector<float> in = noise(1);
    std::vector<float> out(blockFrames);
    bool flip = false;
    for (auto _ : state) {
        e->configure(flip ? other : base);
        flip = !flip;
        e->process(in.data(), in.data(), out.data(), out.data(), 1, false);
        benchmark::ClobberMemory();
    }
}

using Change = void (*)(EngineSettings&);

void registerSetUp()
{
    benchmark::RegisterBenchmark("configure/rate:44100<->48000", alternate<Change>,
                                 [](EngineSettings& s) { s.hostRate = 48000.0f; });
    benchmark::RegisterBenchmark("configure/lowCrossover", alternate<Change>,
                                 [](EngineSettings& s) { s.lowCrossover = 800.0f; });
    benchmark::RegisterBenchmark("configure/highCrossover", alternate<Change>,
                                 [](EngineSettings& s) { s.highCrossover = 6000.0f; });

    benchmark::RegisterBenchmark("blockStart/everySetting", blockStart<Change>, [](EngineSettings& s) {
        s.decayTime = 800.0f;
        s.decayLow = 0.7f;
        s.decayHigh = 1.4f;
        s.predelay = 40.0f;
        s.quality = 0.7f;
        s.density = 0.3f;
        s.lowCrossover = 900.0f;
        s.highCrossover = 8000.0f;
        s.lowFreq = 300.0f;
        s.lowGain = 4.0f;
        s.highFreq = 4000.0f;
        s.highGain = 2.0f;
    });
    benchmark::RegisterBenchmark("blockStart/noChange", blockStart<Change>, [](EngineSettings&) {});
    benchmark::RegisterBenchmark("blockStart/decayTime", blockStart<Change>,
                                 [](EngineSettings& s) { s.decayTime = 800.0f; });
    benchmark::RegisterBenchmark("blockStart/quality", blockStart<Change>, [](EngineSettings& s) { s.quality = 0.7f; });
    benchmark::RegisterBenchmark("blockStart/lowCrossover", blockStart<Change>,
                                 [](EngineSettings& s) { s.lowCrossover = 900.0f; });
    benchmark::RegisterBenchmark("blockStart/highCrossover", blockStart<Change>,
                                 [](EngineSettings& s) { s.highCrossover = 8000.0f; });
    benchmark::RegisterBenchmark("blockStart/lowGain", blockStart<Change>, [](EngineSettings& s) { s.lowGain = 4.0f; });
}

}  // namespace

int main(int argc, char** argv)
{
    for (const KernelEntry& k : kernels)
        for (SimdLevel level : tessivane::allSimdLevels) {
            if (!tessivane::simdLevelSupported(level))
                continue;
            for (float rate : hostRates)
                for (float quality : qualities)
                    for (int32_t block : blockSizes) {
                        const std::string name = std::string(k.name) + "/" + tessivane::simdLevelName(level)
                                               + "/rate:" + std::to_string(static_cast<int>(rate))
                                               + "/quality:" + (quality == 1.0f ? "1.00" : "0.25")
                                               + "/block:" + std::to_string(block);
                        benchmark::RegisterBenchmark(name.c_str(), runKernel, k, level, rate, quality, block);
                    }
        }
    for (SimdLevel level : tessivane::allSimdLevels)
        if (level != SimdLevel::reference && tessivane::simdLevelSupported(level))
            for (int32_t block : blockSizes) {
                const std::string name
                    = std::string("shelves/") + tessivane::simdLevelName(level) + "/run:" + std::to_string(block);
                benchmark::RegisterBenchmark(name.c_str(), runShelves, level, block);
            }
    registerSetUp();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
