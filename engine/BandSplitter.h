#pragma once

#include "engine/BandLayout.h"
#include "engine/CompensationDelay.h"
#include "engine/DirectFirFilter.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"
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
/// bands. setRate may allocate; the crossover setters allocate nothing (at a fixed rate they
/// keep every latency and delay), nor do the split operations. [one thread at a time]
class BandSplitter {
public:
    /// Width of both crossover transitions, octaves.
    static constexpr float crossoverWidth = 4.6f;

    BandSplitter();

    /// A failed allocation (std::bad_alloc) leaves the splitter at its old rate.
    void setRate(float rate);
    void setLowCrossover(float hz);
    void setHighCrossover(float hz);
    /// Which splits are on: they decide the latency.
    void setSplits(bool low, bool high) noexcept
    {
        lowOn = low;
        highOn = high;
    }

    /// Delay of the bands behind the input for the splits that are on, samples at the rate.
    int32_t latency() const noexcept
    {
        return (lowOn ? lowPass.latency() : 0) + (highOn ? highPass.latency() : 0);
    }
    float rate() const noexcept { return currentRate; }
    float lowCrossover() const noexcept { return lowHz; }
    float highCrossover() const noexcept { return highHz; }

    /// Erases the history of both filters and the three delays.
    void clear() noexcept;

    /// [audio-thread]
    LowSplitBands splitLow(float x) noexcept
    {
        const float low = lowPass.process(x);
        return {low, inputDelay.push(x) - low};
    }

    /// [audio-thread]
    HighSplitBands splitHigh(float x) noexcept
    {
        const float high = highPass.process(x);
        return {restDelay.push(x) - high, high};
    }

    /// [audio-thread]
    ThreeBands splitThree(float x) noexcept
    {
        const float l = lowPass.process(x);
        const float r = inputDelay.push(x) - l;
        const float low = lowBandDelay.push(l);
        const float high = highPass.process(r);
        const float mid = restDelay.push(r) - high;
        return {low, mid, high};
    }

    /// The block kernels' views of the parts that `bands` runs, and what those parts take back
    /// from them. [audio-thread]
    template <BandLayout bands>
    void fillView(EngineView& v) noexcept
    {
        if constexpr (splitsLow(bands)) {
            v.lowPass = lowPass.kernelView();
            v.inputDelay = inputDelay.kernelView();
        }
        if constexpr (splitsHigh(bands)) {
            v.highPass = highPass.kernelView();
            v.restDelay = restDelay.kernelView();
        }
        if constexpr (bands == BandLayout::three)
            v.lowBandDelay = lowBandDelay.kernelView();
    }
    template <BandLayout bands>
    void adopt(const EngineView& v) noexcept
    {
        if constexpr (splitsLow(bands)) {
            lowPass.adopt(v.lowPass);
            inputDelay.adopt(v.inputDelay);
        }
        if constexpr (splitsHigh(bands)) {
            highPass.adopt(v.highPass);
            restDelay.adopt(v.restDelay);
        }
        if constexpr (bands == BandLayout::three)
            lowBandDelay.adopt(v.lowBandDelay);
    }

private:
    friend struct EngineProbe;

    void adoptRate(float rate);

    FastFirFilter lowPass;
    DirectFirFilter highPass;
    CompensationDelay inputDelay;   // latency of lowPass
    CompensationDelay lowBandDelay; // latency of highPass
    CompensationDelay restDelay;    // latency of highPass
    float currentRate = 0.0f;
    float lowHz = 2000.0f;
    float highHz = 5000.0f;
    bool lowOn = false;
    bool highOn = false;
};

} // namespace tessivane
