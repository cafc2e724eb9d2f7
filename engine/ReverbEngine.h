#pragma once

#include "engine/BandLayout.h"
#include "engine/BandSplitter.h"
#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/EngineProbe.h"
#include "engine/EngineSettings.h"
#include "engine/FastKernels.h"
#include "engine/ReverbBand.h"
#include "engine/ShelfFilter.h"
#include "engine/SimdLevel.h"

#include <cstdint>

namespace tessivane {

/// The whole reverb: predelay, two shelves, the band splitter and per band (low, mid, high) an
/// allpass diffuser feeding two decay tanks, A for the left and B for the right output.
///
/// One owner, one thread at a time: nothing here is shared between threads. configure and
/// reset run between blocks; configure allocates only for a new host rate, everything else
/// allocates nothing, and process never allocates, locks or calls a transcendental function.
/// The kernels run block by block on the path startingSimdLevel() names (engine/SimdLevel.h),
/// all with the floats of the per-sample signal flow.
class ReverbEngine {
public:
    /// Set up with EngineSettings {} (44100 Hz), history silent. Throws std::bad_alloc when the
    /// storage cannot be had.
    ReverbEngine();
    ReverbEngine(const ReverbEngine&) = delete;
    ReverbEngine& operator=(const ReverbEngine&) = delete;

    /// Takes every setting at once, in any order of change: what changed is set up again, and
    /// with it what depends on it (the predelay, after the splitter's latency at the network
    /// rate, the diffusers' time constants, the shelves at a new rate). A value that is not
    /// usable keeps the one in use: a host rate that is not a positive number up to 1 MHz, and
    /// any other value that is not finite (a predelay only when not a number; it is limited to
    /// 0..160 ms). A new host rate allocates; when that fails it throws std::bad_alloc and the
    /// engine stays as it was. History is kept.
    void configure(const EngineSettings& settings);
    /// The settings in use, after the limits and replacements above.
    const EngineSettings& settings() const noexcept { return current; }

    /// Erases all signal history; keeps every setting.
    void reset() noexcept;

    /// Left and right input and output; input and output may be the same arrays, and each
    /// output may be the other side's input. `accumulate` adds the result to the outputs, else it
    /// replaces them. A frame count of 0 or less does nothing. An input sample that is not
    /// finite is taken as silence by the reverb and by the dry path alike, and outputs beyond the
    /// float range stay at the largest float, so the outputs are finite whatever the input and
    /// the settings (unless the host's own output values, which accumulating adds to, were not).
    /// [audio-thread]
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                 bool accumulate) noexcept;

    /// The dry signal alone, as process mixes it: each input (usable, as above) times `dryGain`,
    /// added or written, saturated. Touches no engine, so it may run while one is being set up.
    /// [audio-thread]
    static void processDry(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                           float dryGain, bool accumulate) noexcept;

    /// The rate the network runs at: the host rate, or half of it above 87000 Hz.
    float networkRate() const noexcept { return rate; }
    bool runsAtHalfRate() const noexcept { return halfRate; }

    /// The kernel path; false, keeping the current one, for a path this build or processor
    /// cannot run. Any path may follow any other between blocks.
    bool setSimdLevel(SimdLevel level) noexcept;
    SimdLevel simdLevel() const noexcept { return simd; }

    /// Host rates above this run the network at half rate.
    static constexpr float halfRateAbove = 87000.0f;
    /// Longest predelay, ms.
    static constexpr float maxPredelayMs = 160.0f;

private:
    friend struct EngineProbe;

    void apply(const EngineSettings& settings, bool everything);
    void setHostRate(float hostRate);
    void adoptRate(float hostRate);
    void sizePredelay(float rate);
    void placePredelay() noexcept;
    void applyDecayTimes(const EngineSettings& s);

    template <BandLayout bands>
    WetPair step(float x) noexcept;
    template <BandLayout bands, bool accumulate>
    void runReference(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    template <BandLayout bands, bool accumulate>
    void runKernel(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    template <BandLayout bands>
    void fillView() noexcept;
    template <BandLayout bands>
    void adoptView() noexcept;
    void takeBackView() noexcept;

    EngineSettings current;
    float rate = 0.0f;  // the network's
    bool halfRate = false;

    DelayBuffer predelayBuffer;
    DelayCursor predelayWrite;
    DelayCursor predelayRead;
    int32_t predelaySamples = 0;  // distance of predelayRead after predelayWrite
    ShelfFilter lowShelf;
    ShelfFilter highShelf;
    BandSplitter splitter;
    ReverbBand low;
    ReverbBand mid;
    ReverbBand high;

    // Half-rate state: the first input sum of a pair, which frame of the pair comes next, and
    // the last wet pair.
    float stashedSum = 0.0f;
    bool oddPhase = false;
    float heldWetLeft = 0.0f;
    float heldWetRight = 0.0f;

    SimdLevel simd = SimdLevel::reference;
    const FastKernels* kernels = nullptr;  // null: the reference

    // The block kernels' view of the parts, kept from block to block while nothing else touches
    // them: filled for the layout in use before the first kernel after a change, and taken back
    // into the parts (takeBackView) before configure, reset, the reference path or a test reads
    // or changes them. While it holds the state, the parts' positions and filter states are old.
    EngineView view {};
    bool viewHoldsState = false;
};

}  // namespace tessivane
