// The engine's one process entry: the reference path, or the block kernels of the chosen
// instruction set fed with plain views of the blocks' state, which the blocks take back after.
#include "engine/ReverbEngine.h"

namespace tessivane {

template <BandLayout bands>
void ReverbEngine::fillView(EngineView& v) noexcept
{
    const int32_t w = static_cast<int32_t>(predelayWrite.position - predelayBuffer.data);
    // The predelay writes before it reads, both cursors stepping after use.
    const int32_t r = static_cast<int32_t>(predelayRead.position - predelayBuffer.data);
    v.predelay = {{predelayBuffer.data, predelayBuffer.size}, w, r < w ? r - w + predelayBuffer.size : r - w};
    v.lowShelf = lowShelf.kernelView();
    v.highShelf = highShelf.kernelView();
    v.mid = mid.kernelView();
    if constexpr (splitsLow(bands))
        v.low = low.kernelView();
    if constexpr (splitsHigh(bands))
        v.high = high.kernelView();
    splitter.fillView<bands>(v);
    v.wet = current.wetGain;
    v.dry = current.dryGain;
    v.halfRate = halfRate;
    v.oddPhase = oddPhase;
    v.stashedSum = stashedSum;
    v.heldWetLeft = heldWetLeft;
    v.heldWetRight = heldWetRight;
}

template <BandLayout bands>
void ReverbEngine::adoptView(const EngineView& v, int32_t samples) noexcept
{
    predelayWrite.stepBack(samples);
    predelayRead.stepBack(samples);
    // The kernels store without the cursors.
    predelayBuffer.markWritten();
    lowShelf.adopt(v.lowShelf);
    highShelf.adopt(v.highShelf);
    mid.adopt(v.mid);
    if constexpr (splitsLow(bands))
        low.adopt(v.low);
    if constexpr (splitsHigh(bands))
        high.adopt(v.high);
    splitter.adopt<bands>(v, samples);
    oddPhase = v.oddPhase;
    stashedSum = v.stashedSum;
    heldWetLeft = v.heldWetLeft;
    heldWetRight = v.heldWetRight;
}

template <BandLayout bands, bool accumulate>
void ReverbEngine::runKernel(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    EngineView view;
    fillView<bands>(view);
    const int32_t samples
        = kernels->kernels[static_cast<int32_t>(bands)][accumulate ? 1 : 0](view, inL, inR, outL, outR, frames);
    adoptView<bands>(view, samples);
}

void ReverbEngine::process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                           bool accumulate) noexcept
{
    if (frames <= 0)
        return;
    using Run = void (ReverbEngine::*)(const float*, const float*, float*, float*, int32_t) noexcept;
    // [reference][band layout][accumulate]
    static constexpr Run runs[2][bandLayoutCount][2] = {
        {
            {&ReverbEngine::runKernel<BandLayout::one, false>, &ReverbEngine::runKernel<BandLayout::one, true>},
            {&ReverbEngine::runKernel<BandLayout::lowSplit, false>, &ReverbEngine::runKernel<BandLayout::lowSplit, true>},
            {&ReverbEngine::runKernel<BandLayout::highSplit, false>, &ReverbEngine::runKernel<BandLayout::highSplit, true>},
            {&ReverbEngine::runKernel<BandLayout::three, false>, &ReverbEngine::runKernel<BandLayout::three, true>},
        },
        {
            {&ReverbEngine::runReference<BandLayout::one, false>, &ReverbEngine::runReference<BandLayout::one, true>},
            {&ReverbEngine::runReference<BandLayout::lowSplit, false>,
             &ReverbEngine::runReference<BandLayout::lowSplit, true>},
            {&ReverbEngine::runReference<BandLayout::highSplit, false>,
             &ReverbEngine::runReference<BandLayout::highSplit, true>},
            {&ReverbEngine::runReference<BandLayout::three, false>, &ReverbEngine::runReference<BandLayout::three, true>},
        },
    };
    const Run run = runs[kernels ? 0 : 1][static_cast<int32_t>(current.bands)][accumulate ? 1 : 0];
    (this->*run)(inL, inR, outL, outR, frames);
}

}  // namespace tessivane
