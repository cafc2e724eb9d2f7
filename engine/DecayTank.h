#pragma once

#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/Denormal.h"
#include "engine/GainTap.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tessivane {

/// A recirculating delay line with up to 44 output taps on one exponential envelope. setRate
/// may allocate and must not overlap processing; setDecayTime and setQuality may. process and
/// syncTaps never allocate.
class DecayTank {
public:
    static constexpr int32_t maxTaps = 44;
    static constexpr int32_t minTaps = 13;
    /// Tap spacings of tank A (left) and tank B (right), ms, as single-precision values.
    static constexpr float spacingA = 22.4f;
    static constexpr float spacingB = 22.5f;
    /// The longest recirculation, 22.5 ms x 45: the buffer's length.
    static constexpr double longestLoopMs = 1012.5;

    /// Jitter of each tap within its spacing, [0, 1).
    static constexpr std::array<float, maxTaps> jitterA {
        0.43546f, 0.6234f, 0.7818f, 0.24829f, 0.957f, 0.124678f, 0.1256f, 0.35876f, 0.1247f,
        0.1237f, 0.1258f, 0.89745f, 0.893456f, 0.5491f, 0.423987f, 0.9254f, 0.541249f, 0.3764f,
        0.76978f, 0.8236f, 0.8565f, 0.126965f, 0.837f, 0.128f, 0.6276f, 0.95671f, 0.37f, 0.8562f,
        0.56285f, 0.8975f, 0.3512f, 0.231841f, 0.48926f, 0.34764f, 0.932475f, 0.128765f,
        0.12486f, 0.58365f, 0.35f, 0.616f, 0.346f, 0.9183f, 0.91356f, 0.63267f};
    static constexpr std::array<float, maxTaps> jitterB {
        0.5568f, 0.7812f, 0.22762f, 0.3581f, 0.278f, 0.1238f, 0.45757f, 0.62341f, 0.789f,
        0.005f, 0.9845f, 0.88756f, 0.50589f, 0.0868f, 0.9758f, 0.9675f, 0.1089f, 0.4745f,
        0.101634f, 0.762f, 0.3502f, 0.468f, 0.4844f, 0.43756f, 0.0623f, 0.7762f, 0.836f, 0.401f,
        0.92138f, 0.97651f, 0.29478905f, 0.0128f, 0.78f, 0.923f, 0.56391f, 0.2786f, 0.646f,
        0.4641f, 0.808f, 0.78123f, 0.987f, 0.12356f, 0.1938f, 0.4891f};

    DecayTank();

    /// [parameter thread; not while processing]
    void setRate(float rate);
    /// 60 dB decay time, ms. [parameter thread]
    void setDecayTime(float T);
    /// 0..1: 13 to 44 taps. [parameter thread]
    void setQuality(float q);

    /// Adopts the published gains, and re-places the taps (and the recirculation) whose
    /// published delays changed, and those that came into use, since the last call; nothing
    /// when nothing was published since. [audio thread, at a block boundary]
    void syncTaps() noexcept
    {
        const uint32_t version = published.load(std::memory_order_acquire);
        if (version == adoptedVersion)
            return;
        adoptedVersion = version;
        alignTaps();
        const int32_t n = clampCount(tapCount.load(std::memory_order_relaxed));
        for (int32_t i = 0; i < n; ++i) {
            activeGains[i] = taps[i].gain.load(std::memory_order_relaxed);
            const int32_t d = clampDelay(tapDelays[i].load(std::memory_order_relaxed));
            // Taps out of use were not stepped, so one that comes back is placed anew.
            if (i >= activeCount || d != tapDistances[i]) {
                taps[i].cursor.placeAfter(write, d);
                tapDistances[i] = d;
            }
        }
        activeCount = n;
        activeEndGain = endGain.load(std::memory_order_relaxed);
        const int32_t e = endDelay.load(std::memory_order_relaxed);
        if (e != placedEnd) {
            end.placeAfter(write, clampDelay(e));
            placedEnd = e;
        }
        measureRun();
    }

    /// One sample: recirculate, then sum the taps in use. [audio thread]
    float process(float x) noexcept
    {
        alignTaps();
        const double e = end.read();
        const float f = guardDenormal(x + static_cast<double>(activeEndGain) * e);
        write.write(f);
        // Read and step each tap in one pass; every tap of this tank shares the buffer.
        float* const first = buffer.data;
        float* const lastFloat = buffer.last;
        double y = f;
        for (int32_t i = 0; i < activeCount; ++i) {
            float*& p = taps[i].cursor.position;
            y += static_cast<double>(activeGains[i]) * *p;
            p = p == first ? lastFloat : p - 1;
        }
        end.step();
        write.step();
        return static_cast<float>(y);
    }

    // What syncTaps adopted last. [audio thread]
    int32_t tapsInUse() const noexcept { return activeCount; }
    const float* adoptedGains() const noexcept { return activeGains.data(); }
    /// Distance from `write` at which each tap in use was placed. [audio thread]
    const int32_t* adoptedDistances() const noexcept { return tapDistances.data(); }
    float adoptedEndGain() const noexcept { return activeEndGain; }
    /// Longest run of samples a block kernel may take in one go: within it the recirculation
    /// reads only what was stored before the run, and no store overwrites what a later read of
    /// the run needs.
    int32_t longestRun() const noexcept { return runLimit; }

    /// Every cursor steps once per sample, so a tap keeps the distance from `write` at which it
    /// was placed. The block kernels therefore move only `write` and `end` and leave the taps
    /// behind; alignTaps brings their cursors to where process would have left them. process
    /// and syncTaps do so first. [audio thread]
    void leaveTapsBehind() noexcept { tapsBehind = true; }
    void alignTaps() noexcept
    {
        if (!tapsBehind)
            return;
        for (int32_t i = 0; i < activeCount; ++i)
            taps[i].cursor.placeAfter(write, tapDistances[i]);
        tapsBehind = false;
    }

    /// Erases the history. [not while processing]
    void clear() noexcept { buffer.clear(); }

    DelayBuffer buffer;
    std::array<GainTap, maxTaps> taps;
    DelayCursor write;
    DelayCursor end;
    // The set-up writes these while the kernel may run. Relaxed suffices: each count, gain and
    // delay is self-contained; syncTaps clamps the count and every delay into range and compares
    // each delay with the one it placed, so a value that arrives late is adopted at the next block.
    std::atomic<int32_t> tapCount {26};
    float rate = 0.0f;
    float decayTime = 100.0f;
    std::atomic<float> endGain {0.0f};
    float quality = 0.4f;
    bool channelA = true;
    /// Distance of tap i, and of the recirculation, from `write`, samples.
    std::array<std::atomic<int32_t>, maxTaps> tapDelays {};
    std::atomic<int32_t> endDelay {0};
    // Counts the sets computeTaps published; released after the set, so that syncTaps, which
    // acquires it, sees values at least as new as the count.
    std::atomic<uint32_t> published {0};

private:
    void computeTaps();
    void placeAll() noexcept;
    void measureRun() noexcept;
    static int32_t clampCount(int32_t n) noexcept
    {
        return n < minTaps ? minTaps : (n > maxTaps ? maxTaps : n);
    }
    int32_t clampDelay(int32_t d) const noexcept
    {
        return d < 0 ? 0 : (d > buffer.size - 1 ? buffer.size - 1 : d);
    }

    // Audio thread: what syncTaps adopted last.
    std::array<float, maxTaps> activeGains {};
    std::array<int32_t, maxTaps> tapDistances {};
    int32_t placedEnd = 0;
    int32_t activeCount = 0;
    float activeEndGain = 0.0f;
    uint32_t adoptedVersion = ~0u;
    int32_t runLimit = 1;
    bool tapsBehind = false;
};

}  // namespace tessivane
