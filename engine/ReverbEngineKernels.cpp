// The engine's kernels: each adopts the settings, hands its state to the block kernels of the
// chosen instruction set as a plain view, and takes the advanced state back.
#include "engine/ReverbEngine.h"

#include <algorithm>
#include <atomic>

namespace tessivane {

namespace {

int32_t indexOf(const DelayCursor& c) noexcept
{
    return static_cast<int32_t>(c.position - c.buffer->data);
}

int32_t distance(int32_t from, int32_t to, int32_t size) noexcept
{
    const int32_t d = to - from;
    return d < 0 ? d + size : d;
}

RingView ringOf(DelayBuffer& b) noexcept
{
    return {b.data, b.size};
}

void fillShelf(ShelfView& v, const ShelfFilter& f) noexcept
{
    const std::array<float, 5>& c = f.adopted();
    v = {c[0], c[1], c[2], c[3], c[4], f.x1, f.x2, f.y1, f.y2};
}

void adoptShelf(ShelfFilter& f, const ShelfView& v) noexcept
{
    f.x1 = v.x1;
    f.x2 = v.x2;
    f.y1 = v.y1;
    f.y2 = v.y2;
}

void fillDiffuser(DiffuserView& v, AllpassDiffuser& d) noexcept
{
    v.ring = ringOf(d.buffer);
    v.write = &d.write.position;
    for (int32_t k = 0; k < AllpassDiffuser::stageCount; ++k)
        v.taps[k] = &d.stageTaps[static_cast<std::size_t>(k)].position;
    v.gains = d.adoptedGains();
    v.longestRun = d.longestRun();
}

void fillTank(TankView& v, DecayTank& t) noexcept
{
    v.ring = ringOf(t.buffer);
    v.write = &t.write.position;
    v.end = &t.end.position;
    v.distances = t.adoptedDistances();
    v.count = t.tapsInUse();
    v.endGain = t.adoptedEndGain();
    v.gains = t.adoptedGains();
    v.longestRun = t.longestRun();
}

void fillBand(BandView& v, AllpassDiffuser& d, DecayTank& a, DecayTank& b) noexcept
{
    fillDiffuser(v.diffuser, d);
    fillTank(v.tankA, a);
    fillTank(v.tankB, b);
}

// The predelay writes before it reads, both cursors stepping after use.
DelayView predelayView(DelayBuffer& b, const DelayCursor& write, const DelayCursor& read) noexcept
{
    const int32_t w = indexOf(write);
    return {ringOf(b), w, distance(w, indexOf(read), b.size)};
}

// A compensation delay steps before it writes: the next sample goes one below `in`.
DelayView compensationView(CompensationDelay& c) noexcept
{
    const int32_t in = indexOf(c.in);
    return {ringOf(c.buffer), in == 0 ? c.buffer.size - 1 : in - 1, distance(in, indexOf(c.out), c.buffer.size)};
}

void stepCompensation(CompensationDelay& c, int32_t samples) noexcept
{
    c.in.stepBack(samples);
    c.out.stepBack(samples);
    c.buffer.markWritten();
}

void markBand(AllpassDiffuser& d, DecayTank& a, DecayTank& b) noexcept
{
    d.buffer.markWritten();
    a.buffer.markWritten();
    b.buffer.markWritten();
}

// The direct FIR's taps and ring as one consistent set: a design that lands meanwhile is taken
// whole or clamped so that every read stays inside the ring.
void fillHighPass(FirView& v, DirectFirFilter& f) noexcept
{
    const int32_t ring = std::clamp(f.ringLength.load(std::memory_order_relaxed), 1, maxFirTaps);
    if (f.writeIndex >= ring)
        f.writeIndex = 0;  // the ring has been shortened
    int32_t offset = f.readOffset.load(std::memory_order_relaxed);
    if (offset < 0 || offset >= ring)
        offset = 0;
    const int32_t count = std::clamp(f.count.load(std::memory_order_relaxed), 0, ring - offset);
    v.history = f.history.data();
    v.ringLength = ring;
    v.writeIndex = f.writeIndex;
    v.readIndex = f.readIndex;
    v.offset = offset;
    v.count = count;
    for (int32_t k = 0; k < count; ++k)
        v.coefficients[k] = std::atomic_ref<float>(f.coefficients[static_cast<std::size_t>(k)]).load(std::memory_order_relaxed);
}

}  // namespace

bool ReverbEngine::setSimdLevel(SimdLevel level) noexcept
{
    const FastKernels* k = fastKernels(level);
    if (!k)
        return false;
    kernels = k;
    simd = level;
    return true;
}

template <ReverbEngine::Bands bands>
void ReverbEngine::fillView(EngineView& v) noexcept
{
    v.predelay = predelayView(predelayBuffer, predelayWrite, predelayRead);
    fillShelf(v.lowShelf, lowShelf);
    fillShelf(v.highShelf, highShelf);
    fillBand(v.mid, diffuserMid, tankMidA, tankMidB);
    if constexpr (bands == Bands::lowSplit || bands == Bands::three) {
        fillBand(v.low, diffuserLow, tankLowA, tankLowB);
        v.lowPass = &splitter.lowPass.convolver;
        v.inputDelay = compensationView(splitter.inputDelay);
    }
    if constexpr (bands == Bands::highSplit || bands == Bands::three) {
        fillBand(v.high, diffuserHigh, tankHighA, tankHighB);
        fillHighPass(v.highPass, splitter.highPass);
        v.restDelay = compensationView(splitter.restDelay);
    }
    if constexpr (bands == Bands::three)
        v.lowBandDelay = compensationView(splitter.lowBandDelay);
    v.wet = wetGain.load(std::memory_order_relaxed);
    v.dry = dryGain.load(std::memory_order_relaxed);
    v.halfRate = halfRate;
    v.oddPhase = oddPhase;
    v.stashedSum = stashedSum;
    v.heldWetLeft = heldWetLeft;
    v.heldWetRight = heldWetRight;
}

template <ReverbEngine::Bands bands>
void ReverbEngine::adoptView(const EngineView& v, int32_t samples) noexcept
{
    predelayWrite.stepBack(samples);
    predelayRead.stepBack(samples);
    // The kernels store without the cursors.
    predelayBuffer.markWritten();
    markBand(diffuserMid, tankMidA, tankMidB);
    adoptShelf(lowShelf, v.lowShelf);
    adoptShelf(highShelf, v.highShelf);
    // Diffusers and tanks: the kernel has moved their cursors on, the tanks' taps excepted.
    tankMidA.leaveTapsBehind();
    tankMidB.leaveTapsBehind();
    if constexpr (bands == Bands::lowSplit || bands == Bands::three) {
        markBand(diffuserLow, tankLowA, tankLowB);
        tankLowA.leaveTapsBehind();
        tankLowB.leaveTapsBehind();
        stepCompensation(splitter.inputDelay, samples);
    }
    if constexpr (bands == Bands::highSplit || bands == Bands::three) {
        markBand(diffuserHigh, tankHighA, tankHighB);
        tankHighA.leaveTapsBehind();
        tankHighB.leaveTapsBehind();
        splitter.highPass.writeIndex = v.highPass.writeIndex;
        splitter.highPass.readIndex = v.highPass.readIndex;
        stepCompensation(splitter.restDelay, samples);
    }
    if constexpr (bands == Bands::three)
        stepCompensation(splitter.lowBandDelay, samples);
    oddPhase = v.oddPhase;
    stashedSum = v.stashedSum;
    heldWetLeft = v.heldWetLeft;
    heldWetRight = v.heldWetRight;
}

template <ReverbEngine::Bands bands, bool replacing>
void ReverbEngine::run(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    if (frames <= 0)
        return;
    // Setters publish tap positions; they are adopted here, between blocks.
    syncTaps();
    EngineView view;
    fillView<bands>(view);
    const int32_t samples = kernels->kernels[static_cast<int32_t>(bands)][replacing ? 1 : 0](view, inL, inR, outL, outR,
                                                                                              frames);
    adoptView<bands>(view, samples);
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
