#pragma once

#include "engine/CompensationDelay.h"
#include "engine/DirectFirFilter.h"
#include "engine/FastFirFilter.h"

#include <cstdint>

namespace tessivane {

/// The bands of one split: each pair or triple adds up to the input delayed by the latency.
struct LowSplitBands {
    float low;
    float rest;
};

struct HighSplitBands {
    float rest;
    float high;
};

struct ThreeBands {
    float low;
    float mid;
    float high;
};

/// Linear-phase band split of the reverb input: an FFT low-pass at the low crossover, a direct
/// high-pass at the high crossover, the mid band by subtraction and three delays to align the
/// bands. setRate may allocate and must not overlap the split operations. The crossover setters
/// may run while they do: at an unchanged rate they only rewrite filter taps, each value whole,
/// and keep every latency and delay. The one exception is the first setHighCrossover after
/// construction, which turns highPass from its initial low-pass into the high-pass and so
/// changes its latency; the engine's owner calls it before processing starts.
class BandSplitter {
public:
    /// Width of both crossover transitions, octaves.
    static constexpr float crossoverWidth = 4.6f;

    BandSplitter();

    /// A failed allocation (std::bad_alloc) leaves the splitter at its old rate.
    /// [parameter thread; not while processing]
    void setRate(float rate);
    /// [parameter thread]
    void setLowCrossover(float hz);
    /// [parameter thread]
    void setHighCrossover(float hz);

    /// Delay of the bands behind the input for the splits that are on, samples at rate.
    /// [parameter thread]
    int32_t latency() const noexcept
    {
        return (lowOn ? lowPass.latency() : 0) + (highOn ? highPass.latency() : 0);
    }

    /// Erases the history of both filters and the three delays. [not while processing]
    void clear() noexcept;

    /// [audio thread]
    LowSplitBands splitLow(float x) noexcept
    {
        const float low = lowPass.process(x);
        return {low, inputDelay.push(x) - low};
    }

    /// [audio thread]
    HighSplitBands splitHigh(float x) noexcept
    {
        const float high = highPass.process(x);
        return {restDelay.push(x) - high, high};
    }

    /// [audio thread]
    ThreeBands splitThree(float x) noexcept
    {
        const float l = lowPass.process(x);
        const float r = inputDelay.push(x) - l;
        const float low = lowBandDelay.push(l);
        const float high = highPass.process(r);
        const float mid = restDelay.push(r) - high;
        return {low, mid, high};
    }

    FastFirFilter lowPass;
    DirectFirFilter highPass;
    CompensationDelay inputDelay;   // latency of lowPass
    CompensationDelay lowBandDelay; // latency of highPass
    CompensationDelay restDelay;    // latency of highPass
    float rate = 0.0f;
    float lowCrossover = 2000.0f;
    float highCrossover = 5000.0f;
    // Written by the band setters and read by latency(), both on the parameter thread; the
    // kernels do not read them (the effect picks the kernel from its own switch values).
    bool lowOn = false;
    bool highOn = false;

private:
    void adoptRate(float rate);
};

} // namespace tessivane
