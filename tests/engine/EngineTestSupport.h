#pragma once

#include "engine/ReverbEngine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessivane::testing {

/// The settings most engine tests start from: a long decay, crossovers and shelves at usual
/// places, both bands off.
inline EngineSettings baseSettings()
{
    EngineSettings s;
    s.hostRate = 44100.0f;
    s.wetGain = 0.2f;
    s.dryGain = 0.8f;
    s.decayTime = 1500.0f;
    s.decayLow = 1.0f;
    s.decayHigh = 1.0f;
    s.predelay = 10.0f;
    s.quality = 0.4f;
    s.density = 0.5f;
    s.lowCrossover = 400.0f;
    s.highCrossover = 5000.0f;
    s.lowFreq = 100.0f;
    s.lowGain = 0.0f;
    s.highFreq = 8000.0f;
    s.highGain = 0.0f;
    s.bands = BandLayout::one;
    return s;
}

/// A band layout and a form of process.
struct KernelCase {
    const char* name;
    BandLayout bands;
    bool accumulate;
};

inline const std::array<KernelCase, 8>& allKernels()
{
    static const std::array<KernelCase, 8> kernels {{
        {"oneBandAccumulating", BandLayout::one, true},
        {"lowSplitAccumulating", BandLayout::lowSplit, true},
        {"highSplitAccumulating", BandLayout::highSplit, true},
        {"threeBandsAccumulating", BandLayout::three, true},
        {"oneBandReplacing", BandLayout::one, false},
        {"lowSplitReplacing", BandLayout::lowSplit, false},
        {"highSplitReplacing", BandLayout::highSplit, false},
        {"threeBandsReplacing", BandLayout::three, false},
    }};
    return kernels;
}

/// `s` with the band layout of `k`.
inline EngineSettings withBands(EngineSettings s, const KernelCase& k)
{
    s.bands = k.bands;
    return s;
}

/// Deterministic noise in -1..1.
inline std::vector<float> noise(int32_t frames, uint32_t seed)
{
    std::vector<float> v(static_cast<size_t>(frames));
    uint32_t s = seed;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(s >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
    return v;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

/// Runs the engine over the whole input in blocks of `block` frames (the last may be shorter).
/// Accumulating adds to outputs that start as `initial`.
inline Stereo runBlocks(ReverbEngine& e, bool accumulate, const Stereo& in, int32_t block, float initial = 0.0f)
{
    const int32_t frames = static_cast<int32_t>(in.left.size());
    Stereo out {std::vector<float>(in.left.size(), initial), std::vector<float>(in.left.size(), initial)};
    for (int32_t at = 0; at < frames; at += block) {
        const int32_t n = std::min(block, frames - at);
        e.process(in.left.data() + at, in.right.data() + at, out.left.data() + at, out.right.data() + at, n,
                  accumulate);
    }
    return out;
}

/// The engine switched to the band layout of `k` (all else as it is), then run as runBlocks.
inline Stereo runCase(ReverbEngine& e, const KernelCase& k, const Stereo& in, int32_t block, float initial = 0.0f)
{
    e.configure(withBands(e.settings(), k));
    return runBlocks(e, k.accumulate, in, block, initial);
}

/// The paths this processor runs, the reference first.
inline std::vector<SimdLevel> supportedLevels()
{
    std::vector<SimdLevel> levels;
    for (SimdLevel l : allSimdLevels)
        if (simdLevelSupported(l))
            levels.push_back(l);
    return levels;
}

}  // namespace tessivane::testing
