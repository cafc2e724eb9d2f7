/*
 * Renders audio with plain per-frame code, working directly on the engine's members. A kernel
 * reads the gains once, then for each frame cleans the input, runs one network step per frame or
 * per pair of frames, and mixes dry and wet. Cursors, filter states and the half-rate pairing live
 * in the engine and advance with each call, so a comparison needs a second engine in the same
 * state.
 */
#pragma once

// The engine's signal flow one sample at a time through the blocks' own process functions: the
// reference that the engine's block kernels must match float for float.

#include "engine/ReverbEngine.h"
#include "engine/SampleGuard.h"

#include <array>
#include <cstdint>

namespace tessivane::testing {

enum class ReferenceBands { one, lowSplit, highSplit, three };

// Wet output of one step at the network rate, before the wet gain.
struct ReferenceWet {
    float left;
    float right;
};

/// One engine sample: predelay, both shelves, the split of the variant and its bands.
template <ReferenceBands bands>
ReferenceWet referenceStep(ReverbEngine& e, float x)
{
    // Writing comes before reading, so with a predelay of 0, where both cursors stand on the same
    // place, the read returns x itself.
    e.predelayWrite.write(x);
    const float p = e.predelayRead.read();
    // Both cursors step together, which keeps their distance, the predelay, constant.
    e.predelayWrite.step();
    e.predelayRead.step();
    const float q = e.highShelf.process(e.lowShelf.process(p));

    if constexpr (bands == ReferenceBands::one) {
        // The diffuser is mono. Its one output feeds both tanks, and left and right differ only
        // through tanks A and B.
        const float u = e.diffuserMid.process(q);
        const float a = e.tankMidA.process(u);
        const float b = e.tankMidB.process(u);
        return {a, b};
    } else if constexpr (bands == ReferenceBands::lowSplit) {
        const LowSplitBands split = e.splitter.splitLow(q);
        const float uL = e.diffuserLow.process(split.low);
        const float aL = e.tankLowA.process(uL);
        const float bL = e.tankLowB.process(uL);
        const float uM = e.diffuserMid.process(split.rest);
        const float aM = e.tankMidA.process(uM);
        const float bM = e.tankMidB.process(uM);
        return {static_cast<float>(static_cast<double>(aL) + aM), static_cast<float>(static_cast<double>(bL) + bM)};
    } else if constexpr (bands == ReferenceBands::highSplit) {
        const HighSplitBands split = e.splitter.splitHigh(q);
        const float uM = e.diffuserMid.process(split.rest);
        const float aM = e.tankMidA.process(uM);
        const float bM = e.tankMidB.process(uM);
        const float uH = e.diffuserHigh.process(split.high);
        const float aH = e.tankHighA.process(uH);
        const float bH = e.tankHighB.process(uH);
        return {static_cast<float>(static_cast<double>(aM) + aH), static_cast<float>(static_cast<double>(bM) + bH)};
    } else {
        const ThreeBands split = e.splitter.splitThree(q);
        const float uL = e.diffuserLow.process(split.low);
        const float aL = e.tankLowA.process(uL);
        const float bL = e.tankLowB.process(uL);
        const float uM = e.diffuserMid.process(split.mid);
        const float aM = e.tankMidA.process(uM);
        const float bM = e.tankMidB.process(uM);
        const float uH = e.diffuserHigh.process(split.high);
        const float aH = e.tankHighA.process(uH);
        const float bH = e.tankHighB.process(uH);
        // The three bands are added in double and rounded once. In float, 1 + 2^-24 + 2^-24 would
        // stay 1, while here it gives 1 + 2^-23.
        return {static_cast<float>(static_cast<double>(aL) + aM + aH),
                static_cast<float>(static_cast<double>(bL) + bM + bH)};
    }
}

/// A kernel, frame by frame: input sums, half-rate pairing, output mix.
template <ReferenceBands bands, bool replacing>
void referenceKernel(ReverbEngine& e, const float* inL, const float* inR, float* outL, float* outR, int32_t frames)
{
    // An empty call returns before anything in the engine is touched.
    if (frames <= 0)
        return;
    e.syncTaps();
    // The gains are read once per call, so a change from another thread takes effect at the next
    // block and not inside this one.
    const double wet = e.wetGain.load(std::memory_order_relaxed);
    const double dry = e.dryGain.load(std::memory_order_relaxed);

    for (int32_t i = 0; i < frames; ++i) {
        const float l = usableSample(inL[i]);
        const float r = usableSample(inR[i]);
        double wetL;
        double wetR;
        if (!e.runsAtHalfRate()) {
            // The sum is checked again because two finite floats can add up to infinity, such as
            // 3e38f + 3e38f.
            const ReferenceWet y = referenceStep<bands>(e, usableSample(l + r));
            wetL = y.left;
            wetR = y.right;
        } else if (!e.oddPhase) {
            // The first frame of a pair only stores its sum and plays the held wet value. The
            // phase stays in the engine, so a pair may be completed by the next call.
            e.stashedSum = usableSample(l + r);
            e.oddPhase = true;
            wetL = e.heldWetLeft;
            wetR = e.heldWetRight;
        } else {
            // The second frame feeds the mean of both sums to the network: 0.5 and then 0.25 give
            // 0.375. Its wet output lies halfway between the held value and the new one, so the
            // held values may be replaced only after the averages are taken.
            const double sum = static_cast<double>(l) + r + e.stashedSum;
            const ReferenceWet y = referenceStep<bands>(e, usableSample(static_cast<float>(sum * 0.5)));
            wetL = 0.5 * (static_cast<double>(e.heldWetLeft) + y.left);
            wetR = 0.5 * (static_cast<double>(e.heldWetRight) + y.right);
            e.heldWetLeft = y.left;
            e.heldWetRight = y.right;
            e.oddPhase = false;
        }
        const double mixL = dry * l + wet * wetL;
        const double mixR = dry * r + wet * wetR;
        if constexpr (replacing) {
            outL[i] = saturatedSample(mixL);
            outR[i] = saturatedSample(mixR);
        } else {
            // The old output joins the sum in double before the single conversion to float. Both
            // inputs of the frame were read earlier, so output and input may be the same buffer.
            outL[i] = saturatedSample(outL[i] + mixL);
            outR[i] = saturatedSample(outR[i] + mixR);
        }
    }
}

using ReferenceKernel = void (*)(ReverbEngine&, const float*, const float*, float*, float*, int32_t);

/// The reference of each engine kernel, in the order of allKernels() (EngineTestSupport.h).
inline const std::array<ReferenceKernel, 8>& referenceKernels()
{
    // Entries 0 to 3 accumulate and 4 to 7 replace, with the same order of bands in both halves.
    static const std::array<ReferenceKernel, 8> kernels {{
        &referenceKernel<ReferenceBands::one, false>,
        &referenceKernel<ReferenceBands::lowSplit, false>,
        &referenceKernel<ReferenceBands::highSplit, false>,
        &referenceKernel<ReferenceBands::three, false>,
        &referenceKernel<ReferenceBands::one, true>,
        &referenceKernel<ReferenceBands::lowSplit, true>,
        &referenceKernel<ReferenceBands::highSplit, true>,
        &referenceKernel<ReferenceBands::three, true>,
    }};
    return kernels;
}

}  // namespace tessivane::testing
