#include "engine/AllpassDiffuser.h"

#include "engine/TimeConversion.h"

#include <algorithm>

namespace tessivane {

namespace {

// Rate used to size the buffer at construction, and the headroom of a rate's buffer.
constexpr float constructionRate = 48100.0f;
constexpr double rateMargin = 1.05;
// Stage gains stay below this; stages 4, 5 and 6 are switched off below these time constants.
constexpr double maxStageGain = 0.8;
constexpr std::array<float, 3> stageOffBelowMs {60.0f, 125.0f, 250.0f};

}  // namespace

AllpassDiffuser::AllpassDiffuser()
{
    buffer.ensureCapacity(msToSamples(totalDelayMs, constructionRate));
    setRate(44100.0f);
}

void AllpassDiffuser::setRate(float newRate)
{
    if (newRate == rate)
        return;
    // Grows first: a failed allocation leaves the diffuser at its old rate.
    const float margined = static_cast<float>(static_cast<double>(newRate) * rateMargin);
    buffer.ensureCapacity(msToSamples(totalDelayMs, margined));
    rate = newRate;
    write.attach(buffer);
    placeTaps();
    // Not overlapping processing: place the cursors at once.
    for (int32_t k = 0; k < stageCount; ++k) {
        const int32_t d = tapDelays[k].load(std::memory_order_relaxed);
        stageTaps[k].placeAfter(write, clampDelay(d));
        placedDelays[k] = d;
        activeGains[k] = gains[k].load(std::memory_order_relaxed);
    }
    adoptedVersion = published.load(std::memory_order_relaxed);
    measureRun();
}

void AllpassDiffuser::setTimeConstant(float T)
{
    if (T == timeConstant)
        return;
    timeConstant = T;
    placeTaps();
}

void AllpassDiffuser::placeTaps()
{
    // Each stage's delay is rounded up on its own; the taps sit at their cumulative sums.
    int32_t offset = 0;
    for (int32_t k = 0; k < stageCount; ++k) {
        offset += msToSamples(stageDelaysMs[k], rate);
        tapDelays[k].store(clampDelay(offset), std::memory_order_relaxed);
    }

    std::array<double, stageCount> g {};
    for (int32_t k = 0; k < stageCount; ++k)
        g[k] = std::min(decayGain(stageDelaysMs[k], timeConstant), maxStageGain);
    for (int32_t k = 0; k < 3; ++k)
        if (timeConstant < stageOffBelowMs[k])
            g[3 + k] = 0.0;
    for (int32_t k = 0; k < stageCount; ++k)
        gains[k].store(static_cast<float>(g[k]), std::memory_order_relaxed);
    published.fetch_add(1, std::memory_order_release);
}

void AllpassDiffuser::measureRun() noexcept
{
    // The shortest stage, and the room the ring leaves after the last one.
    int32_t run = buffer.size;
    int32_t before = 0;
    for (int32_t k = 0; k < stageCount; ++k) {
        const int32_t at = clampDelay(placedDelays[k]);
        run = std::min(run, at - before);
        before = at;
    }
    runLimit = std::max(1, std::min(run, buffer.size - before));
}

}  // namespace tessivane
