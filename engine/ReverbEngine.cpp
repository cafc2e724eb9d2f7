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

constexpr float defaultHostRate = 44100.0f;
constexpr float defaultDryGain = 0.8f;
constexpr float defaultWetGain = 0.2f;
constexpr float defaultDecayTime = 200.0f;
constexpr float defaultDensityMs = 270.0f;
constexpr float defaultPredelayMs = 10.0f;
constexpr float defaultLowFreq = 400.0f;
constexpr float defaultHighFreq = 10000.0f;

}  // namespace

ReverbEngine::ReverbEngine()
{
    hostRate = 0.0f;
    rate = 0.0f;
    setSampleRate(defaultHostRate);

    dryGain.store(defaultDryGain, std::memory_order_relaxed);
    wetGain.store(defaultWetGain, std::memory_order_relaxed);

    // The tanks start as channel A tanks; the next decay time change computes the B taps.
    tankLowA.channelA = true;
    tankMidA.channelA = true;
    tankHighA.channelA = true;
    tankLowB.channelA = false;
    tankMidB.channelA = false;
    tankHighB.channelA = false;

    decayTime = defaultDecayTime;
    decayLow = 1.0f;
    decayHigh = 1.0f;
    densityMs = defaultDensityMs;
    applyDecayTimes();

    sizePredelay(predelaySizingRate);
    setPredelay(defaultPredelayMs);

    lowFreq = defaultLowFreq;
    lowGainDb = 0.0f;
    highFreq = defaultHighFreq;
    highGainDb = 0.0f;
    setLowFreq(lowFreq);
    setHighFreq(highFreq);

    reset();

    splitter.lowOn = false;
    setPredelay(predelayMs);
    splitter.highOn = false;
    setPredelay(predelayMs);
}

void ReverbEngine::setSampleRate(float newHostRate)
{
    if (newHostRate == hostRate)
        return;
    if (!(newHostRate > 0.0f && newHostRate <= maxHostRate))
        return;
    const float old = hostRate;
    try {
        adoptRate(newHostRate);
    } catch (...) {
        // Every part grows its storage before it changes, and storage only grows: going back
        // to the old rate allocates nothing and leaves the whole engine at it.
        if (old > 0.0f)
            adoptRate(old);
        throw;
    }
}

void ReverbEngine::adoptRate(float newHostRate)
{
    hostRate = newHostRate;
    halfRate = newHostRate > halfRateAbove;
    rate = halfRate ? newHostRate * 0.5f : newHostRate;

    diffuserLow.setRate(rate);
    diffuserMid.setRate(rate);
    diffuserHigh.setRate(rate);
    sizePredelay(rate);
    // The splitter still has the previous rate's latency here; the effect re-applies the
    // predelay after a rate change.
    setPredelay(predelayMs);
    placePredelayRead();
    tankLowA.setRate(rate);
    tankLowB.setRate(rate);
    tankMidA.setRate(rate);
    tankMidB.setRate(rate);
    tankHighA.setRate(rate);
    tankHighB.setRate(rate);
    splitter.setRate(rate);
    setLowFreq(lowFreq);
    setHighFreq(highFreq);
}

void ReverbEngine::sizePredelay(float forRate)
{
    const float margined = static_cast<float>(static_cast<double>(forRate) * rateMargin);
    predelayBuffer.ensureCapacity(msToSamples(maxPredelayMs, margined));
    predelayWrite.attach(predelayBuffer);
    // The storage may be new: the read cursor must not stay on the old one.
    placePredelayRead();
}

void ReverbEngine::placePredelayRead() noexcept
{
    const int32_t d = predelaySamples.load(std::memory_order_relaxed);
    predelayRead.placeAfter(predelayWrite, std::clamp(d, 0, predelayBuffer.size - 1));
    placedPredelay = d;
}

void ReverbEngine::reset()
{
    diffuserLow.clear();
    diffuserMid.clear();
    diffuserHigh.clear();
    predelayBuffer.clear();
    tankLowA.clear();
    tankLowB.clear();
    tankMidA.clear();
    tankMidB.clear();
    tankHighA.clear();
    tankHighB.clear();
    lowShelf.reset();
    highShelf.reset();
    splitter.clear();
    heldWetLeft = 0.0f;
    heldWetRight = 0.0f;
    stashedSum = 0.0f;
    oddPhase = false;
}

void ReverbEngine::applyDecayTimes()
{
    const float tl = std::max(decayTime * decayLow, minBandDecayMs);
    const float th = std::max(decayTime * decayHigh, minBandDecayMs);
    // A negative mid decay time would make the tanks grow instead of decay.
    const float tm = std::max(decayTime, 0.0f);

    diffuserLow.setTimeConstant(std::min(densityMs, tl * oneThird));
    diffuserMid.setTimeConstant(std::min(densityMs, tm * oneThird));
    diffuserHigh.setTimeConstant(std::min(densityMs, th * oneThird));
    tankLowA.setDecayTime(tl);
    tankLowB.setDecayTime(tl);
    tankMidA.setDecayTime(tm);
    tankMidB.setDecayTime(tm);
    tankHighA.setDecayTime(th);
    tankHighB.setDecayTime(th);
}

void ReverbEngine::setDecayTime(float ms)
{
    if (!std::isfinite(ms))
        return;
    decayTime = ms;
    applyDecayTimes();
}

void ReverbEngine::setDecayLow(float factor)
{
    if (!std::isfinite(factor))
        return;
    decayLow = factor;
    applyDecayTimes();
}

void ReverbEngine::setDecayHigh(float factor)
{
    if (!std::isfinite(factor))
        return;
    decayHigh = factor;
    applyDecayTimes();
}

void ReverbEngine::setDensity(float density)
{
    if (!std::isfinite(density))
        return;
    densityMs = density * densityFullMs;
    applyDecayTimes();
}

void ReverbEngine::setPredelay(float ms)
{
    if (std::isnan(ms))
        return;
    predelayMs = std::clamp(ms, 0.0f, maxPredelayMs);
    // The splitter delays the wet signal too; take its latency off the predelay.
    const int32_t latency = splitter.latency();
    const double effective = std::max(0.0, predelayMs - latency * (msPerSecondD / rate));
    predelaySamples.store(msToSamples(effective, rate), std::memory_order_relaxed);
}

void ReverbEngine::setQuality(float quality)
{
    if (!std::isfinite(quality))
        return;
    tankLowA.setQuality(quality);
    tankLowB.setQuality(quality);
    tankMidA.setQuality(quality);
    tankMidB.setQuality(quality);
    tankHighA.setQuality(quality);
    tankHighB.setQuality(quality);
}

void ReverbEngine::setLowCrossover(float hz)
{
    if (!std::isfinite(hz))
        return;
    splitter.setLowCrossover(hz);
}

void ReverbEngine::setHighCrossover(float hz)
{
    if (!std::isfinite(hz))
        return;
    splitter.setHighCrossover(hz);
}

void ReverbEngine::setLowBand(bool on)
{
    splitter.lowOn = on;
    setPredelay(predelayMs);
}

void ReverbEngine::setHighBand(bool on)
{
    splitter.highOn = on;
    setPredelay(predelayMs);
}

void ReverbEngine::setLowFreq(float hz)
{
    if (!std::isfinite(hz))
        return;
    lowFreq = hz;
    lowShelf.designShelf(lowShelfType, lowGainDb, shelfSlope, lowFreq, rate);
}

void ReverbEngine::setLowGain(float db)
{
    if (!std::isfinite(db))
        return;
    lowGainDb = db;
    lowShelf.designShelf(lowShelfType, lowGainDb, shelfSlope, lowFreq, rate);
}

void ReverbEngine::setHighFreq(float hz)
{
    if (!std::isfinite(hz))
        return;
    highFreq = hz;
    highShelf.designShelf(highShelfType, highGainDb, shelfSlope, highFreq, rate);
}

void ReverbEngine::setHighGain(float db)
{
    if (!std::isfinite(db))
        return;
    highGainDb = db;
    highShelf.designShelf(highShelfType, highGainDb, shelfSlope, highFreq, rate);
}

// Kernels

void ReverbEngine::syncTaps() noexcept
{
    const int32_t d = predelaySamples.load(std::memory_order_relaxed);
    if (d != placedPredelay)
        placePredelayRead();
    lowShelf.syncCoefficients();
    highShelf.syncCoefficients();
    diffuserLow.syncTaps();
    diffuserMid.syncTaps();
    diffuserHigh.syncTaps();
    tankLowA.syncTaps();
    tankLowB.syncTaps();
    tankMidA.syncTaps();
    tankMidB.syncTaps();
    tankHighA.syncTaps();
    tankHighB.syncTaps();
}

template <ReverbEngine::Bands bands>
inline ReverbEngine::WetPair ReverbEngine::engineStep(float x) noexcept
{
    predelayWrite.write(x);
    const float p = predelayRead.read();
    predelayWrite.step();
    predelayRead.step();
    const float q = highShelf.process(lowShelf.process(p));

    if constexpr (bands == Bands::one) {
        const float u = diffuserMid.process(q);
        const float a = tankMidA.process(u);
        const float b = tankMidB.process(u);
        return {a, b};
    } else if constexpr (bands == Bands::lowSplit) {
        const LowSplitBands split = splitter.splitLow(q);
        const float uL = diffuserLow.process(split.low);
        const float aL = tankLowA.process(uL);
        const float bL = tankLowB.process(uL);
        const float uM = diffuserMid.process(split.rest);
        const float aM = tankMidA.process(uM);
        const float bM = tankMidB.process(uM);
        return {static_cast<float>(static_cast<double>(aL) + aM), static_cast<float>(static_cast<double>(bL) + bM)};
    } else if constexpr (bands == Bands::highSplit) {
        const HighSplitBands split = splitter.splitHigh(q);
        const float uM = diffuserMid.process(split.rest);
        const float aM = tankMidA.process(uM);
        const float bM = tankMidB.process(uM);
        const float uH = diffuserHigh.process(split.high);
        const float aH = tankHighA.process(uH);
        const float bH = tankHighB.process(uH);
        return {static_cast<float>(static_cast<double>(aM) + aH), static_cast<float>(static_cast<double>(bM) + bH)};
    } else {
        const ThreeBands split = splitter.splitThree(q);
        const float uL = diffuserLow.process(split.low);
        const float aL = tankLowA.process(uL);
        const float bL = tankLowB.process(uL);
        const float uM = diffuserMid.process(split.mid);
        const float aM = tankMidA.process(uM);
        const float bM = tankMidB.process(uM);
        const float uH = diffuserHigh.process(split.high);
        const float aH = tankHighA.process(uH);
        const float bH = tankHighB.process(uH);
        return {static_cast<float>(static_cast<double>(aL) + aM + aH),
                static_cast<float>(static_cast<double>(bL) + bM + bH)};
    }
}

template <ReverbEngine::Bands bands, bool replacing>
void ReverbEngine::run(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    if (frames <= 0)
        return;
    // Setters publish tap positions; they are adopted here, between blocks.
    syncTaps();
    const double wet = wetGain.load(std::memory_order_relaxed);
    const double dry = dryGain.load(std::memory_order_relaxed);

    for (int32_t i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written: the arrays may be shared.
        const float l = usableSample(inL[i]);
        const float r = usableSample(inR[i]);
        double wetL;
        double wetR;
        if (!halfRate) {
            const WetPair y = engineStep<bands>(usableSample(l + r));
            wetL = y.left;
            wetR = y.right;
        } else if (!oddPhase) {
            // First frame of a pair: keep its input, play the last engine value.
            stashedSum = usableSample(l + r);
            oddPhase = true;
            wetL = heldWetLeft;
            wetR = heldWetRight;
        } else {
            // Second frame: the engine runs on the pair's mean; interpolate to the new value.
            const double sum = static_cast<double>(l) + r + stashedSum;
            const WetPair y = engineStep<bands>(usableSample(static_cast<float>(sum * 0.5)));
            wetL = 0.5 * (static_cast<double>(heldWetLeft) + y.left);
            wetR = 0.5 * (static_cast<double>(heldWetRight) + y.right);
            heldWetLeft = y.left;
            heldWetRight = y.right;
            oddPhase = false;
        }
        const double mixL = dry * l + wet * wetL;
        const double mixR = dry * r + wet * wetR;
        if constexpr (replacing) {
            outL[i] = saturatedSample(mixL);
            outR[i] = saturatedSample(mixR);
        } else {
            outL[i] = saturatedSample(outL[i] + mixL);
            outR[i] = saturatedSample(outR[i] + mixR);
        }
    }
}

void ReverbEngine::processOneBand(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::one, false>(inL, inR, outL, outR, frames);
}

void ReverbEngine::processLowSplit(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::lowSplit, false>(inL, inR, outL, outR, frames);
}

void ReverbEngine::processHighSplit(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::highSplit, false>(inL, inR, outL, outR, frames);
}

void ReverbEngine::processThreeBands(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::three, false>(inL, inR, outL, outR, frames);
}

void ReverbEngine::processOneBandReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::one, true>(inL, inR, outL, outR, frames);
}

void ReverbEngine::processLowSplitReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::lowSplit, true>(inL, inR, outL, outR, frames);
}

void ReverbEngine::processHighSplitReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::highSplit, true>(inL, inR, outL, outR, frames);
}

void ReverbEngine::processThreeBandsReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    run<Bands::three, true>(inL, inR, outL, outR, frames);
}

}  // namespace tessivane
