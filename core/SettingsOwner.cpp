#include "core/SettingsOwner.h"

#include "core/ParameterModel.h"
#include "engine/ReverbEngine.h"

#include <array>

namespace tessivane {

namespace {

// The order in which the engine receives the parameters (Output and Mix go first, as gains).
constexpr std::array<int, 14> kEngineOrder{
    kDecayTime, kDecayLow, kDecayHigh, kPredelay, kQuality, kDensity, kLowXOver, kHighXOver,
    kLowFreq, kLowGain, kHighFreq, kHighGain, kLowBand, kHighBand,
};

constexpr std::uint32_t bit(int index) noexcept
{
    return std::uint32_t{1} << index;
}

using Kernel = void (ReverbEngine::*)(const float*, const float*, float*, float*, int32_t) noexcept;

// The kernel of each form, indexed [lowBandOn][highBandOn].
constexpr Kernel kAddingKernels[2][2] = {
    {&ReverbEngine::processOneBand, &ReverbEngine::processHighSplit},
    {&ReverbEngine::processLowSplit, &ReverbEngine::processThreeBands},
};
constexpr Kernel kReplacingKernels[2][2] = {
    {&ReverbEngine::processOneBandReplacing, &ReverbEngine::processHighSplitReplacing},
    {&ReverbEngine::processLowSplitReplacing, &ReverbEngine::processThreeBandsReplacing},
};

} // namespace

SettingsOwner::SettingsOwner() : engine(std::make_unique<ReverbEngine>()) {}

SettingsOwner::~SettingsOwner() = default;

void SettingsOwner::applyParameter(const ParameterValues& values, int index) noexcept
{
    const float v = values.get(index);
    const float mapped = static_cast<float>(curveValue(index, v));
    switch (index) {
    case kOutput:
    case kMix: applyGains(values); break;
    case kQuality: engine->setQuality(mapped); break;
    case kDensity: engine->setDensity(mapped); break;
    case kPredelay: engine->setPredelay(mapped); break;
    case kDecayTime: engine->setDecayTime(mapped); break;
    case kDecayLow: engine->setDecayLow(mapped); break;
    case kDecayHigh: engine->setDecayHigh(mapped); break;
    case kLowXOver: engine->setLowCrossover(mapped); break;
    case kHighXOver: engine->setHighCrossover(mapped); break;
    case kLowBand: {
        const bool on = isSwitchOn(v);
        lowBandOn.store(on, std::memory_order_relaxed);
        engine->setLowBand(on);
        break;
    }
    case kHighBand: {
        const bool on = isSwitchOn(v);
        highBandOn.store(on, std::memory_order_relaxed);
        engine->setHighBand(on);
        break;
    }
    case kLowFreq: engine->setLowFreq(mapped); break;
    case kLowGain: engine->setLowGain(mapped); break;
    case kHighFreq: engine->setHighFreq(mapped); break;
    case kHighGain: engine->setHighGain(mapped); break;
    default: break;
    }
}

void SettingsOwner::applyGains(const ParameterValues& values) noexcept
{
    const OutputGains gains = outputGains(values.get(kOutput), values.get(kMix));
    engine->setWetGain(gains.wet);
    engine->setDryGain(gains.dry);
}

void SettingsOwner::applyAll(ParameterValues& values, float rate)
{
    // Everything goes now, so nothing marked before is left for the next block.
    values.takeChanged();
    applyGains(values);
    engine->setSampleRate(rate);
    for (const int index : kEngineOrder)
        applyParameter(values, index);
}

void SettingsOwner::setSampleRate(float rate)
{
    engine->setSampleRate(rate);
}

void SettingsOwner::reset() noexcept
{
    engine->reset();
}

void SettingsOwner::process(ParameterValues& values, const float* inL, const float* inR, float* outL, float* outR,
                            std::int32_t frames, bool accumulate) noexcept
{
    // The one place where changes reach the engine while audio runs: before the block's first
    // sample, on the thread that runs the kernel.
    if (const std::uint32_t bits = values.takeChanged(); bits != 0) {
        if (bits & (bit(kOutput) | bit(kMix)))
            applyGains(values);
        for (const int index : kEngineOrder)
            if (bits & bit(index))
                applyParameter(values, index);
    }
    // The band flags are read once per block, so a switch takes effect at the next block.
    const bool low = lowBandOn.load(std::memory_order_relaxed);
    const bool high = highBandOn.load(std::memory_order_relaxed);
    const Kernel kernel = accumulate ? kAddingKernels[low][high] : kReplacingKernels[low][high];
    (engine.get()->*kernel)(inL, inR, outL, outR, frames);
}

const char* SettingsOwner::kernelName() const noexcept
{
    return simdLevelName(engine->simdLevel());
}

} // namespace tessivane

namespace tessivane {

bool SettingsOwner::setKernelLevel(SimdLevel level) noexcept
{
    return engine->setSimdLevel(level);
}

} // namespace tessivane
