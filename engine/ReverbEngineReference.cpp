// The reference path: the signal flow one sample at a time through the blocks' own process
// functions, as readable as the flow itself. The block kernels of every instruction set give
// its floats, bit for bit.
#include "engine/ReverbEngine.h"

#include "engine/SampleGuard.h"

namespace tessivane {

namespace {

// y = float(double(p) + q) and float(double(p) + q + r), per side.
WetPair sum(WetPair p, WetPair q) noexcept
{
    return {static_cast<float>(static_cast<double>(p.left) + q.left),
            static_cast<float>(static_cast<double>(p.right) + q.right)};
}

WetPair sum(WetPair p, WetPair q, WetPair r) noexcept
{
    return {static_cast<float>(static_cast<double>(p.left) + q.left + r.left),
            static_cast<float>(static_cast<double>(p.right) + q.right + r.right)};
}

}  // namespace

/// One engine sample: predelay, both shelves, the split of the layout and its bands.
template <BandLayout bands>
WetPair ReverbEngine::step(float x) noexcept
{
    predelayWrite.write(x);
    const float p = predelayRead.read();
    predelayWrite.step();
    predelayRead.step();
    const float q = highShelf.process(lowShelf.process(p));

    if constexpr (bands == BandLayout::one) {
        return mid.process(q);
    } else if constexpr (bands == BandLayout::lowSplit) {
        const LowSplitBands split = splitter.splitLow(q);
        const WetPair l = low.process(split.low);
        const WetPair m = mid.process(split.rest);
        return sum(l, m);
    } else if constexpr (bands == BandLayout::highSplit) {
        const HighSplitBands split = splitter.splitHigh(q);
        const WetPair m = mid.process(split.rest);
        const WetPair h = high.process(split.high);
        return sum(m, h);
    } else {
        const ThreeBands split = splitter.splitThree(q);
        const WetPair l = low.process(split.low);
        const WetPair m = mid.process(split.mid);
        const WetPair h = high.process(split.high);
        return sum(l, m, h);
    }
}

/// A block, frame by frame: input sums, the half-rate pairing, the output mix.
template <BandLayout bands, bool accumulate>
void ReverbEngine::runReference(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    const double wet = current.wetGain;
    const double dry = current.dryGain;
    for (int32_t i = 0; i < frames; ++i) {
        // Both inputs before either output: an output may be the other side's input.
        const float l = usableSample(inL[i]);
        const float r = usableSample(inR[i]);
        double wetL;
        double wetR;
        if (!halfRate) {
            const WetPair y = step<bands>(usableSample(l + r));
            wetL = y.left;
            wetR = y.right;
        } else if (!oddPhase) {
            // The first frame of a pair plays the held wet pair.
            stashedSum = usableSample(l + r);
            oddPhase = true;
            wetL = heldWetLeft;
            wetR = heldWetRight;
        } else {
            // The second runs the engine on the pair's mean and plays the mean of the held pair
            // and the new one, which it then holds.
            const double pairSum = static_cast<double>(l) + r + stashedSum;
            const WetPair y = step<bands>(usableSample(static_cast<float>(pairSum * 0.5)));
            wetL = 0.5 * (static_cast<double>(heldWetLeft) + y.left);
            wetR = 0.5 * (static_cast<double>(heldWetRight) + y.right);
            heldWetLeft = y.left;
            heldWetRight = y.right;
            oddPhase = false;
        }
        const double mixL = dry * l + wet * wetL;
        const double mixR = dry * r + wet * wetR;
        if constexpr (accumulate) {
            outL[i] = saturatedSample(outL[i] + mixL);
            outR[i] = saturatedSample(outR[i] + mixR);
        } else {
            outL[i] = saturatedSample(mixL);
            outR[i] = saturatedSample(mixR);
        }
    }
}

template void ReverbEngine::runReference<BandLayout::one, false>(const float*, const float*, float*, float*, int32_t) noexcept;
template void ReverbEngine::runReference<BandLayout::one, true>(const float*, const float*, float*, float*, int32_t) noexcept;
template void ReverbEngine::runReference<BandLayout::lowSplit, false>(const float*, const float*, float*, float*, int32_t) noexcept;
template void ReverbEngine::runReference<BandLayout::lowSplit, true>(const float*, const float*, float*, float*, int32_t) noexcept;
template void ReverbEngine::runReference<BandLayout::highSplit, false>(const float*, const float*, float*, float*, int32_t) noexcept;
template void ReverbEngine::runReference<BandLayout::highSplit, true>(const float*, const float*, float*, float*, int32_t) noexcept;
template void ReverbEngine::runReference<BandLayout::three, false>(const float*, const float*, float*, float*, int32_t) noexcept;
template void ReverbEngine::runReference<BandLayout::three, true>(const float*, const float*, float*, float*, int32_t) noexcept;

}  // namespace tessivane
