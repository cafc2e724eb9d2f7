#include "core/ReverbCore.h"

#include "core/ParameterModel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

namespace tessivane {

namespace {

// Tail: predelay plus this many decay times.
constexpr double kTailDecayTimes = 1.4;
constexpr double kSecondsPerMs = static_cast<double>(0.001f);

// Subnormal samples become zero: hosts flag them and they cost time in every plug-in after us.
// The engine's own state never holds them; they come from a subnormal input on the dry path or
// from a host's own values in the accumulating form. Bit tests, so the loop vectorises.
void flushSubnormals(float* samples, std::int32_t frames) noexcept
{
    for (std::int32_t i = 0; i < frames; ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(samples[i]);
        const bool subnormal = (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
        samples[i] = subnormal ? 0.0f : samples[i];
    }
}

} // namespace

ReverbCore::ReverbCore(float sampleRate) : values(0, kFactoryPrograms[0].values), rate(sampleRate)
{
    settings.applyAll(values, sampleRate);
    settings.reset();
}

ReverbCore::~ReverbCore() = default;

void ReverbCore::setValue(int index, float normalised) noexcept
{
    if (isParameterIndex(index))
        values.set(index, normalised);
}

float ReverbCore::value(int index) const noexcept
{
    return isParameterIndex(index) ? values.get(index) : 0.0f;
}

bool ReverbCore::programName(int program, char* text, std::size_t size) const noexcept
{
    return bank.name(program, text, size);
}

void ReverbCore::restore(const CoreState& state) noexcept
{
    selectProgram(state.program);
    for (int i = 0; i < kNumParameters; ++i)
        setValue(i, static_cast<float>(state.values[static_cast<std::size_t>(i)]));
}

void ReverbCore::setSampleRate(float newRate)
{
    settings.setSampleRate(newRate);
    rate.store(newRate, std::memory_order_relaxed);
}

void ReverbCore::suspend() noexcept
{
    settings.reset();
}

void ReverbCore::resume() noexcept
{
    settings.reset();
    settings.applyAll(values, rate.load(std::memory_order_relaxed));
}

void ReverbCore::process(const float* inL, const float* inR, float* outL, float* outR, std::int32_t frames,
                         bool accumulate) noexcept
{
    settings.process(values, inL, inR, outL, outR, frames, accumulate);
    flushSubnormals(outL, frames);
    flushSubnormals(outR, frames);
}

std::int32_t ReverbCore::tailFrames() const noexcept
{
    double decayMs = curveValue(kDecayTime, value(kDecayTime));
    const double factor = std::max(curveValue(kDecayLow, value(kDecayLow)), curveValue(kDecayHigh, value(kDecayHigh)));
    if (factor > 1.0)
        decayMs *= factor;
    const double predelayMs = curveValue(kPredelay, value(kPredelay));
    const double tail = std::ceil((predelayMs + kTailDecayTimes * decayMs) *
                                  (static_cast<double>(rate.load(std::memory_order_relaxed)) * kSecondsPerMs));
    // Values outside 0..1 can make any number: answer within a 32-bit count.
    if (!(tail > 0.0))
        return 0;
    if (tail >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(tail);
}

} // namespace tessivane
