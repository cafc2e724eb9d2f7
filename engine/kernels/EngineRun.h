// The block kernels, once per instruction set: engine/FastKernels{Generic,Avx2,Avx512}.cpp
// define TESSIVANE_SIMD_WIDTH (doubles per vector) and TESSIVANE_SIMD_NAMESPACE, then include
// this file, the engine over a run and the kernels' table. Inside its namespace it includes the
// layers it is built on: engine/kernels/Vectors.h (vector primitives), Rings.h (ring
// stretches), InputsOutputs.h (input sums, half-rate pairing, output mix), Fft.h (the real FFT
// and the low-pass's block convolution), Filters.h (delays, shelves, splitter) and Bands.h
// (diffusers, tanks). None of them is a header of its own.
//
// Everything here has internal linkage and calls no inline function of another header that has
// external linkage (the single-value guards it shares with the engine are static): such a
// function compiled here for AVX-512 could be the one copy the linker keeps for the library, and
// then run on a processor without AVX-512. So no std:: algorithm or container; the engine
// hands over plain views (engine/EngineView.h).
//
// How a block runs. The engine's signal flow is taken stage by stage over runs of samples rather
// than sample by sample through all stages. That is exact wherever a stage's recursion is longer
// than the run: an allpass stage of D samples reads only what it stored at least D samples ago,
// so over a run of at most D samples its reads are all known before the run starts and the run
// is one vector operation over time; a tank's recirculation likewise, and its taps read what the
// recirculation has just stored. Delays, splitter and taps feed nothing back. Only the two
// shelves are recursive from one sample to the next; they run sample by sample in two lanes,
// ahead of the rest, whose work fills the waits of their recursion.
//
// Within a run, arrays are kept newest first: index j is the sample n - 1 - j of the run. The
// delay lines are written at descending positions, so every cursor then covers an ascending
// stretch of its ring, cut at most once where it wraps. Every value is formed with the same
// operations, in the same order and precision as the per-sample flow (the build does not
// contract a multiply and an add), so every instruction set gives the same floats.

#pragma once

#ifndef TESSIVANE_SIMD_NAMESPACE
#error "define TESSIVANE_SIMD_WIDTH and TESSIVANE_SIMD_NAMESPACE before including this file"
#endif

#include "engine/BandLayout.h"
#include "engine/Denormal.h"
#include "engine/EngineLimits.h"
#include "engine/EngineView.h"
#include "engine/FastKernels.h"
#include "engine/SampleGuard.h"

#include <cstdint>
#include <utility>

namespace tessivane::TESSIVANE_SIMD_NAMESPACE {

namespace {

// The layers, each built on the ones before it.
#include "engine/kernels/Vectors.h"
#include "engine/kernels/Rings.h"
#include "engine/kernels/InputsOutputs.h"
#include "engine/kernels/Fft.h"
#include "engine/kernels/Filters.h"
#include "engine/kernels/Bands.h"

// ---- The engine over one run

struct Scratch {
    alignas(64) float input[C];
    alignas(64) float shelved[C];
    alignas(64) float bandLow[C];
    alignas(64) float bandMid[C];
    alignas(64) float bandHigh[C];
    alignas(64) float left[3][C];
    alignas(64) float right[3][C];
    alignas(64) float wetLeft[wetRunFloats];  // and the held sample after the run at half rate
    alignas(64) float wetRight[wetRunFloats];
    alignas(64) float sequence[firSequenceFloats];
    BandScratch band;
};

// Engine samples from s.input (newest first) to the wet pair in s.wetLeft, s.wetRight. After
// the predelay, the shelves run ahead by a stretch of samples, and the work behind them on the
// stretch before goes in pieces, between which the shelves move on.
constexpr int32_t stretchSamples = shelfLeadSamples;

template <BandLayout bands>
void engineRun(EngineView& v, Scratch& s, int32_t n) noexcept
{
    runDelay(v.predelay, s.input, s.shelved, n);
    ShelfPipeline shelves(v.lowShelf, v.highShelf, s.shelved, n);
    const float* const q = s.shelved;

    // The shelves' outputs up to sample `until` (excluded) in place.
    auto shelvedTo = [&](int32_t until) {
        if (until + 2 <= n)
            shelves.runTo(until + 2);
        else
            shelves.finish();
    };
    Pace pace {shelves};
    shelvedTo(smaller(n, stretchSamples));
    for (int32_t t0 = 0; t0 < n; t0 += stretchSamples) {
        const int32_t t1 = smaller(n, t0 + stretchSamples);
        const int32_t ahead = smaller(n, t1 + stretchSamples);  // where the shelves go meanwhile
        // Samples t0..t1 sit at [at, at + len) of the newest-first arrays.
        const int32_t at = n - t1;
        const int32_t len = t1 - t0;
        // The last two steps belong to finish, after the stretch.
        pace.goal = smaller(ahead + 2, n);
        auto then = [&] { pace(); };

        if constexpr (bands == BandLayout::one) {
            diffuseBand(v.mid, q, at, len, s.band, pace);
            then();
            tankBand(v.mid.tankA, s.band, s.wetLeft, at, len, pace);
            then();
            tankBand(v.mid.tankB, s.band, s.wetRight, at, len, pace);
        } else {
            if constexpr (bands == BandLayout::lowSplit) {
                // low, and rest = delayed input - low
                runLowPass(v.lowPass, q + at, s.bandLow + at, len);
                runDelay(v.inputDelay, q + at, s.bandMid + at, len);
                difference(s.bandMid + at, s.bandLow + at, s.bandMid + at, len);
            } else if constexpr (bands == BandLayout::highSplit) {
                // high, and rest = delayed input - high
                runHighPass(v.highPass, q + at, s.bandHigh + at, len, s.sequence);
                runDelay(v.restDelay, q + at, s.bandMid + at, len);
                difference(s.bandMid + at, s.bandHigh + at, s.bandMid + at, len);
            } else {
                // l = low-pass; r = delayed input - l; low = l delayed; high = high-pass of r;
                // mid = r delayed - high. bandHigh holds l until the high-pass replaces it; input
                // (free once the predelay has run) holds r.
                float* const l = s.bandHigh + at;
                float* const r = s.input + at;
                runLowPass(v.lowPass, q + at, l, len);
                runDelay(v.inputDelay, q + at, r, len);
                difference(r, l, r, len);
                runDelay(v.lowBandDelay, l, s.bandLow + at, len);
                runHighPass(v.highPass, r, s.bandHigh + at, len, s.sequence);
                runDelay(v.restDelay, r, s.bandMid + at, len);
                difference(s.bandMid + at, s.bandHigh + at, s.bandMid + at, len);
            }
            then();
            auto band = [&](BandView& b, const float* x, float* left, float* right) {
                diffuseBand(b, x, at, len, s.band, pace);
                then();
                tankBand(b.tankA, s.band, left, at, len, pace);
                then();
                tankBand(b.tankB, s.band, right, at, len, pace);
                then();
            };
            if constexpr (splitsLow(bands))
                band(v.low, s.bandLow, s.left[0], s.right[0]);
            band(v.mid, s.bandMid, s.left[1], s.right[1]);
            if constexpr (splitsHigh(bands))
                band(v.high, s.bandHigh, s.left[2], s.right[2]);
            if constexpr (bands == BandLayout::lowSplit) {
                addBands(s.left[0] + at, s.left[1] + at, s.wetLeft + at, len);
                addBands(s.right[0] + at, s.right[1] + at, s.wetRight + at, len);
            } else if constexpr (bands == BandLayout::highSplit) {
                addBands(s.left[1] + at, s.left[2] + at, s.wetLeft + at, len);
                addBands(s.right[1] + at, s.right[2] + at, s.wetRight + at, len);
            } else {
                addBands(s.left[0] + at, s.left[1] + at, s.left[2] + at, s.wetLeft + at, len);
                addBands(s.right[0] + at, s.right[1] + at, s.right[2] + at, s.wetRight + at, len);
            }
        }
        shelvedTo(ahead);
    }
}

template <BandLayout bands, bool replacing>
int32_t kernel(EngineView& v, const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    Scratch s;
    int32_t samples = 0;
    if (!v.halfRate) {
        for (int32_t at = 0; at < frames; at += C) {
            const int32_t n = smaller(C, frames - at);
            sumInputs(inL + at, inR + at, s.input, n);
            engineRun<bands>(v, s, n);
            mixFullRate<replacing>(inL + at, inR + at, outL + at, outR + at, s.wetLeft, s.wetRight, n, v.wet, v.dry);
            samples += n;
        }
    } else {
        // At most C engine samples per run of host frames.
        for (int32_t at = 0; at < frames;) {
            const int32_t n = smaller(halfRateRunFrames, frames - at);
            const int32_t k = pairInputs(v, inL + at, inR + at, n, s.input);
            if (k > 0)
                engineRun<bands>(v, s, k);
            mixHalfRate<replacing>(v, inL + at, inR + at, outL + at, outR + at, s.wetLeft, s.wetRight, n, k);
            samples += k;
            at += n;
        }
    }
    return samples;
}

void guardValues(const double* in, float* out, int32_t n) noexcept
{
    int32_t j = 0;
    for (; j + W <= n; j += W) {
        VD v;
        __builtin_memcpy(&v, in + j, sizeof v);
        storeFloats(out + j, guardNarrow(v));
    }
    for (; j < n; ++j)
        out[j] = guardDenormal(in[j]);
}

void realFft(const FftTablesView& tables, float* data, int32_t n, bool inverse) noexcept
{
    if (inverse)
        realInverse(tables, data, n);
    else
        realForward(tables, data, n);
}

void shelvesAlone(ShelfView& low, ShelfView& high, float* samples, int32_t n) noexcept
{
    // The pipeline takes its samples newest first.
    alignas(64) float a[C];
    for (int32_t t = 0; t < n; ++t)
        a[n - 1 - t] = samples[t];
    ShelfPipeline shelves(low, high, a, n);
    shelves.finish();
    for (int32_t t = 0; t < n; ++t)
        samples[t] = a[n - 1 - t];
}

}  // namespace

extern const FastKernels kernels;
const FastKernels kernels = {
    {
        {&kernel<BandLayout::one, true>, &kernel<BandLayout::one, false>},
        {&kernel<BandLayout::lowSplit, true>, &kernel<BandLayout::lowSplit, false>},
        {&kernel<BandLayout::highSplit, true>, &kernel<BandLayout::highSplit, false>},
        {&kernel<BandLayout::three, true>, &kernel<BandLayout::three, false>},
    },
    &guardValues,
    &shelvesAlone,
    &realFft,
};

}  // namespace tessivane::TESSIVANE_SIMD_NAMESPACE
