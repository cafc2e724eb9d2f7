#include "engine/ReverbEngine.h"

#include "engine/SampleGuard.h"
#include "engine/TimeConversion.h"

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

// Rate the predelay buffer is first sized for, and the headroom of a rate's buffer.
constexpr float predelaySizingRate = 48100.0f;
constexpr double rateMargin = 1.05;
// Shortest decay time of the low and the high band, ms.
constexpr float minBandDecayMs = 50.0f;
// A third, as the single-precision constant the diffusion time is tuned with.
constexpr float oneThird = 0.333333343f;
// Density 1 gives this diffusion time constant, ms.
constexpr float densityFullMs = 540.0f;
constexpr float shelfSlope = 0.4f;
constexpr double msPerSecondD = 1000.0;
// Host rates above this are not set up: buffer lengths must stay countable and allocatable.
constexpr float maxHostRate = 1.0e6f;

float finiteOr(float wanted, float kept) noexcept
{
    return std::isfinite(wanted) ? wanted : kept;
}

// The settings as the engine takes them: each value it cannot use replaced by the one in use.
EngineSettings usable(const EngineSettings& w, const EngineSettings& kept) noexcept
{
    EngineSettings s;
    s.hostRate = w.hostRate > 0.0f && w.hostRate <= maxHostRate ? w.hostRate : kept.hostRate;
    s.wetGain = finiteOr(w.wetGain, kept.wetGain);
    s.dryGain = finiteOr(w.dryGain, kept.dryGain);
    s.decayTime = finiteOr(w.decayTime, kept.decayTime);
    s.decayLow = finiteOr(w.decayLow, kept.decayLow);
    s.decayHigh = finiteOr(w.decayHigh, kept.decayHigh);
    s.predelay = std::isnan(w.predelay) ? kept.predelay : std::clamp(w.predelay, 0.0f, ReverbEngine::maxPredelayMs);
    s.quality = finiteOr(w.quality, kept.quality);
    s.density = finiteOr(w.density, kept.density);
    s.lowCrossover = finiteOr(w.lowCrossover, kept.lowCrossover);
    s.highCrossover = finiteOr(w.highCrossover, kept.highCrossover);
    s.lowFreq = finiteOr(w.lowFreq, kept.lowFreq);
    s.lowGain = finiteOr(w.lowGain, kept.lowGain);
    s.highFreq = finiteOr(w.highFreq, kept.highFreq);
    s.highGain = finiteOr(w.highGain, kept.highGain);
    s.bands = static_cast<uint32_t>(w.bands) < static_cast<uint32_t>(bandLayoutCount) ? w.bands : kept.bands;
    return s;
}

}  // namespace

ReverbEngine::ReverbEngine()
{
    setSimdLevel(startingSimdLevel());
    sizePredelay(predelaySizingRate);
    apply(current, true);
    reset();
}

void ReverbEngine::configure(const EngineSettings& settings)
{
    takeBackView();
    apply(usable(settings, current), false);
}

void ReverbEngine::apply(const EngineSettings& s, bool everything)
{
    const EngineSettings& was = current;
    const bool newRate = everything || s.hostRate != was.hostRate;
    // The only step that allocates, and so the only one that can fail: first, so that a failure
    // leaves everything as it was.
    if (newRate)
        setHostRate(s.hostRate);

    if (everything || s.decayTime != was.decayTime || s.decayLow != was.decayLow || s.decayHigh != was.decayHigh
        || s.density != was.density)
        applyDecayTimes(s);
    if (everything || s.quality != was.quality) {
        low.setQuality(s.quality);
        mid.setQuality(s.quality);
        high.setQuality(s.quality);
    }
    if (everything || s.lowCrossover != was.lowCrossover)
        splitter.setLowCrossover(s.lowCrossover);
    if (everything || s.highCrossover != was.highCrossover)
        splitter.setHighCrossover(s.highCrossover);
    splitter.setSplits(splitsLow(s.bands), splitsHigh(s.bands));
    if (newRate || s.lowFreq != was.lowFreq || s.lowGain != was.lowGain)
        lowShelf.designShelf(lowShelfType, s.lowGain, shelfSlope, s.lowFreq, rate);
    if (newRate || s.highFreq != was.highFreq || s.highGain != was.highGain)
        highShelf.designShelf(highShelfType, s.highGain, shelfSlope, s.highFreq, rate);

    current = s;
    // Depends on the predelay, the splitter's latency (the bands, the rate) and the rate.
    placePredelay();
}

void ReverbEngine::setHostRate(float hostRate)
{
    const float old = current.hostRate;
    try {
        adoptRate(hostRate);
    } catch (...) {
        // Every part grows its storage before it changes, and storage only grows: going back
        // to the old rate allocates nothing and leaves the whole engine at it.
        adoptRate(old);
        throw;
    }
}

void ReverbEngine::adoptRate(float hostRate)
{
    halfRate = hostRate > halfRateAbove;
    rate = halfRate ? hostRate * 0.5f : hostRate;
    low.setRate(rate);
    mid.setRate(rate);
    high.setRate(rate);
    sizePredelay(rate);
    splitter.setRate(rate);
}

void ReverbEngine::sizePredelay(float forRate)
{
    const float margined = static_cast<float>(static_cast<double>(forRate) * rateMargin);
    predelayBuffer.ensureCapacity(msToSamples(maxPredelayMs, margined));
    predelayWrite.attach(predelayBuffer);
    // The storage may be new: the read cursor must not stay on the old one.
    placePredelay();
}

void ReverbEngine::placePredelay() noexcept
{
    // The splitter delays the wet signal too; its latency comes off the predelay.
    const int32_t latency = splitter.latency();
    const double effective = std::max(0.0, current.predelay - latency * (msPerSecondD / rate));
    predelaySamples = msToSamples(effective, rate);
    predelayRead.placeAfter(predelayWrite, std::clamp(predelaySamples, 0, predelayBuffer.size - 1));
}

void ReverbEngine::applyDecayTimes(const EngineSettings& s)
{
    const float densityMs = s.density * densityFullMs;
    const float tl = std::max(s.decayTime * s.decayLow, minBandDecayMs);
    const float th = std::max(s.decayTime * s.decayHigh, minBandDecayMs);
    // A negative mid decay time would make the tanks grow instead of decay.
    const float tm = std::max(s.decayTime, 0.0f);
    low.setDecay(std::min(densityMs, tl * oneThird), tl);
    mid.setDecay(std::min(densityMs, tm * oneThird), tm);
    high.setDecay(std::min(densityMs, th * oneThird), th);
}

void ReverbEngine::reset() noexcept
{
    takeBackView();
    // Storage that nothing has written to since it was new or cleared is zero already: the
    // construction, the effect and the host's resume each reset before the first block.
    low.clear();
    mid.clear();
    high.clear();
    predelayBuffer.clearIfWritten();
    lowShelf.reset();
    highShelf.reset();
    splitter.clear();
    heldWetLeft = 0.0f;
    heldWetRight = 0.0f;
    stashedSum = 0.0f;
    oddPhase = false;
}

bool ReverbEngine::setSimdLevel(SimdLevel level) noexcept
{
    if (!simdLevelSupported(level))
        return false;
    kernels = fastKernels(level);
    simd = level;
    return true;
}

void ReverbEngine::processDry(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                              float dryGain, bool accumulate) noexcept
{
    const double dry = std::isfinite(dryGain) ? dryGain : 0.0;
    for (int32_t i = 0; i < frames; ++i) {
        // Both inputs before either output: an output may be the other side's input.
        const double l = dry * usableSample(inL[i]);
        const double r = dry * usableSample(inR[i]);
        outL[i] = saturatedSample(accumulate ? outL[i] + l : l);
        outR[i] = saturatedSample(accumulate ? outR[i] + r : r);
    }
}

}  // namespace tessivane
