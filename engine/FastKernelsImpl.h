// The block kernels, once per instruction set: engine/FastKernels{Generic,Avx2,Avx512}.cpp
// define TESSIVANE_SIMD_WIDTH (doubles per vector) and TESSIVANE_SIMD_NAMESPACE, then include
// this file. Not a header of its own.
//
// Everything here has internal linkage and calls no inline function of another header that has
// external linkage (the single-value guards it shares with the engine are static): such a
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
// shelves are recursive from one sample to the next; they run sample by sample in two lanes,
// ahead of the rest, whose work fills the waits of their recursion.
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
#include "engine/SampleGuard.h"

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

// a mod m for m > 0, for any a; without a division in the usual case of one wrap at most.
inline int32_t wrapIndex(int32_t a, int32_t m) noexcept
{
    if (a >= 0 && a < m)
        return a;
    if (a < 0 && a >= -m)
        return a + m;
    if (a >= m && a < 2 * m)
        return a - m;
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

// Lanes picked from the 2W lanes of a then b: select<K...> takes lane K of that sequence.
template <int32_t... K>
inline VF select(VF a, VF b) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector(a, b, K...);
#else
    return __builtin_shuffle(a, b, VI {K...});
#endif
}

template <int32_t... I>
inline VF evenLanes(VF a, VF b, std::integer_sequence<int32_t, I...>) noexcept
{
    return select<(2 * I)...>(a, b);
}

template <int32_t... I>
inline VF oddLanes(VF a, VF b, std::integer_sequence<int32_t, I...>) noexcept
{
    return select<(2 * I + 1)...>(a, b);
}

template <int32_t... I>
inline VF interleaveLow(VF a, VF b, std::integer_sequence<int32_t, I...>) noexcept
{
    return select<(I % 2 ? W + I / 2 : I / 2)...>(a, b);
}

template <int32_t... I>
inline VF interleaveHigh(VF a, VF b, std::integer_sequence<int32_t, I...>) noexcept
{
    return select<(I % 2 ? W + W / 2 + I / 2 : W / 2 + I / 2)...>(a, b);
}

// 2W consecutive values a then b, split into those at even and at odd positions, and back.
struct Split {
    VF even;
    VF odd;
};

inline Split deinterleave(VF a, VF b) noexcept
{
    return {evenLanes(a, b, std::make_integer_sequence<int32_t, W> {}),
            oddLanes(a, b, std::make_integer_sequence<int32_t, W> {})};
}

inline void storeInterleaved(float* p, VF even, VF odd) noexcept
{
    storeFloats(p, interleaveLow(even, odd, std::make_integer_sequence<int32_t, W> {}));
    storeFloats(p + W, interleaveHigh(even, odd, std::make_integer_sequence<int32_t, W> {}));
}

// The denormal guard of engine/Denormal.h, lane by lane, and the rounding to float together: a
// magnitude below the lower bound or not below the upper one (or not a number) clears the value
// to +0. The rounding runs beside the test, and the test's mask then clears the rounded lanes
// (+0 either way). Quicker from value to float than the one after the other, which matters in
// the recursions.
inline VF guardNarrow(VD v) noexcept
{
    const VD magnitude = (VD)((VB)v & (VB {} + 0x7fffffffffffffffLL));
    const VB keep = (VB)(magnitude >= splat(denormalBound)) & (VB)(magnitude < splat(feedbackBound));
    if constexpr (W == 4) {
        // AVX2 narrows a mask of four 64-bit lanes in five instructions: mask first there.
        return narrow((VD)((VB)v & keep));
    } else {
        return (VF)((VI)narrow(v) & __builtin_convertvector(keep, VI));
    }
}

// The largest float, as float and as double.
constexpr float largestFloat = __FLT_MAX__;
constexpr double largestFloatD = __FLT_MAX__;

// A host sample as the engine takes it in (engine/SampleGuard.h): not finite is silence.
inline VF usable(VF x) noexcept
{
    const VF magnitude = (VF)((VI)x & (VI {} + 0x7fffffff));
    return (VF)((VI)x & (VI)(magnitude <= (VF {} + largestFloat)));
}

inline float usableOne(float x) noexcept
{
    return __builtin_fabsf(x) <= largestFloat ? x : 0.0f;
}

// A mix as the host receives it (engine/SampleGuard.h): beyond the float range it stays at
// the largest float; a NaN passes.
inline VF saturated(VD y) noexcept
{
    const VD top = splat(largestFloatD);
    const VD bottom = splat(-largestFloatD);
    const VB below = (VB)(y < bottom);
    const VB above = (VB)(y > top);
    const VB inside = ~(below | above);
    return narrow((VD)(((VB)y & inside) | ((VB)bottom & below) | ((VB)top & above)));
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

inline Stretch stretchOf(const RingView& ring, const float* position, int32_t n) noexcept
{
    return {ring.data, ring.size, static_cast<int32_t>(position - ring.data) - n + 1};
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

// A cursor's position n samples on (n < size): back n floats, wrapped once.
inline void moveBack(float*& position, const RingView& ring, int32_t n) noexcept
{
    const int32_t at = static_cast<int32_t>(position - ring.data) - n;
    position = ring.data + (at < 0 ? at + ring.size : at);
}

// n floats from one array to another that it does not overlap: in line, since the runs are
// short and a library call costs as much as the copy.
inline void copyFloats(float* to, const float* from, int32_t n) noexcept
{
    int32_t j = 0;
    for (; j + W <= n; j += W)
        storeFloats(to + j, loadFloats(from + j));
    for (; j < n; ++j)
        to[j] = from[j];
}

// Copies n floats (n <= size) from the ring, starting at index `from` (any integer).
inline void copyFromRing(const float* ring, int32_t size, int32_t from, float* to, int32_t n) noexcept
{
    const int32_t at = wrapIndex(from, size);
    const int32_t first = smaller(n, size - at);
    copyFloats(to, ring + at, first);
    copyFloats(to + first, ring, n - first);
}

inline void copyToRing(float* ring, int32_t size, int32_t to, const float* from, int32_t n) noexcept
{
    const int32_t at = wrapIndex(to, size);
    const int32_t first = smaller(n, size - at);
    copyFloats(ring + at, from, first);
    copyFloats(ring, from + first, n - first);
}

// ---- Inputs and outputs

// x = left + right of the usable samples, itself made usable (two huge samples may add up to
// infinity), newest first.
void sumInputs(const float* left, const float* right, float* x, int32_t n) noexcept
{
    int32_t t = 0;
    for (; t + W <= n; t += W)
        storeFloats(x + n - t - W, reversed(usable(usable(loadFloats(left + t)) + usable(loadFloats(right + t)))));
    for (; t < n; ++t)
        x[n - 1 - t] = usableOne(usableOne(left[t]) + usableOne(right[t]));
}

// Each output is its usable input times dry plus the wet sample times wet, added to the output
// or written, saturated. The host may pass one array as input and output: every element is read before it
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
        const VD ml = vDry * widen(usable(loadFloats(inL + t))) + vWet * yl;
        const VD mr = vDry * widen(usable(loadFloats(inR + t))) + vWet * yr;
        if constexpr (replacing) {
            storeFloats(outL + t, saturated(ml));
            storeFloats(outR + t, saturated(mr));
        } else {
            storeFloats(outL + t, saturated(load(outL + t) + ml));
            storeFloats(outR + t, saturated(load(outR + t) + mr));
        }
    }
    for (; t < n; ++t) {
        const double ml = dry * usableOne(inL[t]) + wet * static_cast<double>(wetL[n - 1 - t]);
        const double mr = dry * usableOne(inR[t]) + wet * static_cast<double>(wetR[n - 1 - t]);
        if constexpr (replacing) {
            outL[t] = saturatedSample(ml);
            outR[t] = saturatedSample(mr);
        } else {
            outL[t] = saturatedSample(outL[t] + ml);
            outR[t] = saturatedSample(outR[t] + mr);
        }
    }
}

// Half rate: the engine runs on the mean of each pair of input sums, the pairing carried
// across blocks. Returns the engine samples of these n frames, newest first in x. W pairs at a
// time once the frames are in step with the pairs.
int32_t pairInputs(EngineView& v, const float* inL, const float* inR, int32_t n, float* x) noexcept
{
    const int32_t samples = (n + (v.oddPhase ? 1 : 0)) / 2;
    bool second = v.oddPhase;
    float stash = v.stashedSum;
    int32_t k = 0;  // engine samples so far
    auto one = [&](int32_t t) {
        const float l = usableOne(inL[t]);
        const float r = usableOne(inR[t]);
        if (!second) {
            stash = usableOne(l + r);
        } else {
            const double sum = static_cast<double>(l) + r + stash;
            x[samples - 1 - k++] = usableOne(static_cast<float>(sum * 0.5));
        }
        second = !second;
    };
    int32_t t = 0;
    if (second && t < n)
        one(t++);  // the second frame of a pair begun in the last block
    for (; t + 2 * W <= n; t += 2 * W) {
        const Split l = deinterleave(usable(loadFloats(inL + t)), usable(loadFloats(inL + t + W)));
        const Split r = deinterleave(usable(loadFloats(inR + t)), usable(loadFloats(inR + t + W)));
        const VF stashes = usable(l.even + r.even);
        const VD sums = widen(l.odd) + widen(r.odd) + widen(stashes);
        storeFloats(x + samples - k - W, reversed(usable(narrow(sums * splat(0.5)))));
        k += W;
        stash = stashes[W - 1];
    }
    for (; t < n; ++t)
        one(t);
    v.stashedSum = stash;
    return samples;
}

// The first frame of a pair plays the held engine sample, the second the mean of it and the
// new one, which is then held. The wet arrays hold the engine samples newest first and one
// free float after them, where the held ones go.
template <bool replacing>
void mixHalfRate(EngineView& v, const float* inL, const float* inR, float* outL, float* outR, float* wetL,
                 float* wetR, int32_t n, int32_t samples) noexcept
{
    const double wet = v.wet;
    const double dry = v.dry;
    bool second = v.oddPhase;
    wetL[samples] = v.heldWetLeft;
    wetR[samples] = v.heldWetRight;
    int32_t k = 0;  // the next engine sample; the held one is k - 1
    auto held = [&](const float* y) -> float { return y[samples - k]; };
    auto one = [&](int32_t t) {
        double yl;
        double yr;
        if (!second) {
            yl = held(wetL);
            yr = held(wetR);
        } else {
            yl = 0.5 * (static_cast<double>(held(wetL)) + wetL[samples - 1 - k]);
            yr = 0.5 * (static_cast<double>(held(wetR)) + wetR[samples - 1 - k]);
            ++k;
        }
        second = !second;
        const double ml = dry * usableOne(inL[t]) + wet * yl;
        const double mr = dry * usableOne(inR[t]) + wet * yr;
        if constexpr (replacing) {
            outL[t] = saturatedSample(ml);
            outR[t] = saturatedSample(mr);
        } else {
            outL[t] = saturatedSample(outL[t] + ml);
            outR[t] = saturatedSample(outR[t] + mr);
        }
    };
    const VD vWet = splat(wet);
    const VD vDry = splat(dry);
    const VD half = splat(0.5);
    auto channel = [&](const float* in, float* out, const float* y) {
        // Engine samples k .. k + W - 1 and the ones before each.
        const VD now = widen(reversed(loadFloats(y + samples - k - W)));
        const VD before = widen(reversed(loadFloats(y + samples - k - W + 1)));
        const Split x = deinterleave(usable(loadFloats(in)), usable(loadFloats(in + W)));
        const VD first = vDry * widen(x.even) + vWet * before;
        const VD next = vDry * widen(x.odd) + vWet * (half * (before + now));
        if constexpr (replacing) {
            storeInterleaved(out, saturated(first), saturated(next));
        } else {
            const Split o = deinterleave(loadFloats(out), loadFloats(out + W));
            storeInterleaved(out, saturated(widen(o.even) + first), saturated(widen(o.odd) + next));
        }
    };
    int32_t t = 0;
    if (second && t < n)
        one(t++);
    for (; t + 2 * W <= n; t += 2 * W) {
        channel(inL + t, outL + t, wetL);
        channel(inR + t, outR + t, wetR);
        k += W;
    }
    for (; t < n; ++t)
        one(t);
    v.oddPhase = second;
    v.heldWetLeft = held(wetL);
    v.heldWetRight = held(wetR);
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
        copyFloats(y, x + delay, n - delay);
        copyFromRing(ring, size, d.newest + 1, y + n - delay, delay);
    } else {
        copyFromRing(ring, size, d.newest + 1 + delay - n, y, n);
    }
    // Only the newest `size` samples of the run survive in the ring.
    copyToRing(ring, size, d.newest - n + 1, x, smaller(n, size));
    d.newest = wrapIndex(d.newest - n, size);
}

// The shelves one sample at a time, as the recursion demands, both in one pair of lanes: lane 0
// runs the low shelf at sample t while lane 1 runs the high shelf at t - 2 on the low shelf's
// output of two steps before. (One step before would put the low shelf's whole step into the
// high shelf's path from one step to the next; two steps apart the pair is as quick as one
// shelf.) The pairs of each step are kept for the two after it.
//
// The recursion keeps the processor waiting most of each step, so the pipeline is advanced a
// few steps at a time between pieces of the rest of the engine's work on earlier samples, which
// then runs in those waits. Samples are read from and written back to a (newest first).
class ShelfPipeline {
public:
    ShelfPipeline(ShelfView& lowView, ShelfView& highView, float* samples, int32_t count) noexcept
        : low(lowView), high(highView), a(samples), n(count), lc {low.b0, low.b1, low.b2, low.a1, low.a2},
          hc {high.b0, high.b1, high.b2, high.a1, high.a2}, b0 {lc.b0, hc.b0}, b1 {lc.b1, hc.b1},
          b2 {lc.b2, hc.b2}, a1 {lc.a1, hc.a1}, a2 {lc.a2, hc.a2},
          // What came before the run; lane 1 is taken from the high shelf at step 2.
          x1 {low.x1, low.x1}, x2 {low.x2, low.x2}, y1 {low.y1, low.y1}, y2 {low.y2, low.y2}
    {
    }

    /// Runs the steps before `until` (at most n); the outputs of samples before until - 2 are
    /// then in place.
    [[gnu::always_inline]] void runTo(int32_t until) noexcept
    {
        // The low shelf alone at samples 0 and 1; lane 1 then starts from the high shelf's state.
        for (; t < 2 && t < until; ++t) {
            const double x = input(t);
            const double e = step(lc, x, x1[0], x2[0], y1[0], y2[0]);
            x2 = x1;
            x1 = Pair {x, t == 0 ? high.x2 : high.x1};
            y2 = y1;
            y1 = Pair {e, t == 0 ? high.y2 : high.y1};
        }
        // x1, x2, y1, y2: the pairs of the step before and the one before that.
        Pair px1 = x1, px2 = x2, py1 = y1, py2 = y2;
        for (; t < until; ++t) {
            const Pair x = {input(t), py2[0]};
            const Pair y = roundTrip(b0 * x + b1 * px1 + b2 * px2 - a1 * py1 - a2 * py2);
            px2 = px1;
            px1 = x;
            py2 = py1;
            py1 = y;
            output(t - 2, y[1]);
        }
        x1 = px1;
        x2 = px2;
        y1 = py1;
        y2 = py2;
    }

    /// Runs the rest: all n outputs in place, the states written back to the views. Once; later
    /// calls do nothing.
    void finish() noexcept
    {
        if (finished)
            return;
        finished = true;
        runTo(n);
        // The high shelf alone at its last two samples (one, when the run has one), on the low
        // shelf's outputs at n - 2 and n - 1.
        const bool one = n == 1;
        double hx1 = one ? high.x1 : x1[1];
        double hx2 = one ? high.x2 : x2[1];
        double hy1 = one ? high.y1 : y1[1];
        double hy2 = one ? high.y2 : y2[1];
        for (int32_t u = one ? 0 : n - 2; u < n; ++u) {
            const double e = u == n - 1 ? y1[0] : y2[0];
            const double q = step(hc, e, hx1, hx2, hy1, hy2);
            output(u, q);
            hx2 = hx1;
            hx1 = e;
            hy2 = hy1;
            hy1 = q;
        }
        low.x1 = static_cast<float>(x1[0]);
        low.x2 = static_cast<float>(x2[0]);
        low.y1 = static_cast<float>(y1[0]);
        low.y2 = static_cast<float>(y2[0]);
        high.x1 = static_cast<float>(hx1);
        high.x2 = static_cast<float>(hx2);
        high.y1 = static_cast<float>(hy1);
        high.y2 = static_cast<float>(hy2);
    }

    /// Steps run so far.
    int32_t done() const noexcept { return t; }

private:
    using Pair = double __attribute__((vector_size(16)));
    using PairMask = long long __attribute__((vector_size(16)));
    using FloatPair = float __attribute__((vector_size(8)));
    struct Coefficients {
        double b0, b1, b2, a1, a2;
    };

    // The guard, then through float and back, both lanes; the rounding beside the test, as in
    // guardNarrow.
    static Pair roundTrip(Pair v) noexcept
    {
        using FloatMask = int32_t __attribute__((vector_size(8)));
        const Pair magnitude = (Pair)((PairMask)v & (PairMask {} + 0x7fffffffffffffffLL));
        const PairMask keep = (PairMask)(magnitude >= Pair {denormalBound, denormalBound})
                            & (PairMask)(magnitude < Pair {feedbackBound, feedbackBound});
        const FloatPair f = (FloatPair)((FloatMask)__builtin_convertvector(v, FloatPair)
                                        & __builtin_convertvector(keep, FloatMask));
        return Pair {static_cast<double>(f[0]), static_cast<double>(f[1])};
    }

    // One shelf, one sample: the guarded output as a double.
    static double step(const Coefficients& c, double x, double x1, double x2, double y1, double y2) noexcept
    {
        return guardDenormal(c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2);
    }

    double input(int32_t u) const noexcept { return a[n - 1 - u]; }
    void output(int32_t u, double q) noexcept { a[n - 1 - u] = static_cast<float>(q); }

    ShelfView& low;
    ShelfView& high;
    float* const a;
    const int32_t n;
    const Coefficients lc;
    const Coefficients hc;
    const Pair b0, b1, b2, a1, a2;
    // The pairs of the last two steps: {low input at t, high input at t - 2} and {low output at
    // t, high output at t - 2}.
    Pair x1, x2, y1, y2;
    int32_t t = 0;
    bool finished = false;
};

// Moves the shelves a few steps toward `goal`: called between pieces of the work behind them
// (and between the tap sums' blocks), so that the steps' waits are filled.
struct Pace {
    ShelfPipeline& shelves;
    int32_t goal = 0;
    static constexpr int32_t stride = 4;
    [[gnu::always_inline]] void operator()() noexcept
    {
        const int32_t next = smaller(goal, shelves.done() + stride);
        if (next > shelves.done())
            shelves.runTo(next);
    }
};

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
    copyFloats(sequence, x, n);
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

// The six stages over n <= longestRun samples, x to y (which may be the same array): stage k
// gives v = guard(d - g u) from the value d at its tap and its input u, stores u + g v where it
// stores, and passes v on. All six run on one vector of samples before the next: each element
// meets the stages in their order, and within the run no stage reads what another stores.
void diffuseRun(DiffuserView& d, const float* x, float* y, int32_t n) noexcept
{
    // Stretch 0: where stage 1 stores; stretch k: stage k's tap, where stage k + 1 stores.
    const Stretch stretches[7] = {stretchOf(d.ring, *d.write, n),   stretchOf(d.ring, *d.taps[0], n),
                                  stretchOf(d.ring, *d.taps[1], n), stretchOf(d.ring, *d.taps[2], n),
                                  stretchOf(d.ring, *d.taps[3], n), stretchOf(d.ring, *d.taps[4], n),
                                  stretchOf(d.ring, *d.taps[5], n)};
    double g[6];
    VD vg[6];
    for (int32_t k = 0; k < 6; ++k) {
        g[k] = d.gains[k];
        vg[k] = splat(g[k]);
    }
    forPieces<7>(stretches, n, [&](int32_t j0, int32_t len, float* const (&at)[7]) {
        const float* const in = x + j0;
        float* const out = y + j0;
        int32_t j = 0;
        for (; j + W <= len; j += W) {
            VD u = load(in + j);
            VF v;
#pragma GCC unroll 6
            for (int32_t k = 0; k < 6; ++k) {
                v = guardNarrow(load(at[k + 1] + j) - vg[k] * u);
                const VD vd = widen(v);
                store(at[k] + j, u + vg[k] * vd);
                u = vd;
            }
            storeFloats(out + j, v);
        }
        for (; j < len; ++j) {
            double u = in[j];
            float v = 0.0f;
            for (int32_t k = 0; k < 6; ++k) {
                v = guardDenormal(at[k + 1][j] - g[k] * u);
                at[k][j] = static_cast<float>(u + g[k] * static_cast<double>(v));
                u = v;
            }
            out[j] = v;
        }
    });
    moveBack(*d.write, d.ring, n);
    for (int32_t k = 0; k < 6; ++k)
        moveBack(*d.taps[k], d.ring, n);
}

// y = f + sum over the taps of gain x tap, in tap order, for `len` samples; element j of tap i
// is data[start[i] + j], none of them wrapping. R vectors of samples stay in registers across
// the taps: as many as fit, then fewer for what is left.
constexpr int32_t sums = W >= 8 ? 4 : 8;

template <int32_t R>
inline void sumTapsBlock(float* y, const float* f, const float* data, const int32_t* start, const double* gains,
                         int32_t count, int32_t j) noexcept
{
    VD acc[R];
    for (int32_t r = 0; r < R; ++r)
        acc[r] = load(f + j + r * W);
    for (int32_t i = 0; i < count; ++i) {
        const VD g = splat(gains[i]);
        const float* const p = data + start[i] + j;
#pragma GCC unroll 8
        for (int32_t r = 0; r < R; ++r)
            acc[r] += g * load(p + r * W);
    }
    for (int32_t r = 0; r < R; ++r)
        store(y + j + r * W, acc[r]);
}

void sumTaps(float* y, const float* f, const float* data, const int32_t* start, const double* gains, int32_t count,
             int32_t len, Pace& pace) noexcept
{
    int32_t j = 0;
    for (; j + sums * W <= len; j += sums * W) {
        sumTapsBlock<sums>(y, f, data, start, gains, count, j);
        pace();
    }
    if constexpr (sums > 4) {
        if (j + 4 * W <= len) {
            sumTapsBlock<4>(y, f, data, start, gains, count, j);
            j += 4 * W;
        }
    }
    if (j + 2 * W <= len) {
        sumTapsBlock<2>(y, f, data, start, gains, count, j);
        j += 2 * W;
    }
    auto one = [&](int32_t at) {
        double acc = f[at];
        for (int32_t i = 0; i < count; ++i)
            acc += gains[i] * data[start[i] + at];
        y[at] = static_cast<float>(acc);
    };
    overRun(len - j, [&](int32_t at) { sumTapsBlock<1>(y, f, data, start, gains, count, j + at); },
            [&](int32_t at) { one(j + at); });
}

// A tank over n <= longestRun samples: recirculate and store, then sum the taps.
void tankSamples(TankView& t, const double* gains, const float* x, float* y, int32_t n, Pace& pace) noexcept
{
    const Stretch write = stretchOf(t.ring, *t.write, n);
    const Stretch end = stretchOf(t.ring, *t.end, n);
    const double g = t.endGain;
    const VD vg = splat(g);
    forPieces<2>({write, end}, n, [&](int32_t j0, int32_t len, float* const (&at)[2]) {
        float* const f = at[0];
        const float* const e = at[1];
        const float* const in = x + j0;
        overRun(
            len, [&](int32_t j) { storeFloats(f + j, guardNarrow(load(in + j) + vg * load(e + j))); },
            [&](int32_t j) { f[j] = guardDenormal(in[j] + g * static_cast<double>(e[j])); });
    });

    // Where each tap's stretch starts: its distance after the write position, wrapped once,
    // W taps at a time. Usually no stretch wraps, the lowest start is not negative and the run
    // is one piece.
    float* const data = t.ring.data;
    const int32_t size = t.ring.size;
    const int32_t count = t.count;
    int32_t starts[44];
    const int32_t newest = write.start + n - 1;
    const VI vNewest = VI {} + newest;
    const VI ringSize = VI {} + size;
    const VI back = VI {} + (n - 1);
    VI lowest = VI {} + write.start;
    int32_t i = 0;
    for (; i + W <= count; i += W) {
        VI d;
        __builtin_memcpy(&d, t.distances + i, sizeof d);
        const VI p = vNewest + d;
        const VI st = p - (ringSize & (VI)(p >= ringSize)) - back;
        __builtin_memcpy(starts + i, &st, sizeof st);
        const VI below = (VI)(st < lowest);
        lowest = (st & below) | (lowest & ~below);
    }
    int32_t low = lowest[0];
    for (int32_t k = 1; k < W; ++k)
        low = smaller(low, lowest[k]);
    for (; i < count; ++i) {
        const int32_t p = newest + t.distances[i];
        starts[i] = (p >= size ? p - size : p) - (n - 1);
        low = smaller(low, starts[i]);
    }
    if (low >= 0) {
        sumTaps(y, data + write.start, data, starts, gains, count, n, pace);
    } else {
        // Cut where the write stretch or a tap's stretch wraps.
        int32_t cuts[46];
        int32_t cutCount = 0;
        auto addCut = [&](int32_t start) {
            const int32_t w = -start;
            if (w <= 0 || w >= n)
                return;
            int32_t k = cutCount++;
            while (k > 0 && cuts[k - 1] > w) {
                cuts[k] = cuts[k - 1];
                --k;
            }
            cuts[k] = w;
        };
        addCut(write.start);
        for (int32_t i = 0; i < count; ++i)
            addCut(starts[i]);
        cuts[cutCount] = n;
        int32_t pieceStarts[44];
        int32_t j0 = 0;
        for (int32_t c = 0; c <= cutCount; ++c) {
            const int32_t j1 = cuts[c];
            if (j1 <= j0)
                continue;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t k = starts[i] + j0;
                pieceStarts[i] = k < 0 ? k + size : k;
            }
            sumTaps(y + j0, elementOf(write, j0), data, pieceStarts, gains, count, j1 - j0, pace);
            j0 = j1;
        }
    }
    moveBack(*t.write, t.ring, n);
    moveBack(*t.end, t.ring, n);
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

// What a band's stages take from its view once per call: the longest runs, and the tanks' gains
// as doubles.
struct BandRuns {
    int32_t diffuser;
    int32_t tankA;
    int32_t tankB;
    double gainsA[44];
    double gainsB[44];
};

void widenGains(const TankView& t, double* to) noexcept
{
    int32_t i = 0;
    for (; i + W <= t.count; i += W) {
        const VD g = load(t.gains + i);
        __builtin_memcpy(to + i, &g, sizeof g);
    }
    for (; i < t.count; ++i)
        to[i] = t.gains[i];
}

void prepareBand(const BandView& b, BandRuns& r) noexcept
{
    r.diffuser = smaller(C, b.diffuser.longestRun);
    r.tankA = smaller(C, b.tankA.longestRun);
    r.tankB = smaller(C, b.tankB.longestRun);
    widenGains(b.tankA, r.gainsA);
    widenGains(b.tankB, r.gainsB);
}

// Scratch of one band: the diffused signal.
struct BandScratch {
    alignas(64) float diffused[C];
};

// A band's three stages over [at, at + len): x through the diffuser, then into each tank,
// giving a (left) and b (right), each in runs no longer than it allows.
void diffuseBand(BandView& band, const BandRuns& runs, const float* x, int32_t at, int32_t len, BandScratch& s) noexcept
{
    oldestFirst(len, runs.diffuser, [&](int32_t o, int32_t l) {
        diffuseRun(band.diffuser, x + at + o, s.diffused + at + o, l);
    });
}

void tankBand(TankView& tank, int32_t run, const double* gains, const BandScratch& s, float* y, int32_t at, int32_t len,
              Pace& pace) noexcept
{
    oldestFirst(len, run,
                [&](int32_t o, int32_t l) { tankSamples(tank, gains, s.diffused + at + o, y + at + o, l, pace); });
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
    alignas(64) float wetLeft[C + W];  // one more: the held sample at half rate
    alignas(64) float wetRight[C + W];
    alignas(64) float sequence[C + maxFirRing];
    BandScratch band;
};

// Engine samples from s.input (newest first) to the wet pair in s.wetLeft, s.wetRight. After
// the predelay, the shelves run ahead by a stretch of samples, and the work behind them on the
// stretch before goes in pieces, between which the shelves move on.
constexpr int32_t stretchSamples = 64;

template <int32_t bands>
void engineRun(EngineView& v, const Runs& runs, Scratch& s, int32_t n) noexcept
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

        if constexpr (bands == 0) {
            diffuseBand(v.mid, runs.mid, q, at, len, s.band);
            then();
            tankBand(v.mid.tankA, runs.mid.tankA, runs.mid.gainsA, s.band, s.wetLeft, at, len, pace);
            then();
            tankBand(v.mid.tankB, runs.mid.tankB, runs.mid.gainsB, s.band, s.wetRight, at, len, pace);
        } else {
            if constexpr (bands == 1) {
                // low, and rest = delayed input - low
                runLowPass(*v.lowPass, q + at, s.bandLow + at, len);
                runDelay(v.inputDelay, q + at, s.bandMid + at, len);
                difference(s.bandMid + at, s.bandLow + at, s.bandMid + at, len);
            } else if constexpr (bands == 2) {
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
                runLowPass(*v.lowPass, q + at, l, len);
                runDelay(v.inputDelay, q + at, r, len);
                difference(r, l, r, len);
                runDelay(v.lowBandDelay, l, s.bandLow + at, len);
                runHighPass(v.highPass, r, s.bandHigh + at, len, s.sequence);
                runDelay(v.restDelay, r, s.bandMid + at, len);
                difference(s.bandMid + at, s.bandHigh + at, s.bandMid + at, len);
            }
            then();
            auto band = [&](BandView& b, const BandRuns& r, const float* x, float* left, float* right) {
                diffuseBand(b, r, x, at, len, s.band);
                then();
                tankBand(b.tankA, r.tankA, r.gainsA, s.band, left, at, len, pace);
                then();
                tankBand(b.tankB, r.tankB, r.gainsB, s.band, right, at, len, pace);
                then();
            };
            if constexpr (bands == 1 || bands == 3)
                band(v.low, runs.low, s.bandLow, s.left[0], s.right[0]);
            band(v.mid, runs.mid, s.bandMid, s.left[1], s.right[1]);
            if constexpr (bands == 2 || bands == 3)
                band(v.high, runs.high, s.bandHigh, s.left[2], s.right[2]);
            if constexpr (bands == 1) {
                addBands(s.left[0] + at, s.left[1] + at, s.wetLeft + at, len);
                addBands(s.right[0] + at, s.right[1] + at, s.wetRight + at, len);
            } else if constexpr (bands == 2) {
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

template <int32_t bands, bool replacing>
int32_t kernel(EngineView& v, const float* inL, const float* inR, float* outL, float* outR, int32_t frames) noexcept
{
    Runs runs;
    if constexpr (bands == 1 || bands == 3)
        prepareBand(v.low, runs.low);
    prepareBand(v.mid, runs.mid);
    if constexpr (bands == 2 || bands == 3)
        prepareBand(v.high, runs.high);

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
        storeFloats(out + j, guardNarrow(v));
    }
    for (; j < n; ++j)
        out[j] = guardDenormal(in[j]);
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
