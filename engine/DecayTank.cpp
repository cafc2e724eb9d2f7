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

DecayTank::DecayTank(bool isA) : channelA(isA)
{
    buffer.ensureCapacity(msToSamples(longestLoopMs, constructionRate));
    setRate(44100.0f);
}

void DecayTank::setRate(float newRate)
{
    if (newRate == currentRate)
        return;
    // Grows first: a failed allocation leaves the tank at its old rate.
    const float margined = static_cast<float>(static_cast<double>(newRate) * rateMargin);
    buffer.ensureCapacity(msToSamples(longestLoopMs, margined));
    currentRate = newRate;
    write.attach(buffer);
    computeTaps();
}

void DecayTank::setDecayTime(float T)
{
    if (T == decay)
        return;
    decay = T;
    computeTaps();
}

void DecayTank::setQuality(float q)
{
    if (q == quality)
        return;
    quality = q;
    computeTaps();
}

void DecayTank::computeTaps() noexcept
{
    const double spacing = channelA ? spacingA : spacingB;
    const std::array<float, maxTankTaps>& jitter = channelA ? jitterA : jitterB;

    // A quality outside 0..1 (or not a number) would ask for taps the array does not have.
    const double wanted = std::ceil(tapsPerQuality * quality + minTankTaps);
    const int32_t n = wanted >= minTankTaps ? (wanted <= maxTankTaps ? static_cast<int32_t>(wanted) : maxTankTaps)
                                            : minTankTaps;

    // Each tap in use reads at its distance after `write`.
    for (int32_t i = 0; i < n; ++i) {
        const double t = spacing * (i + 0.5 + jitter[i]);
        distances[i] = clampDelay(msToSamples(t, currentRate));
        gains[i] = static_cast<float>(decayGain(t, decay));
    }
    count = n;
    const double loopMs = spacing * (n + 1);
    loop = clampDelay(msToSamples(loopMs, currentRate));
    loopGain = static_cast<float>(decayGain(loopMs, decay));
    end.placeAfter(write, loop);

    // Every cursor keeps the distance from `write` at which it was placed.
    int32_t farthest = loop;
    for (int32_t i = 0; i < count; ++i)
        farthest = std::max(farthest, distances[i]);
    longestRun = std::max(1, std::min(loop, buffer.size - farthest));
}

}  // namespace tessivane
