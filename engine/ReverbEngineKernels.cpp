// The engine's one process entry: the reference path, or the block kernels of the chosen
// instruction set fed with a plain view of the blocks' state, kept from block to block and
// taken back by the blocks when anything else needs them.
#include "engine/ReverbEngine.h"

namespace tessivane {

template <BandLayout bands>
void ReverbEngine::fillView() noexcept
{
    EngineView& v = view;
    const int32_t w = static_cast<int32_t>(predelayWrite.position - predelayBuffer.data);
    // The predelay writes before it reads, both cursors stepping after use.
    const int32_t r = static_cast<int32_t>(predelayRead.position - predelayBuffer.data);
    v.predelay = {{predelayBuffer.data, predelayBuffer.size}, w, r < w ? r - w + predelayBuffer.size : r - w};
    // The kernels store without the cursors.
    predelayBuffer.markWritten();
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
void ReverbEngine::adoptView() noexcept
{
    const EngineView& v = view;
    predelayWrite.position = predelayBuffer.data + v.predelay.newest;
    const int32_t read = v.predelay.newest + v.predelay.delay;
    predelayRead.position = predelayBuffer.data + (read >= predelayBuffer.size ? read - predelayBuffer.size : read);
    lowShelf.adopt(v.lowShelf);
    highShelf.adopt(v.highShelf);
    mid.adopt(v.mid);
    if constexpr (splitsLow(bands))
        low.adopt(v.low);
    if constexpr (splitsHigh(bands))
        high.adopt(v.high);
    splitter.adopt<bands>(v);
    oddPhase = v.oddPhase;
    stashedSum = v.stashedSum;
    heldWetLeft = v.heldWetLeft;
    heldWetRight = v.heldWetRight;
}

void ReverbEngine::takeBackView() noexcept
{
    if (!viewHoldsState)
        return;
    viewHoldsState = false;
    // The view is of the layout in use: only configure changes it, and it takes the view back first.
    switch (current.bands) {
    case BandLayout::one: adoptView<BandLayout::one>(); break;
    case BandLayout::lowSplit: adoptView<BandLayout::lowSplit>(); break;
    case BandLayout::highSplit: adoptView<BandLayout::highSplit>(); break;
    case BandLayout::three: adoptView<BandLayout::three>(); break;
    }
}

template <BandLayout bands, bool accumulate>
void ReverbEngine::runKernel(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    if (!viewHoldsState) {
        fillView<bands>();
        viewHoldsState = true;
    }
    kernels->kernels[static_cast<int32_t>(bands)][accumulate ? 1 : 0](view, inL, inR, outL, outR, frames);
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
    if (!kernels)
        takeBackView();
    const Run run = runs[kernels ? 0 : 1][static_cast<int32_t>(current.bands)][accumulate ? 1 : 0];
    (this->*run)(inL, inR, outL, outR, frames);
}

}  // namespace tessivane
