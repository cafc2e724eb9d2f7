#include "engine/BandSplitter.h"

namespace tessivane {

BandSplitter::BandSplitter()
{
    setRate(44100.0f);
}

void BandSplitter::setRate(float r)
{
    if (r == rate)
        return;
    rate = r;
    highPass.setRate(r);
    lowPass.setRate(r);
    inputDelay.setDelay(lowPass.latency());
    lowBandDelay.setDelay(highPass.latency());
    restDelay.setDelay(highPass.latency());
}

void BandSplitter::setLowCrossover(float hz)
{
    lowCrossover = hz;
    lowPass.designLowPass(hz, crossoverWidth);
    inputDelay.setDelay(lowPass.latency());
}

void BandSplitter::setHighCrossover(float hz)
{
    highCrossover = hz;
    highPass.designHighPass(hz, crossoverWidth);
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
