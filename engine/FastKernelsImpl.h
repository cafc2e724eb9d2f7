// The block kernels, once per instruction set: engine/FastKernels{Generic,Avx2,Avx512}.cpp
// define TESSIVANE_SIMD_WIDTH (doubles per vector) and TESSIVANE_SIMD_NAMESPACE, then include
// this file. Not a header of its own.
//
// Everything here has internal linkage and calls no inline function of another header: such a
// function compiled here for AVX-512 could be the one copy the linker keeps for the library, and
// then run on a processor without AVX-512. So no std:: algorithm, container or atomic; the engine
// hands over plain views (engine/EngineView.h).
//
// How a block runs. The engine's signal flow is taken stage by stage over runs of samples rather
// than sample by sample through all stages. That is exact wherever a stage's recursion is longer
// than the run: an allpass stage of D samples reads only what it stored at least D samples ago,
// so over a run of at most D samples its reads are all known before the run starts and the run
// is one vector operation over time; a tank's recirculation likewise, and its taps read what the
// recirculation has just stored. Delays, splitter and taps feed nothing back. Only the two
// shelves are recursive from one sample to the next; they run as one scalar loop.
//
// Within a run, arrays are kept newest first: index j is the sample n - 1 - j of the run. The
// delay lines are written at descending positions, so every cursor then covers an ascending
// stretch of its ring, cut at most once where it wraps. Every value is formed with the same
// operations, in the same order and precision as the per-sample flow (the build does not
// contract a multiply and an add), so every instruction set gives the same floats.

#include "engine/BlockConvolver.h"
#include "engine/Denormal.h"
#include "engine/EngineView.h"
#include "engine/FastKernels.h"

#include <cstdint>
#include <utility>

#ifndef TESSIVANE_SIMD_WIDTH
#error "define TESSIVANE_SIMD_WIDTH and TESSIVANE_SIMD_NAMESPACE before including this file"
#endif

namespace tessivane::TESSIVANE_SIMD_NAMESPACE {

namespace {

constexpr int32_t W = TESSIVANE_SIMD_WIDTH;
constexpr int32_t C = chunkFrames;
// Longest FIR ring: the direct filter's 257 floats.
constexpr int32_t maxFirRing = 257;

using VD = double __attribute__((vector_size(8 * W)));
using VF = float __attribute__((vector_size(4 * W)));
using VI = int32_t __attribute__((vector_size(4 * W)));
using VB = long long __attribute__((vector_size(8 * W)));

inline int32_t smaller(int32_t a, int32_t b) noexcept
{
    return a < b ? a : b;
}

inline int32_t larger(int32_t a, int32_t b) noexcept
{
    return a > b ? a : b;
}

// a mod m for m > 0, for any a.
inline int32_t wrapIndex(int32_t a, int32_t m) noexcept
{
    const int32_t r = a % m;
    return r < 0 ? r + m : r;
}

// Broadcast and widening as one initialiser per lane: GCC makes one instruction of each this
// way (its vector conversion builtin widens half a vector at a time).
template <int32_t... I>
inline VD splatLanes(double x, std::integer_sequence<int32_t, I...>) noexcept
{
    return VD {((void)I, x)...};
}

template <int32_t... I>
inline VD widenLanes(VF f, std::integer_sequence<int32_t, I...>) noexcept
{
    return VD {static_cast<double>(f[I])...};
}

inline VD splat(double x) noexcept
{
    return splatLanes(x, std::make_integer_sequence<int32_t, W> {});
}

inline VD widen(VF f) noexcept
{
    return widenLanes(f, std::make_integer_sequence<int32_t, W> {});
}

inline VF loadFloats(const float* p) noexcept
{
    VF v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void storeFloats(float* p, VF v) noexcept
{
    __builtin_memcpy(p, &v, sizeof v);
}

inline VD load(const float* p) noexcept
{
    return widen(loadFloats(p));
}

inline VF narrow(VD v) noexcept
{
    return __builtin_convertvector(v, VF);
}

inline void store(float* p, VD v) noexcept
{
    storeFloats(p, narrow(v));
}

template <int32_t... I>
inline VF reversedLanes(VF v, std::integer_sequence<int32_t, I...>) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector(v, v, (W - 1 - I)...);
#else
    return __builtin_shuffle(v, VI {(W - 1 - I)...});
#endif
}

inline VF reversed(VF v) noexcept
{
    return reversedLanes(v, std::make_integer_sequence<int32_t, W> {});
}

// The denormal guard of engine/Denormal.h, lane by lane: a magnitude below the bound clears
// the value to +0.
inline VD guard(VD v) noexcept
{
    const VD magnitude = (VD)((VB)v & (VB {} + 0x7fffffffffffffffLL));
    const VB tiny = (VB)(magnitude < splat(denormalBound));
    return (VD)((VB)v & ~tiny);
}

// The same for one value (the shelves and runs shorter than a vector).
inline float guardOne(double v) noexcept
{
    using Pair = double __attribute__((vector_size(16)));
    using Mask = long long __attribute__((vector_size(16)));
    const double magnitude = __builtin_fabs(v);
    const Pair value = {v, v};
    const Mask tiny = Pair {magnitude, magnitude} < denormalBound;
    const Pair kept = (Pair)((Mask)value & ~tiny);
    return static_cast<float>(kept[0]);
}

// Runs `vector(j)` over [0, n) in steps of W and `one(j)` when n is shorter than a vector. The
// last vector may overlap the one before; callers whose outputs never feed their inputs get the
// same values again there.
template <typename Vector, typename One>
inline void overRun(int32_t n, Vector&& vector, One&& one)
{
    if (n < W) {
        for (int32_t j = 0; j < n; ++j)
            one(j);
        return;
    }
    int32_t j = 0;
    for (; j + W <= n; j += W)
        vector(j);
    if (j < n)
        vector(n - W);
}

// ---- Ring stretches

// The stretch of a ring that a cursor at `position` covers over a run of n samples, newest
// first: element j at start + j, brought into the ring by one wrap.
struct Stretch {
    float* data;
    int32_t size;
    int32_t start;  // > -size
};

inline Stretch stretchOf(const RingView& ring, int32_t position, int32_t n) noexcept
{
    return {ring.data, ring.size, position - n + 1};
}

// The first element that lies at the start of the ring, when the stretch wraps within the run.
inline int32_t wrapOf(const Stretch& s) noexcept
{
    return s.start < 0 ? -s.start : INT32_MAX;
}

inline float* elementOf(const Stretch& s, int32_t j) noexcept
{
    const int32_t k = s.start + j;
    return s.data + (k < 0 ? k + s.size : k);
}

// Cuts [0, n) where any of the stretches wraps and calls piece(j0, length, pointers at j0).
template <int32_t N, typename Piece>
inline void forPieces(const Stretch (&stretches)[N], int32_t n, Piece&& piece)
{
    int32_t j0 = 0;
    while (j0 < n) {
        int32_t j1 = n;
        for (const Stretch& s : stretches) {
            const int32_t w = wrapOf(s);
            if (w > j0 && w < j1)
                j1 = w;
        }
        float* at[N];
        for (int32_t k = 0; k < N; ++k)
            at[k] = elementOf(stretches[k], j0);
        piece(j0, j1 - j0, at);
        j0 = j1;
    }
}

inline void moveBack(int32_t& position, int32_t n, int32_t size) noexcept
{
    position -= n;
    if (position < 0)
        position += size;
}

// Copies n floats (n <= size) from the ring, starting at index `from` (any integer).
inline void copyFromRing(const float* ring, int32_t size, int32_t from, float* to, int32_t n) noexcept
{
    const int32_t at = wrapIndex(from, size);
    const int32_t first = smaller(n, size - at);
    __builtin_memcpy(to, ring + at, sizeof(float) * static_cast<uint32_t>(first));
    __builtin_memcpy(to + first, ring, sizeof(float) * static_cast<uint32_t>(n - first));
}

inline void copyToRing(float* ring, int32_t size, int32_t to, const float* from, int32_t n) noexcept
{
    const int32_t at = wrapIndex(to, size);
    const int32_t first = smaller(n, size - at);
    __builtin_memcpy(ring + at, from, sizeof(float) * static_cast<uint32_t>(first));
    __builtin_memcpy(ring, from + first, sizeof(float) * static_cast<uint32_t>(n - first));
}

// ---- Inputs and outputs

// x = left + right, newest first.
void sumInputs(const float* left, const float* right, float* x, int32_t n) noexcept
{
    int32_t t = 0;
    for (; t + W <= n; t += W)
        storeFloats(x + n - t - W, reversed(loadFloats(left + t) + loadFloats(right + t)));
    for (; t < n; ++t)
        x[n - 1 - t] = left[t] + right[t];
}

// Each output is its input times dry plus the wet sample times wet, added to the output or
// written. The host may pass one array as input and output: every element is read before it
// is written, and nothing is read again.
template <bool replacing>
void mixFullRate(const float* inL, const float* inR, float* outL, float* outR, const float* wetL, const float* wetR,
                 int32_t n, double wet, double dry) noexcept
{
    const VD vWet = splat(wet);
    const VD vDry = splat(dry);
    int32_t t = 0;
    for (; t + W <= n; t += W) {
        const VD yl = widen(reversed(loadFloats(wetL + n - t - W)));
        const VD yr = widen(reversed(loadFloats(wetR + n - t - W)));
        const VD ml = vDry * load(inL + t) + vWet * yl;
        const VD mr = vDry * load(inR + t) + vWet * yr;
        if constexpr (replacing) {
            store(outL + t, ml);
            store(outR + t, mr);
        } else {
            store(outL + t, load(outL + t) + ml);
            store(outR + t, load(outR + t) + mr);
        }
    }
    for (; t < n; ++t) {
        const double ml = dry * inL[t] + wet * static_cast<double>(wetL[n - 1 - t]);
        const double mr = dry * inR[t] + wet * static_cast<double>(wetR[n - 1 - t]);
        if constexpr (replacing) {
            outL[t] = static_cast<float>(ml);
            outR[t] = static_cast<float>(mr);
        } else {
            outL[t] = static_cast<float>(outL[t] + ml);
            outR[t] = static_cast<float>(outR[t] + mr);
        }
    }
}

// Half rate: the engine runs on the mean of each pair of input sums, the pairing carried
// across blocks. Returns the engine samples of these n frames, newest first in x.
int32_t pairInputs(EngineView& v, const float* inL, const float* inR, int32_t n, float* x) noexcept
{
    const int32_t samples = (n + (v.oddPhase ? 1 : 0)) / 2;
    bool second = v.oddPhase;
    float stash = v.stashedSum;
    int32_t at = samples - 1;
    for (int32_t t = 0; t < n; ++t) {
        if (!second) {
            stash = inL[t] + inR[t];
        } else {
            const double sum = static_cast<double>(inL[t]) + inR[t] + stash;
            x[at--] = static_cast<float>(sum * 0.5);
        }
        second = !second;
    }
    v.stashedSum = stash;
    return samples;
}

// The first frame of a pair plays the held engine sample, the second the mean of it and the
// new one, which is then held.
template <bool replacing>
void mixHalfRate(EngineView& v, const float* inL, const float* inR, float* outL, float* outR, const float* wetL,
                 const float* wetR, int32_t n, int32_t samples) noexcept
{
    const double wet = v.wet;
    const double dry = v.dry;
    bool second = v.oddPhase;
    float heldL = v.heldWetLeft;
    float heldR = v.heldWetRight;
    int32_t at = samples - 1;
    for (int32_t t = 0; t < n; ++t) {
        double yl;
        double yr;
        if (!second) {
            yl = heldL;
            yr = heldR;
        } else {
            const float newL = wetL[at];
            const float newR = wetR[at];
            --at;
            yl = 0.5 * (static_cast<double>(heldL) + newL);
            yr = 0.5 * (static_cast<double>(heldR) + newR);
            heldL = newL;
            heldR = newR;
        }
        second = !second;
        const double ml = dry * inL[t] + wet * yl;
        const double mr = dry * inR[t] + wet * yr;
        if constexpr (replacing) {
            outL[t] = static_cast<float>(ml);
            outR[t] = static_cast<float>(mr);
        } else {
            outL[t] = static_cast<float>(outL[t] + ml);
            outR[t] = static_cast<float>(outR[t] + mr);
        }
    }
    v.oddPhase = second;
    v.heldWetLeft = heldL;
    v.heldWetRight = heldR;
}

// ---- Delays, shelves, splitter

// y = x delayed by the view's delay. With the older samples of the ring after this run's n,
// the delayed run is a stretch of that sequence; it is read before the run is stored, so the
// store may reuse any part of the ring.
void runDelay(DelayView& d, const float* x, float* y, int32_t n) noexcept
{
    float* const ring = d.ring.data;
    const int32_t size = d.ring.size;
    const int32_t delay = d.delay;
    if (delay < n) {
        __builtin_memcpy(y, x + delay, sizeof(float) * static_cast<uint32_t>(n - delay));
        copyFromRing(ring, size, d.newest + 1, y + n - delay, delay);
    } else {
        copyFromRing(ring, size, d.newest + 1 + delay - n, y, n);
    }
    // Only the newest `size` samples of the run survive in the ring.
    copyToRing(ring, size, d.newest - n + 1, x, smaller(n, size));
    d.newest = wrapIndex(d.newest - n, size);
}

// Both shelves, one sample after the other: the low shelf's output is the high shelf's input.
void runShelves(ShelfView& low, ShelfView& high, float* a, int32_t n) noexcept
{
    const double lb0 = low.b0, lb1 = low.b1, lb2 = low.b2, la1 = low.a1, la2 = low.a2;
    const double hb0 = high.b0, hb1 = high.b1, hb2 = high.b2, ha1 = high.a1, ha2 = high.a2;
    double lx1 = low.x1, lx2 = low.x2, ly1 = low.y1, ly2 = low.y2;
    double hx1 = high.x1, hx2 = high.x2, hy1 = high.y1, hy2 = high.y2;
    for (int32_t j = n - 1; j >= 0; --j) {
        const double x = a[j];
        const float e = guardOne(lb0 * x + lb1 * lx1 + lb2 * lx2 - la1 * ly1 - la2 * ly2);
        lx2 = lx1;
        lx1 = x;
        ly2 = ly1;
        ly1 = e;
        const double ed = e;
        const float q = guardOne(hb0 * ed + hb1 * hx1 + hb2 * hx2 - ha1 * hy1 - ha2 * hy2);
        hx2 = hx1;
        hx1 = ed;
        hy2 = hy1;
        hy1 = q;
        a[j] = q;
    }
    low.x1 = static_cast<float>(lx1);
    low.x2 = static_cast<float>(lx2);
    low.y1 = static_cast<float>(ly1);
    low.y2 = static_cast<float>(ly2);
    high.x1 = static_cast<float>(hx1);
    high.x2 = static_cast<float>(hx2);
    high.y1 = static_cast<float>(hy1);
    high.y2 = static_cast<float>(hy2);
}

// The FFT low-pass: inputs go into the convolver's block in time order, outputs come from its
// two overlap-add buffers; a completed block is convolved before the next sample.
void runLowPass(BlockConvolver& c, const float* x, float* y, int32_t n) noexcept
{
    float* const startA = c.endA - (2 * c.blockSize - 1);
    float* const startB = c.endB - (2 * c.blockSize - 1);
    int32_t t = 0;
    while (t < n) {
        int32_t run = n - t;
        run = smaller(run, static_cast<int32_t>(c.inputEnd - c.inputPos) + 1);
        run = smaller(run, static_cast<int32_t>(c.endA - c.readA) + 1);
        run = smaller(run, static_cast<int32_t>(c.endB - c.readB) + 1);
        float* const in = c.inputPos;
        const float* const a = c.readA;
        const float* const b = c.readB;
        const int32_t last = n - 1 - t;
        int32_t s = 0;
        for (; s + W <= run; s += W) {
            storeFloats(in + s, reversed(loadFloats(x + last - s - W + 1)));
            storeFloats(y + last - s - W + 1, reversed(loadFloats(a + s) + loadFloats(b + s)));
        }
        for (; s < run; ++s) {
            in[s] = x[last - s];
            y[last - s] = a[s] + b[s];
        }
        c.inputPos += run;
        c.readA += run;
        c.readB += run;
        t += run;
        if (c.inputPos > c.inputEnd)
            c.convolveBlock();
        if (c.readA > c.endA)
            c.readA = startA;
        if (c.readB > c.endB)
            c.readB = startB;
    }
}

// Sums of `taps` coefficients over consecutive inputs, vectorised over the outputs:
// y[j] = 0 + sum over k of c[k] x[j + k], in k order.
void firSums(float* y, const float* x, const float* c, int32_t taps, int32_t n) noexcept
{
    int32_t j = 0;
    for (; j + 4 * W <= n; j += 4 * W) {
        VD a0 = splat(0.0);
        VD a1 = a0;
        VD a2 = a0;
        VD a3 = a0;
        for (int32_t k = 0; k < taps; ++k) {
            const VD g = splat(c[k]);
            const float* const p = x + j + k;
            a0 += g * load(p);
            a1 += g * load(p + W);
            a2 += g * load(p + 2 * W);
            a3 += g * load(p + 3 * W);
        }
        store(y + j, a0);
        store(y + j + W, a1);
        store(y + j + 2 * W, a2);
        store(y + j + 3 * W, a3);
    }
    auto vector = [&](int32_t at) {
        VD acc = splat(0.0);
        for (int32_t k = 0; k < taps; ++k)
            acc += splat(c[k]) * load(x + at + k);
        store(y + at, acc);
    };
    auto one = [&](int32_t at) {
        double acc = 0.0;
        for (int32_t k = 0; k < taps; ++k)
            acc += static_cast<double>(c[k]) * x[at + k];
        y[at] = static_cast<float>(acc);
    };
    overRun(n - j, [&](int32_t at) { vector(j + at); }, [&](int32_t at) { one(j + at); });
}

// The direct high-pass over this run and the ring's older inputs laid out in one sequence.
void runHighPass(FirView& f, const float* x, float* y, int32_t n, float* sequence) noexcept
{
    const int32_t ring = f.ringLength;
    __builtin_memcpy(sequence, x, sizeof(float) * static_cast<uint32_t>(n));
    copyFromRing(f.history, ring, f.writeIndex + 1, sequence + n, ring - 1);
    firSums(y, sequence + f.offset, f.coefficients, f.count, n);
    copyToRing(f.history, ring, f.writeIndex - n + 1, x, smaller(n, ring));
    // The indices as the last sample leaves them.
    const int32_t last = wrapIndex(f.writeIndex - (n - 1), ring);
    int32_t start = last + f.offset;
    if (start >= ring)
        start -= ring;
    f.readIndex = start;
    f.writeIndex = (last == 0 ? ring : last) - 1;
}

// out = a - b, in float (out may be a or b).
void difference(const float* a, const float* b, float* out, int32_t n) noexcept
{
    int32_t j = 0;
    for (; j + W <= n; j += W)
        storeFloats(out + j, loadFloats(a + j) - loadFloats(b + j));
    for (; j < n; ++j)
        out[j] = a[j] - b[j];
}

// ---- Diffuser and tanks

// Longest run over which no allpass stage reads what the run itself stores: the shortest stage,
// and the room the ring leaves after the last stage.
int32_t diffuserRun(const DiffuserView& d) noexcept
{
    int32_t run = C;
    int32_t before = 0;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t at = wrapIndex(d.taps[k] - d.write, d.ring.size);
        run = smaller(run, at - before);
        before = at;
    }
    run = smaller(run, d.ring.size - before);
    return larger(run, 1);
}

// One allpass stage over a run: v = guard(d - g u), stored u + g v.
void allpassStage(const Stretch& read, const Stretch& store_, const float* u, float* v, double g, int32_t n) noexcept
{
    const VD vg = splat(g);
    forPieces<2>({read, store_}, n, [&](int32_t j0, int32_t len, float* const (&at)[2]) {
        const float* const d = at[0];
        float* const s = at[1];
        const float* const uu = u + j0;
        float* const vv = v + j0;
        overRun(
            len,
            [&](int32_t j) {
                const VD un = load(uu + j);
                const VF out = narrow(guard(load(d + j) - vg * un));
                storeFloats(vv + j, out);
                store(s + j, un + vg * widen(out));
            },
            [&](int32_t j) {
                const double un = uu[j];
                const float out = guardOne(d[j] - g * un);
                vv[j] = out;
                s[j] = static_cast<float>(un + g * static_cast<double>(out));
            });
    });
}

// The six stages over n <= diffuserRun samples, x to y (which may be the same array).
void diffuseRun(DiffuserView& d, const float* x, float* y, int32_t n, float* work0, float* work1) noexcept
{
    float* const work[2] = {work0, work1};
    const float* u = x;
    int32_t storeAt = d.write;
    for (int32_t k = 0; k < 6; ++k) {
        float* const v = k == 5 ? y : work[k & 1];
        allpassStage(stretchOf(d.ring, d.taps[k], n), stretchOf(d.ring, storeAt, n), u, v, d.gains[k], n);
        storeAt = d.taps[k];
        u = v;
    }
    moveBack(d.write, n, d.ring.size);
    for (int32_t k = 0; k < 6; ++k)
        moveBack(d.taps[k], n, d.ring.size);
}

// Longest run over which the recirculation reads only what was stored before the run and no
// store overwrites what a later read of the run needs.
int32_t tankRun(const TankView& t) noexcept
{
    const int32_t size = t.ring.size;
    const int32_t loop = wrapIndex(t.end - t.write, size);
    int32_t farthest = loop;
    for (int32_t i = 0; i < t.count; ++i)
        farthest = larger(farthest, wrapIndex(t.taps[i] - t.write, size));
    return larger(smaller(smaller(C, loop), size - farthest), 1);
}

// y = f + sum over the taps of gain x tap, in tap order, for `len` samples from pointers that
// do not wrap.
void sumTaps(float* y, const float* f, const float* const* tap, const float* gains, int32_t count, int32_t len) noexcept
{
    int32_t j = 0;
    for (; j + 4 * W <= len; j += 4 * W) {
        VD a0 = load(f + j);
        VD a1 = load(f + j + W);
        VD a2 = load(f + j + 2 * W);
        VD a3 = load(f + j + 3 * W);
        for (int32_t i = 0; i < count; ++i) {
            const VD g = splat(gains[i]);
            const float* const p = tap[i] + j;
            a0 += g * load(p);
            a1 += g * load(p + W);
            a2 += g * load(p + 2 * W);
            a3 += g * load(p + 3 * W);
        }
        store(y + j, a0);
        store(y + j + W, a1);
        store(y + j + 2 * W, a2);
        store(y + j + 3 * W, a3);
    }
    auto vector = [&](int32_t at) {
        VD acc = load(f + at);
        for (int32_t i = 0; i < count; ++i)
            acc += splat(gains[i]) * load(tap[i] + at);
        store(y + at, acc);
    };
    auto one = [&](int32_t at) {
        double acc = f[at];
        for (int32_t i = 0; i < count; ++i)
            acc += static_cast<double>(gains[i]) * tap[i][at];
        y[at] = static_cast<float>(acc);
    };
    overRun(len - j, [&](int32_t at) { vector(j + at); }, [&](int32_t at) { one(j + at); });
}

// A tank over n <= tankRun samples: recirculate and store, then sum the taps.
void tankSamples(TankView& t, const float* x, float* y, int32_t n) noexcept
{
    const Stretch write = stretchOf(t.ring, t.write, n);
    const Stretch end = stretchOf(t.ring, t.end, n);
    const double g = t.endGain;
    const VD vg = splat(g);
    forPieces<2>({write, end}, n, [&](int32_t j0, int32_t len, float* const (&at)[2]) {
        float* const f = at[0];
        const float* const e = at[1];
        const float* const in = x + j0;
        overRun(
            len, [&](int32_t j) { store(f + j, guard(load(in + j) + vg * load(e + j))); },
            [&](int32_t j) { f[j] = guardOne(in[j] + g * static_cast<double>(e[j])); });
    });

    // Cut the run where the write stretch or any tap's stretch wraps.
    Stretch taps[44];
    int32_t cuts[46];
    int32_t cutCount = 0;
    auto addCut = [&](int32_t w) {
        if (w <= 0 || w >= n)
            return;
        int32_t k = cutCount++;
        while (k > 0 && cuts[k - 1] > w) {
            cuts[k] = cuts[k - 1];
            --k;
        }
        cuts[k] = w;
    };
    addCut(wrapOf(write));
    for (int32_t i = 0; i < t.count; ++i) {
        taps[i] = stretchOf(t.ring, t.taps[i], n);
        addCut(wrapOf(taps[i]));
    }
    cuts[cutCount] = n;
    const float* at[44];
    int32_t j0 = 0;
    for (int32_t c = 0; c <= cutCount; ++c) {
        const int32_t j1 = cuts[c];
        if (j1 <= j0)
            continue;
        for (int32_t i = 0; i < t.count; ++i)
            at[i] = elementOf(taps[i], j0);
        sumTaps(y + j0, elementOf(write, j0), at, t.gains, t.count, j1 - j0);
        j0 = j1;
    }

    moveBack(t.write, n, t.ring.size);
    moveBack(t.end, n, t.ring.size);
    for (int32_t i = 0; i < t.count; ++i)
        moveBack(t.taps[i], n, t.ring.size);
}

// Calls run(offset, length) over [0, n) in runs of at most `longest`, oldest samples first
// (newest-first arrays: the oldest run sits at the end).
template <typename Run>
inline void oldestFirst(int32_t n, int32_t longest, Run&& run)
{
    for (int32_t done = 0; done < n;) {
        const int32_t len = smaller(longest, n - done);
        run(n - done - len, len);
        done += len;
    }
}

struct BandRuns {
    int32_t diffuser;
    int32_t tankA;
    int32_t tankB;
};

BandRuns bandRuns(const BandView& b) noexcept
{
    return {diffuserRun(b.diffuser), tankRun(b.tankA), tankRun(b.tankB)};
}

// Scratch of one band: the diffused signal and the diffuser's two work arrays.
struct BandScratch {
    alignas(64) float diffused[C];
    alignas(64) float work0[C];
    alignas(64) float work1[C];
};

// A band: x through the diffuser into both tanks, giving a (left) and b (right).
void runBand(BandView& band, const BandRuns& runs, const float* x, float* a, float* b, int32_t n, BandScratch& s) noexcept
{
    oldestFirst(n, runs.diffuser, [&](int32_t at, int32_t len) {
        diffuseRun(band.diffuser, x + at, s.diffused + at, len, s.work0, s.work1);
    });
    oldestFirst(n, runs.tankA, [&](int32_t at, int32_t len) { tankSamples(band.tankA, s.diffused + at, a + at, len); });
    oldestFirst(n, runs.tankB, [&](int32_t at, int32_t len) { tankSamples(band.tankB, s.diffused + at, b + at, len); });
}

// y = float(double(p) + q) and y = float(double(p) + q + r).
void addBands(const float* p, const float* q, float* y, int32_t n) noexcept
{
    overRun(
        n, [&](int32_t j) { store(y + j, load(p + j) + load(q + j)); },
        [&](int32_t j) { y[j] = static_cast<float>(static_cast<double>(p[j]) + q[j]); });
}

void addBands(const float* p, const float* q, const float* r, float* y, int32_t n) noexcept
{
    overRun(
        n, [&](int32_t j) { store(y + j, load(p + j) + load(q + j) + load(r + j)); },
        [&](int32_t j) { y[j] = static_cast<float>(static_cast<double>(p[j]) + q[j] + r[j]); });
}

// ---- The engine over one run

struct Runs {
    BandRuns low;
    BandRuns mid;
    BandRuns high;
};

struct Scratch {
    alignas(64) float input[C];
    alignas(64) float shelved[C];
    alignas(64) float bandLow[C];
    alignas(64) float bandMid[C];
    alignas(64) float bandHigh[C];
    alignas(64) float left[3][C];
    alignas(64) float right[3][C];
    alignas(64) float wetLeft[C];
    alignas(64) float wetRight[C];
    alignas(64) float sequence[C + maxFirRing];
    BandScratch band;
};

// Engine samples from s.input (newest first) to the wet pair in s.wetLeft, s.wetRight.
template <int32_t bands>
void engineRun(EngineView& v, const Runs& runs, Scratch& s, int32_t n) noexcept
{
    runDelay(v.predelay, s.input, s.shelved, n);
    runShelves(v.lowShelf, v.highShelf, s.shelved, n);
    const float* const q = s.shelved;

    if constexpr (bands == 0) {
        runBand(v.mid, runs.mid, q, s.wetLeft, s.wetRight, n, s.band);
    } else if constexpr (bands == 1) {
        // low, and rest = delayed input - low
        runLowPass(*v.lowPass, q, s.bandLow, n);
        runDelay(v.inputDelay, q, s.bandMid, n);
        difference(s.bandMid, s.bandLow, s.bandMid, n);
        runBand(v.low, runs.low, s.bandLow, s.left[0], s.right[0], n, s.band);
        runBand(v.mid, runs.mid, s.bandMid, s.left[1], s.right[1], n, s.band);
        addBands(s.left[0], s.left[1], s.wetLeft, n);
        addBands(s.right[0], s.right[1], s.wetRight, n);
    } else if constexpr (bands == 2) {
        // high, and rest = delayed input - high
        runHighPass(v.highPass, q, s.bandHigh, n, s.sequence);
        runDelay(v.restDelay, q, s.bandMid, n);
        difference(s.bandMid, s.bandHigh, s.bandMid, n);
        runBand(v.mid, runs.mid, s.bandMid, s.left[1], s.right[1], n, s.band);
        runBand(v.high, runs.high, s.bandHigh, s.left[2], s.right[2], n, s.band);
        addBands(s.left[1], s.left[2], s.wetLeft, n);
        addBands(s.right[1], s.right[2], s.wetRight, n);
    } else {
        // l = low-pass; r = delayed input - l; low = l delayed; high = high-pass of r;
        // mid = r delayed - high. bandLow holds l, then low; input (free by now) holds r.
        float* const l = s.bandHigh;
        float* const r = s.input;
        runLowPass(*v.lowPass, q, l, n);
        runDelay(v.inputDelay, q, r, n);
        difference(r, l, r, n);
        runDelay(v.lowBandDelay, l, s.bandLow, n);
        runHighPass(v.highPass, r, s.bandHigh, n, s.sequence);
        runDelay(v.restDelay, r, s.bandMid, n);
        difference(s.bandMid, s.bandHigh, s.bandMid, n);
        runBand(v.low, runs.low, s.bandLow, s.left[0], s.right[0], n, s.band);
        runBand(v.mid, runs.mid, s.bandMid, s.left[1], s.right[1], n, s.band);
        runBand(v.high, runs.high, s.bandHigh, s.left[2], s.right[2], n, s.band);
        addBands(s.left[0], s.left[1], s.left[2], s.wetLeft, n);
        addBands(s.right[0], s.right[1], s.right[2], s.wetRight, n);
    }
}

template <int32_t bands, bool replacing>
int32_t kernel(EngineView& v, const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    Runs runs {};
    if constexpr (bands == 1 || bands == 3)
        runs.low = bandRuns(v.low);
    runs.mid = bandRuns(v.mid);
    if constexpr (bands == 2 || bands == 3)
        runs.high = bandRuns(v.high);

    Scratch s;
    int32_t samples = 0;
    if (!v.halfRate) {
        for (int32_t at = 0; at < frames; at += C) {
            const int32_t n = smaller(C, frames - at);
            sumInputs(inL + at, inR + at, s.input, n);
            engineRun<bands>(v, runs, s, n);
            mixFullRate<replacing>(inL + at, inR + at, outL + at, outR + at, s.wetLeft, s.wetRight, n, v.wet, v.dry);
            samples += n;
        }
    } else {
        // At most C engine samples per run of host frames.
        for (int32_t at = 0; at < frames;) {
            const int32_t n = smaller(2 * C - 1, frames - at);
            const int32_t k = pairInputs(v, inL + at, inR + at, n, s.input);
            if (k > 0)
                engineRun<bands>(v, runs, s, k);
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
        storeFloats(out + j, narrow(guard(v)));
    }
    for (; j < n; ++j)
        out[j] = guardOne(in[j]);
}

}  // namespace

extern const FastKernels kernels;
const FastKernels kernels = {
    {
        {&kernel<0, false>, &kernel<0, true>},
        {&kernel<1, false>, &kernel<1, true>},
        {&kernel<2, false>, &kernel<2, true>},
        {&kernel<3, false>, &kernel<3, true>},
    },
    &guardValues,
};

}  // namespace tessivane::TESSIVANE_SIMD_NAMESPACE
