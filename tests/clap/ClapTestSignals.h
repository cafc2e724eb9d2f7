#pragma once

// Test signals and sample checks shared by the CLAP suites.

#include "tests/clap/ClapTestHost.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace claptest {

/// Deterministic uniform numbers in [0, 1).
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() * n); }

private:
    std::uint64_t state;
};

/// Noise on the left only for `burst` frames, then silence: a right channel that is all reverb,
/// so swapped or mixed-up sides show.
inline Stereo leftBurst(std::size_t frames, std::size_t burst, std::uint64_t seed = 1, float level = 0.5f)
{
    Stereo s(frames);
    Random r(seed);
    for (std::size_t i = 0; i < burst && i < frames; ++i)
        s.left[i] = level * static_cast<float>(2.0 * r.next() - 1.0);
    return s;
}

/// Independent noise in both channels.
inline Stereo stereoNoise(std::size_t frames, std::uint64_t seed = 2, float level = 0.5f)
{
    Stereo s(frames);
    Random r(seed);
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = level * static_cast<float>(2.0 * r.next() - 1.0);
        s.right[i] = level * static_cast<float>(2.0 * r.next() - 1.0);
    }
    return s;
}

inline bool isNormalOrZero(float x) noexcept
{
    return x == 0.0f || std::isnormal(x);
}

inline bool sameBits(float a, float b) noexcept
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The first frame where the two differ in bits, or -1.
inline long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i]))
            return static_cast<long>(i);
    return -1;
}

inline double peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double p = 0.0;
    for (std::size_t i = from; i < v.size() && i < to; ++i)
        p = std::fmax(p, std::fabs(static_cast<double>(v[i])));
    return p;
}

/// A host and an initialised instance on it; the host outlives the instance.
struct Made {
    std::unique_ptr<TestHost> host;
    std::unique_ptr<PluginInstance> plugin;
    PluginInstance* operator->() const noexcept { return plugin.get(); }
};

inline Made makeInstance(const ClapModule& module, HostOptions options = {}, bool init = true)
{
    Made m;
    m.host = std::make_unique<TestHost>(options);
    m.plugin = std::make_unique<PluginInstance>(module, *m.host);
    if (init && m.plugin->created())
        m.plugin->init();
    return m;
}

} // namespace claptest
