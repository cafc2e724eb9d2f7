#pragma once

#include "engine/AllpassDiffuser.h"
#include "engine/BandSplitter.h"
#include "engine/DecayTank.h"
#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/FastKernels.h"
#include "engine/ShelfFilter.h"
#include "engine/SimdLevel.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace tessivane {

/// The whole reverb: predelay, two shelves, the band splitter and per band (low, mid, high) an
/// allpass diffuser feeding two decay tanks, A for the left and B for the right output.
///
/// Threads: the settings have one owner, which calls the setters from one thread at a time.
/// The effect calls them on the audio thread between blocks (and in its set-up while no audio
/// runs), so that every block runs on whole designs. A setter may still overlap a kernel on
/// another thread: each value reaches it whole and tap positions stay inside their buffers,
/// but a block may then meet a design midway. Construction, setSampleRate and reset allocate
/// or erase storage and must not overlap a kernel (a host stops processing for them). Kernels
/// never allocate, lock or call a transcendental function; new tap positions are adopted at
/// the start of the next block. At a fixed rate the setters allocate nothing either. The
/// kernels run block by block with the widest instruction set the processor has
/// (engine/FastKernels.h), with the floats of the per-sample signal flow.
class ReverbEngine {
public:
    ReverbEngine();
    ReverbEngine(const ReverbEngine&) = delete;
    ReverbEngine& operator=(const ReverbEngine&) = delete;

    // Setters. Values that are not numbers are ignored. [the settings' owner]
    void setDecayTime(float ms);      // mid band 60 dB decay time, 50..10000 ms
    void setDecayLow(float factor);   // low band factor on the decay time, 0.1..2.0
    void setDecayHigh(float factor);  // high band factor, 0.1..2.0
    void setDensity(float density);   // 0..1, diffusion time constant density x 540 ms
    void setPredelay(float ms);       // limited to 0..160 ms, splitter latency included
    void setQuality(float quality);   // 0..1, 13 to 44 taps per tank
    void setLowCrossover(float hz);
    void setHighCrossover(float hz);
    void setLowBand(bool on);
    void setHighBand(bool on);
    void setLowFreq(float hz);
    void setLowGain(float db);
    void setHighFreq(float hz);
    void setHighGain(float db);
    // Gains that are not finite are ignored like the other setters' non-numbers: an infinite
    // gain has no finite output to give.
    void setWetGain(float gain) noexcept
    {
        if (std::isfinite(gain))
            wetGain.store(gain, std::memory_order_relaxed);
    }
    void setDryGain(float gain) noexcept
    {
        if (std::isfinite(gain))
            dryGain.store(gain, std::memory_order_relaxed);
    }

    /// Host rate, Hz; above 87000 Hz the network runs at half of it. Rates that are not
    /// positive numbers are ignored. A failed allocation throws std::bad_alloc and leaves the
    /// whole engine at its old rate. [not while processing]
    void setSampleRate(float hostRate);
    /// Erases all signal history; keeps every setting. [not while processing]
    void reset();

    // Kernels: left and right input, left and right output, frame count. The plain forms add
    // to the outputs, the replacing forms overwrite them; input and output may be the same
    // array. A frame count of 0 or less does nothing. An input sample that is not finite is
    // taken as silence by the reverb and by the dry path alike, and outputs beyond the float
    // range stay at the largest float, so the outputs are finite whatever the input and the
    // settings (unless the host's own output values, which the plain forms add to, were not).
    // [audio thread]
    void processOneBand(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    void processLowSplit(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    void processHighSplit(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    void processThreeBands(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    void processOneBandReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    void processLowSplitReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    void processHighSplitReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    void processThreeBandsReplacing(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;

    /// Adopts what the setters published: predelay, shelf coefficients, tap positions and gains.
    /// Every kernel does this first. [audio thread, at a block boundary]
    void syncTaps() noexcept;
    /// Whether the network runs at half the host rate. [audio thread]
    bool runsAtHalfRate() const noexcept { return halfRate; }

    /// The kernels' instruction set: the widest one the processor has, unless set here. Returns
    /// false, and keeps the current one, for a set this build or processor cannot run.
    /// [not while processing]
    bool setSimdLevel(SimdLevel level) noexcept;
    SimdLevel simdLevel() const noexcept { return simd; }

    /// Host rates above this run the network at half rate.
    static constexpr float halfRateAbove = 87000.0f;
    /// Longest predelay, ms.
    static constexpr float maxPredelayMs = 160.0f;

    // Settings, in engineering units; the settings' owner only.
    float decayTime = 0.0f;
    float decayLow = 0.0f;
    float decayHigh = 0.0f;
    float hostRate = 0.0f;
    float rate = 0.0f;
    float predelayMs = 0.0f;
    DelayBuffer predelayBuffer;
    DelayCursor predelayWrite;
    DelayCursor predelayRead;
    float densityMs = 0.0f;
    AllpassDiffuser diffuserLow;
    AllpassDiffuser diffuserMid;
    AllpassDiffuser diffuserHigh;
    float lowGainDb = 0.0f;
    float highGainDb = 0.0f;
    float lowFreq = 0.0f;
    float highFreq = 0.0f;
    ShelfFilter lowShelf;
    ShelfFilter highShelf;
    DecayTank tankLowA;
    DecayTank tankLowB;
    DecayTank tankMidA;
    DecayTank tankMidB;
    DecayTank tankHighA;
    DecayTank tankHighB;
    BandSplitter splitter;

    // Linear gains of the reverberated and of the dry signal, written by the effect while a
    // kernel may run. Relaxed suffices: each gain is one self-contained value and the kernel
    // needs only to see the old or the new one, whole.
    std::atomic<float> wetGain {0.0f};
    std::atomic<float> dryGain {0.0f};

    // Half-rate state: the first input sum of a pair, which frame of the pair comes next, and
    // the last wet pair. Audio thread (and reset).
    float stashedSum = 0.0f;
    bool oddPhase = false;
    float heldWetLeft = 0.0f;
    float heldWetRight = 0.0f;

    // Distance of predelayRead from predelayWrite, samples; written by setPredelay while a
    // kernel may run and adopted at the next block. Relaxed suffices: one self-contained value.
    std::atomic<int32_t> predelaySamples {0};

private:
    // Which bands a kernel runs: the index into FastKernels::kernels.
    enum class Bands : int32_t { one, lowSplit, highSplit, three };

    void adoptRate(float hostRate);
    void applyDecayTimes();
    void sizePredelay(float rate);
    void placePredelayRead() noexcept;
    template <Bands bands, bool replacing>
    void run(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept;
    template <Bands bands>
    void fillView(EngineView& view) noexcept;
    template <Bands bands>
    void adoptView(const EngineView& view, int32_t samples) noexcept;

    bool halfRate = false;          // set with the rate; not while processing
    int32_t placedPredelay = 0;     // audio thread: what placePredelayRead adopted
    SimdLevel simd = SimdLevel::generic;
    const FastKernels* kernels = nullptr;
};

}  // namespace tessivane
