/*
 * Keeps the three delays equal to the filters' latencies, so the bands stay aligned when the rate
 * or a crossover changes.
 */
#include "engine/BandSplitter.h"

namespace tessivane {

BandSplitter::BandSplitter()
{
    setRate(44100.0f);
}

void BandSplitter::setRate(float r)
{
    if (r == currentRate)
        return;
    const float old = currentRate;
    // A throw may leave some parts at the new rate; during construction old is 0, with nothing to
    // restore.
    try {
        adoptRate(r);
    } catch (...) {
        // Storage only grows, so going back to the rate it served allocates nothing.
        if (old > 0.0f)
            adoptRate(old);
        throw;
    }
}

void BandSplitter::adoptRate(float r)
{
    currentRate = r;
    // Filters go first: the delays below read their latencies at the new rate.
    highPass.setRate(r);
    lowPass.setRate(r);
    inputDelay.setDelay(lowPass.latency());
    lowBandDelay.setDelay(highPass.latency());
    restDelay.setDelay(highPass.latency());
}

void BandSplitter::setLowCrossover(float hz)
{
    lowHz = hz;
    lowPass.designLowPass(hz, crossoverWidth);
    inputDelay.setDelay(lowPass.latency());
}

void BandSplitter::setHighCrossover(float hz)
{
    highHz = hz;
    highPass.designHighPass(hz, crossoverWidth);
    // The low band bypasses the high-pass, so it must wait as long as the rest.
    lowBandDelay.setDelay(highPass.latency());
    restDelay.setDelay(highPass.latency());
}

void BandSplitter::clear() noexcept
{
    lowPass.clear();
    highPass.clear();
    inputDelay.clear();
    lowBandDelay.clear();
    restDelay.clear();
}

} // namespace tessivane
