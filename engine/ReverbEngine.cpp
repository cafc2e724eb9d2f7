#include "engine/ReverbEngine.h"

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
    setSimdLevel(bestSimdLevel());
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
    // Storage that nothing has written to since it was new or cleared is zero already: the
    // construction, the effect and the host's resume each reset before the first block.
    diffuserLow.buffer.clearIfWritten();
    diffuserMid.buffer.clearIfWritten();
    diffuserHigh.buffer.clearIfWritten();
    predelayBuffer.clearIfWritten();
    tankLowA.buffer.clearIfWritten();
    tankLowB.buffer.clearIfWritten();
    tankMidA.buffer.clearIfWritten();
    tankMidB.buffer.clearIfWritten();
    tankHighA.buffer.clearIfWritten();
    tankHighB.buffer.clearIfWritten();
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

}  // namespace tessivane
