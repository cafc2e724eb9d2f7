#include "core/SettingsOwner.h"

#include "core/ParameterModel.h"
#include "engine/ReverbEngine.h"

#include <array>

namespace tessivane {

namespace {

constexpr std::uint32_t bit(int index) noexcept
{
    return std::uint32_t{1} << index;
}

// The settings each parameter's curve gives, in engineering units; Output and Mix make the
// two gains and the band switches the layout together.
struct CurveSetting {
    int index;
    float EngineSettings::*field;
};
constexpr std::array<CurveSetting, 12> kCurveSettings{{
    {kQuality, &EngineSettings::quality},
    {kDensity, &EngineSettings::density},
    {kPredelay, &EngineSettings::predelay},
    {kDecayTime, &EngineSettings::decayTime},
    {kDecayLow, &EngineSettings::decayLow},
    {kDecayHigh, &EngineSettings::decayHigh},
    {kLowXOver, &EngineSettings::lowCrossover},
    {kHighXOver, &EngineSettings::highCrossover},
    {kLowFreq, &EngineSettings::lowFreq},
    {kLowGain, &EngineSettings::lowGain},
    {kHighFreq, &EngineSettings::highFreq},
    {kHighGain, &EngineSettings::highGain},
}};

// The engine's settings that depend on the parameters in `bits`, from their values.
void update(EngineSettings& s, const ParameterValues& values, std::uint32_t bits) noexcept
{
    if (bits & (bit(kOutput) | bit(kMix))) {
        const OutputGains gains = outputGains(values.get(kOutput), values.get(kMix));
        s.wetGain = gains.wet;
        s.dryGain = gains.dry;
    }
    for (const CurveSetting& c : kCurveSettings)
        if (bits & bit(c.index))
            s.*c.field = static_cast<float>(curveValue(c.index, values.get(c.index)));
    if (bits & (bit(kLowBand) | bit(kHighBand)))
        s.bands = bandLayout(isSwitchOn(values.get(kLowBand)), isSwitchOn(values.get(kHighBand)));
}

constexpr std::uint32_t kEveryParameter = (std::uint32_t{1} << kNumParameters) - 1;

} // namespace

SettingsOwner::SettingsOwner()
    : engine(std::make_unique<ReverbEngine>()), settings(engine->settings()), level(engine->simdLevel())
{
}

SettingsOwner::~SettingsOwner() = default;

void SettingsOwner::applyAll(ParameterValues& values, float rate)
{
    const SetUpGuard::Scope setUp(guard);
    // Everything goes now, so nothing marked before is left for the next block.
    values.takeChanged();
    EngineSettings next = settings;
    next.hostRate = rate;
    update(next, values, kEveryParameter);
    try {
        engine->configure(next);
    } catch (...) {
        // The engine kept everything; the values still reach it, at the rate it has.
        next.hostRate = settings.hostRate;
        engine->configure(next);
        settings = engine->settings();
        throw;
    }
    settings = engine->settings();
}

void SettingsOwner::setSampleRate(float rate)
{
    const SetUpGuard::Scope setUp(guard);
    EngineSettings next = settings;
    next.hostRate = rate;
    engine->configure(next);
    settings = engine->settings();
}

void SettingsOwner::reset() noexcept
{
    const SetUpGuard::Scope setUp(guard);
    engine->reset();
}

void SettingsOwner::process(ParameterValues& values, const float* inL, const float* inR, float* outL, float* outR,
                            std::int32_t frames, bool accumulate) noexcept
{
    if (!guard.enterBlock()) {
        // The engine is being set up: the dry path alone, from the values themselves.
        const float dry = outputGains(values.get(kOutput), values.get(kMix)).dry;
        ReverbEngine::processDry(inL, inR, outL, outR, frames, dry, accumulate);
        return;
    }
    // The one place where changes reach the engine while audio runs: before the block's first
    // sample, on the thread that runs it. At an unchanged rate configure allocates nothing and
    // cannot throw.
    if (const std::uint32_t bits = values.takeChanged(); bits != 0) {
        update(settings, values, bits);
        engine->configure(settings);
    }
    engine->process(inL, inR, outL, outR, frames, accumulate);
    guard.leaveBlock();
}

bool SettingsOwner::setKernelLevel(SimdLevel newLevel) noexcept
{
    const SetUpGuard::Scope setUp(guard);
    if (!engine->setSimdLevel(newLevel))
        return false;
    level.store(newLevel, std::memory_order_relaxed);
    return true;
}

} // namespace tessivane
