#include "engine/DecayTank.h"

#include "engine/TimeConversion.h"

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

constexpr float constructionRate = 48100.0f;
constexpr double rateMargin = 1.05;
// Taps per unit of quality above the minimum.
constexpr double tapsPerQuality = 31.0;

}  // namespace

DecayTank::DecayTank()
{
    buffer.ensureCapacity(msToSamples(longestLoopMs, constructionRate));
    setRate(44100.0f);
}

void DecayTank::setRate(float newRate)
{
    if (newRate == rate)
        return;
    // Grows first: a failed allocation leaves the tank at its old rate.
    const float margined = static_cast<float>(static_cast<double>(newRate) * rateMargin);
    buffer.ensureCapacity(msToSamples(longestLoopMs, margined));
    rate = newRate;
    write.attach(buffer);
    computeTaps();
    placeAll();
}

void DecayTank::setDecayTime(float T)
{
    if (T == decayTime)
        return;
    decayTime = T;
    computeTaps();
}

void DecayTank::setQuality(float q)
{
    if (q == quality)
        return;
    quality = q;
    computeTaps();
}

void DecayTank::computeTaps()
{
    const double spacing = channelA ? spacingA : spacingB;
    const std::array<float, maxTaps>& jitter = channelA ? jitterA : jitterB;

    // A quality outside 0..1 (or not a number) would ask for taps the array does not have.
    const double wanted = std::ceil(tapsPerQuality * quality + minTaps);
    const int32_t n = wanted >= minTaps ? (wanted <= maxTaps ? static_cast<int32_t>(wanted) : maxTaps) : minTaps;

    for (int32_t i = 0; i < n; ++i) {
        const double t = spacing * (i + 0.5 + jitter[i]);
        tapDelays[i].store(clampDelay(msToSamples(t, rate)), std::memory_order_relaxed);
        taps[i].gain.store(static_cast<float>(decayGain(t, decayTime)), std::memory_order_relaxed);
    }
    const double loop = spacing * (n + 1);
    endDelay.store(clampDelay(msToSamples(loop, rate)), std::memory_order_relaxed);
    endGain.store(static_cast<float>(decayGain(loop, decayTime)), std::memory_order_relaxed);
    tapCount.store(n, std::memory_order_relaxed);
    published.fetch_add(1, std::memory_order_release);
}

void DecayTank::placeAll() noexcept
{
    // Not overlapping processing: every cursor goes to its place at once.
    const int32_t n = tapCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < n; ++i) {
        tapDistances[i] = tapDelays[i].load(std::memory_order_relaxed);
        taps[i].cursor.placeAfter(write, tapDistances[i]);
        activeGains[i] = taps[i].gain.load(std::memory_order_relaxed);
    }
    tapsBehind = false;
    activeCount = n;
    activeEndGain = endGain.load(std::memory_order_relaxed);
    placedEnd = endDelay.load(std::memory_order_relaxed);
    end.placeAfter(write, placedEnd);
    adoptedVersion = published.load(std::memory_order_relaxed);
    measureRun();
}

void DecayTank::measureRun() noexcept
{
    // Every cursor keeps the distance from `write` at which it was placed.
    const int32_t loop = clampDelay(placedEnd);
    int32_t farthest = loop;
    for (int32_t i = 0; i < activeCount; ++i)
        farthest = std::max(farthest, tapDistances[i]);
    runLimit = std::max(1, std::min(loop, buffer.size - farthest));
}

}  // namespace tessivane
