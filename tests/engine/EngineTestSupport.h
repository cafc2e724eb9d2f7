#pragma once

#include "engine/ReverbEngine.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessivane::testing {

/// Settings in engineering units, applied in the order the effect uses.
struct EngineSettings {
    float rate = 44100.0f;
    float wet = 0.2f;
    float dry = 0.8f;
    float decayTime = 1500.0f;
    float decayLow = 1.0f;
    float decayHigh = 1.0f;
    float predelay = 10.0f;
    float quality = 0.4f;
    float density = 0.5f;
    float lowCrossover = 400.0f;
    float highCrossover = 5000.0f;
    float lowFreq = 100.0f;
    float lowGain = 0.0f;
    float highFreq = 8000.0f;
    float highGain = 0.0f;
    bool lowBand = false;
    bool highBand = false;
};

inline void apply(ReverbEngine& e, const EngineSettings& s)
{
    e.setWetGain(s.wet);
    e.setDryGain(s.dry);
    e.setSampleRate(s.rate);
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
    e.setLowBand(s.lowBand);
    e.setHighBand(s.highBand);
}

using Kernel = void (ReverbEngine::*)(const float*, const float*, float*, float*, int32_t) noexcept;

struct KernelCase {
    const char* name;
    Kernel kernel;
    bool lowBand;
    bool highBand;
    bool replacing;
};

inline const std::array<KernelCase, 8>& allKernels()
{
    static const std::array<KernelCase, 8> kernels {{
        {"processOneBand", &ReverbEngine::processOneBand, false, false, false},
        {"processLowSplit", &ReverbEngine::processLowSplit, true, false, false},
        {"processHighSplit", &ReverbEngine::processHighSplit, false, true, false},
        {"processThreeBands", &ReverbEngine::processThreeBands, true, true, false},
        {"processOneBandReplacing", &ReverbEngine::processOneBandReplacing, false, false, true},
        {"processLowSplitReplacing", &ReverbEngine::processLowSplitReplacing, true, false, true},
        {"processHighSplitReplacing", &ReverbEngine::processHighSplitReplacing, false, true, true},
        {"processThreeBandsReplacing", &ReverbEngine::processThreeBandsReplacing, true, true, true},
    }};
    return kernels;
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

/// Runs the kernel over the whole input in blocks of `block` frames (the last may be shorter).
/// Accumulating kernels add to outputs that start as `initial`.
inline Stereo runBlocks(ReverbEngine& e, Kernel k, const Stereo& in, int32_t block, float initial = 0.0f)
{
    const int32_t frames = static_cast<int32_t>(in.left.size());
    Stereo out {std::vector<float>(in.left.size(), initial), std::vector<float>(in.left.size(), initial)};
    for (int32_t at = 0; at < frames; at += block) {
        const int32_t n = std::min(block, frames - at);
        (e.*k)(in.left.data() + at, in.right.data() + at, out.left.data() + at, out.right.data() + at, n);
    }
    return out;
}

}  // namespace tessivane::testing
