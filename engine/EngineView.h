#pragma once

#include "engine/EngineLimits.h"

#include <cstdint>

namespace tessivane {

// Plain views of the engine's state for the block kernels (engine/FastKernels.h): raw storage,
// positions, coefficients and gains. The engine keeps one view from block to block: each block
// fills its part before the first kernel runs after a change, the kernels advance the positions
// and states in the view, and the blocks take them back before anything else reads or changes
// them. A kernel touches nothing else, so that it needs no function of the blocks' headers.

/// A circular array of `size` floats.
struct RingView {
    float* data;
    int32_t size;
};

/// A plain delay whose next sample goes to index `newest`, the older ones lying after it in
/// the ring: reading gives the sample written `delay` samples before (0: the one just written).
struct DelayView {
    RingView ring;
    int32_t newest;
    int32_t delay;
};

/// Coefficients and the state, which the kernel updates.
struct ShelfView {
    float b0, b1, b2, a1, a2;
    float x1, x2, y1, y2;
};

/// Six allpass stages in one ring: stage 1 stores at `write`, stage k reads at its distance
/// distances[k - 1] after it and stage k + 1 stores there. The kernel moves `write` on (the
/// taps follow). No run longer than `longestRun` may be taken in one go.
struct DiffuserView {
    RingView ring;
    float* write;
    const int32_t* distances;
    const float* gains;
    int32_t longestRun;
};

/// The recirculation reads `loop` after `write` and stores at `write`; `count` taps read at
/// their distances after it (ascending), with their gains. The kernel moves `write` on (the
/// others follow). No run longer than `longestRun` may be taken in one go.
///
/// The kernel also keeps where the taps read, relative to the newest sample a run stores: the
/// first `split` at their distances after it, the others a ring's length before that, wrapped
/// past the ring's end (split 0 and every tap wrapped: not known yet, found again).
struct TankView {
    RingView ring;
    float* write;
    int32_t loop;
    const int32_t* distances;
    int32_t count;
    double endGain;
    const float* gains;
    int32_t longestRun;
    int32_t split;
    std::int64_t offsets[maxTankTaps];
};

/// The direct FIR: `count` coefficients over the inputs delayed by `offset`, from a ring of
/// `ringLength` past inputs written at descending indices. The kernel updates both indices.
struct FirView {
    float* history;
    const float* coefficients;
    int32_t ringLength;
    int32_t writeIndex;
    int32_t readIndex;
    int32_t offset;
    int32_t count;
};

/// The real FFT's tables (engine/RealFft.h): entry h + j of `cosines` and `sines` holds the
/// twiddle e^(-i pi j / h) of the stage h, split; `bitReverse` the reversals of `tableBits`-bit
/// indices.
struct FftTablesView {
    const float* cosines;
    const float* sines;
    const uint16_t* bitReverse;
    int32_t tableBits;
};

/// The FFT low-pass: inputs go to `inputPos` up to `inputEnd`, outputs are the sums of the two
/// overlap-add buffers at `readA` and `readB`, each wrapping from its end to its start. A
/// completed block is convolved in place with the kernel, whose spectrum is `spectrum` (already
/// scaled for the inverse), as BlockConvolver::convolveBlock does, and input goes on at the start
/// of the other buffer.
struct ConvolverView {
    const float* spectrum;
    FftTablesView fft;
    int32_t blockSize;
    float* startA;
    float* endA;
    float* startB;
    float* endB;
    float* readA;
    float* readB;
    float* inputPos;
    float* inputEnd;
};

/// One frequency band: its diffuser and its two tanks.
struct BandView {
    DiffuserView diffuser;
    TankView tankA;
    TankView tankB;
};

/// What a kernel reads and advances. Bands and splitter parts a kernel does not use are not
/// filled.
struct EngineView {
    DelayView predelay;
    ShelfView lowShelf;
    ShelfView highShelf;
    BandView low;
    BandView mid;
    BandView high;
    ConvolverView lowPass;
    DelayView inputDelay;
    DelayView lowBandDelay;
    DelayView restDelay;
    FirView highPass;
    double wet;
    double dry;
    bool halfRate;
    // Half-rate state, updated by the kernel.
    bool oddPhase;
    float stashedSum;
    float heldWetLeft;
    float heldWetRight;
};

}  // namespace tessivane
