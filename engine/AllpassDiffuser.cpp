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
    if (newRate == currentRate)
        return;
    // Grows first: a failed allocation leaves the diffuser at its old rate.
    const float margined = static_cast<float>(static_cast<double>(newRate) * rateMargin);
    buffer.ensureCapacity(msToSamples(totalDelayMs, margined));
    currentRate = newRate;
    write.attach(buffer);
    placeTaps();
    computeGains();
}

void AllpassDiffuser::setTimeConstant(float T)
{
    if (T == constant)
        return;
    constant = T;
    computeGains();
}

void AllpassDiffuser::placeTaps() noexcept
{
    // Each stage's delay is rounded up on its own; the taps sit at their cumulative sums.
    int32_t offset = 0;
    for (int32_t k = 0; k < diffuserStages; ++k) {
        offset += msToSamples(stageDelaysMs[k], currentRate);
        distances[k] = clampDelay(offset);
        stageTaps[k].placeAfter(write, distances[k]);
    }
    // The shortest stage, and the room the ring leaves after the last one.
    int32_t run = buffer.size;
    int32_t before = 0;
    for (int32_t k = 0; k < diffuserStages; ++k) {
        run = std::min(run, distances[k] - before);
        before = distances[k];
    }
    longestRun = std::max(1, std::min(run, buffer.size - before));
}

void AllpassDiffuser::computeGains() noexcept
{
    std::array<double, diffuserStages> g {};
    for (int32_t k = 0; k < diffuserStages; ++k)
        g[k] = std::min(decayGain(stageDelaysMs[k], constant), maxStageGain);
    for (int32_t k = 0; k < 3; ++k)
        if (constant < stageOffBelowMs[k])
            g[3 + k] = 0.0;
    for (int32_t k = 0; k < diffuserStages; ++k)
        gains[k] = static_cast<float>(g[k]);
}

}  // namespace tessivane
