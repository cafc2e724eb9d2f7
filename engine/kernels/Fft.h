// The block kernels' real FFT and the low-pass's block convolution: engine/RealFft.h's
// transform with every butterfly, split step and product formed by the same operations in the
// same order, vectorised over the butterflies of a stage (2W floats to a vector).
// Part of the body of engine/kernels/EngineRun.h, inside its namespace.

// Floats per vector of the transform, and the vector types.
constexpr int32_t WF = 2 * W;
using VW = float __attribute__((vector_size(4 * WF)));
using VWI = int32_t __attribute__((vector_size(4 * WF)));

inline VW loadWide(const float* p) noexcept
{
    return loadLanes<VW>(p);
}

inline void storeWide(float* p, VW v) noexcept
{
    storeLanes(p, v);
}

// Lane t of the result is lane pick(t) of the 2WF lanes a then b.
template <typename Pick, int32_t... T>
inline VW pickLanes(VW a, VW b, std::integer_sequence<int32_t, T...>) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector(a, b, Pick::lane(T)...);
#else
    return __builtin_shuffle(a, b, VWI {Pick::lane(T)...});
#endif
}

template <typename Pick>
inline VW pick(VW a, VW b) noexcept
{
    return pickLanes<Pick>(a, b, std::make_integer_sequence<int32_t, WF> {});
}

// Of 2WF consecutive values (a then b), in runs of 2H: the first H of each run (first = true)
// or the last H, and the way back from those two halves to the runs.
template <int32_t H, bool first>
struct HalfOfRuns {
    static constexpr int32_t lane(int32_t t) { return 2 * H * (t / H) + t % H + (first ? 0 : H); }
};

template <int32_t H, bool second>
struct RunsOfHalves {
    static constexpr int32_t lane(int32_t t)
    {
        const int32_t e = t + (second ? WF : 0);
        return e % (2 * H) < H ? H * (e / (2 * H)) + e % (2 * H) : WF + H * (e / (2 * H)) + e % (2 * H) - H;
    }
};

struct ReversedLanes {
    static constexpr int32_t lane(int32_t t) { return WF - 1 - t; }
};

struct EvenLanes {
    static constexpr int32_t lane(int32_t t) { return 2 * t; }
};

struct OddLanes {
    static constexpr int32_t lane(int32_t t) { return 2 * t + 1; }
};

template <bool low>
struct InterleavedLanes {
    static constexpr int32_t lane(int32_t t) { return (t % 2 ? WF : 0) + t / 2 + (low ? 0 : WF / 2); }
};

// WF complex values at p, interleaved, as real and imaginary parts, and back.
struct Complexes {
    VW re;
    VW im;
};

inline Complexes loadComplexes(const float* p) noexcept
{
    const VW a = loadWide(p);
    const VW b = loadWide(p + WF);
    return {pick<EvenLanes>(a, b), pick<OddLanes>(a, b)};
}

inline void storeComplexes(float* p, VW re, VW im) noexcept
{
    storeWide(p, pick<InterleavedLanes<true>>(re, im));
    storeWide(p + WF, pick<InterleavedLanes<false>>(re, im));
}

inline VW reversedWide(VW v) noexcept
{
    return pick<ReversedLanes>(v, v);
}

// Stage H (butterflies H apart) one butterfly at a time, as engine/RealFft.cpp runs it.
inline void stageOneByOne(float* re, float* im, int32_t points, int32_t half, const float* cosines, const float* sines,
                          float sign) noexcept
{
    for (int32_t start = 0; start < points; start += 2 * half) {
        for (int32_t j = 0; j < half; ++j) {
            const int32_t a = start + j;
            const int32_t b = a + half;
            if (half == 1) {
                const float br = re[b];
                const float bi = im[b];
                re[b] = re[a] - br;
                im[b] = im[a] - bi;
                re[a] += br;
                im[a] += bi;
            } else {
                const float wr = cosines[half + j];
                const float wi = sign * sines[half + j];
                const float tr = re[b] * wr - im[b] * wi;
                const float ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

// Stage H < WF: the butterflies of 2WF values at a time, their halves gathered by lanes.
template <int32_t H>
inline void stageInLanes(float* re, float* im, int32_t points, const float* cosines, const float* sines,
                         float sign) noexcept
{
    if (points < 2 * WF) {
        stageOneByOne(re, im, points, H, cosines, sines, sign);
        return;
    }
    VW wr {};
    VW wi {};
    if constexpr (H > 1) {
        for (int32_t t = 0; t < WF; ++t) {
            wr[t] = cosines[H + t % H];
            wi[t] = sign * sines[H + t % H];
        }
    }
    for (int32_t e = 0; e < points; e += 2 * WF) {
        const VW r0 = loadWide(re + e);
        const VW r1 = loadWide(re + e + WF);
        const VW i0 = loadWide(im + e);
        const VW i1 = loadWide(im + e + WF);
        const VW ar = pick<HalfOfRuns<H, true>>(r0, r1);
        const VW ai = pick<HalfOfRuns<H, true>>(i0, i1);
        const VW br = pick<HalfOfRuns<H, false>>(r0, r1);
        const VW bi = pick<HalfOfRuns<H, false>>(i0, i1);
        VW tr;
        VW ti;
        if constexpr (H == 1) {
            tr = br;
            ti = bi;
        } else {
            tr = br * wr - bi * wi;
            ti = br * wi + bi * wr;
        }
        const VW nbr = ar - tr;
        const VW nbi = ai - ti;
        const VW nar = ar + tr;
        const VW nai = ai + ti;
        storeWide(re + e, pick<RunsOfHalves<H, false>>(nar, nbr));
        storeWide(re + e + WF, pick<RunsOfHalves<H, true>>(nar, nbr));
        storeWide(im + e, pick<RunsOfHalves<H, false>>(nai, nbi));
        storeWide(im + e + WF, pick<RunsOfHalves<H, true>>(nai, nbi));
    }
}

// Stage `half` >= WF: WF butterflies side by side from consecutive values.
inline void stageInVectors(float* re, float* im, int32_t points, int32_t half, const float* cosines, const float* sines,
                           float sign) noexcept
{
    for (int32_t start = 0; start < points; start += 2 * half) {
        for (int32_t j = 0; j < half; j += WF) {
            const VW wr = loadWide(cosines + half + j);
            const VW wi = sign * loadWide(sines + half + j);
            float* const ar = re + start + j;
            float* const ai = im + start + j;
            float* const br = ar + half;
            float* const bi = ai + half;
            const VW xr = loadWide(br);
            const VW xi = loadWide(bi);
            const VW tr = xr * wr - xi * wi;
            const VW ti = xr * wi + xi * wr;
            const VW yr = loadWide(ar);
            const VW yi = loadWide(ai);
            storeWide(br, yr - tr);
            storeWide(bi, yi - ti);
            storeWide(ar, yr + tr);
            storeWide(ai, yi + ti);
        }
    }
}

// The complex transform of `points` values interleaved in data, in place: the values in
// bit-reversed order, then the radix-2 stages of decimation in time.
void complexTransform(const FftTablesView& t, float* data, int32_t points, bool backward) noexcept
{
    alignas(64) float re[maxFftSize / 2];
    alignas(64) float im[maxFftSize / 2];
    int32_t bits = 0;
    while ((1 << bits) < points)
        ++bits;
    const int32_t shift = t.tableBits - bits;
    for (int32_t j = 0; j < points; ++j) {
        const int32_t r = t.bitReverse[j] >> shift;
        re[r] = data[2 * j];
        im[r] = data[2 * j + 1];
    }
    const float sign = backward ? -1.0f : 1.0f;
    stageInLanes<1>(re, im, points, t.cosines, t.sines, sign);
    if (points >= 4)
        stageInLanes<2>(re, im, points, t.cosines, t.sines, sign);
    int32_t half = 4;
    if constexpr (WF > 4) {
        if (points > 4)
            stageInLanes<4>(re, im, points, t.cosines, t.sines, sign);
        half = 8;
    }
    if constexpr (WF > 8) {
        if (points > 8)
            stageInLanes<8>(re, im, points, t.cosines, t.sines, sign);
        half = 16;
    }
    for (; half < points; half *= 2)
        stageInVectors(re, im, points, half, t.cosines, t.sines, sign);
    int32_t j = 0;
    for (; j + WF <= points; j += WF)
        storeComplexes(data + 2 * j, loadWide(re + j), loadWide(im + j));
    for (; j < points; ++j) {
        data[2 * j] = re[j];
        data[2 * j + 1] = im[j];
    }
}

// The pairs of a split step, X[k] and X[m - k] for k in [k0, k0 + WF), lane by lane: none of
// them the middle one, so the two runs of values lie apart.
struct SplitPairs {
    float* p;
    float* q;
    Complexes x;   // X[k]
    Complexes y;   // X[m - k]
};

inline SplitPairs loadPairs(float* data, int32_t m, int32_t k0) noexcept
{
    float* const p = data + 2 * k0;
    float* const q = data + 2 * (m - k0 - WF + 1);
    const Complexes y = loadComplexes(q);
    return {p, q, loadComplexes(p), {reversedWide(y.re), reversedWide(y.im)}};
}

inline void storePairs(const SplitPairs& s, VW xr, VW xi, VW yr, VW yi) noexcept
{
    storeComplexes(s.p, xr, xi);
    storeComplexes(s.q, reversedWide(yr), reversedWide(yi));
}

// The split step of the forward transform for WF pairs, and for one pair alone.
inline void forwardSplit(const FftTablesView& t, float* data, int32_t m, int32_t k0) noexcept
{
    const SplitPairs s = loadPairs(data, m, k0);
    const VW half = VW {} + 0.5f;
    const VW er = half * (s.x.re + s.y.re);
    const VW ei = half * (s.x.im - s.y.im);
    const VW orr = half * (s.x.im + s.y.im);
    const VW oi = (VW {} - 0.5f) * (s.x.re - s.y.re);
    const VW wr = loadWide(t.cosines + m + k0);
    const VW wi = loadWide(t.sines + m + k0);
    const VW tr = wr * orr - wi * oi;
    const VW ti = wr * oi + wi * orr;
    storePairs(s, er + tr, ei + ti, er - tr, ti - ei);
}

inline void forwardSplitOne(const FftTablesView& t, float* data, int32_t m, int32_t k) noexcept
{
    float* const p = data + 2 * k;
    float* const q = data + 2 * (m - k);
    const float er = 0.5f * (p[0] + q[0]);
    const float ei = 0.5f * (p[1] - q[1]);
    const float orr = 0.5f * (p[1] + q[1]);
    const float oi = -0.5f * (p[0] - q[0]);
    const float wr = t.cosines[m + k];
    const float wi = t.sines[m + k];
    const float tr = wr * orr - wi * oi;
    const float ti = wr * oi + wi * orr;
    p[0] = er + tr;
    p[1] = ei + ti;
    q[0] = er - tr;
    q[1] = ti - ei;
}

// n real samples in, packed spectrum out (engine/RealFft.h).
void realForward(const FftTablesView& t, float* data, int32_t n) noexcept
{
    const int32_t m = n / 2;
    complexTransform(t, data, m, false);
    const float z0r = data[0];
    const float z0i = data[1];
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
    int32_t k = 1;
    // Pairs before the middle, WF at a time while their two runs stay apart.
    for (; k + WF - 1 < m / 2; k += WF)
        forwardSplit(t, data, m, k);
    for (; k <= m / 2; ++k)
        forwardSplitOne(t, data, m, k);
}

inline void inverseSplit(const FftTablesView& t, float* data, int32_t m, int32_t k0) noexcept
{
    const SplitPairs s = loadPairs(data, m, k0);
    const VW sr = s.x.re + s.y.re;
    const VW si = s.x.im - s.y.im;
    const VW dr = s.x.re - s.y.re;
    const VW di = s.x.im + s.y.im;
    const VW wr = loadWide(t.cosines + m + k0);
    const VW wi = -loadWide(t.sines + m + k0);
    const VW tr = wr * dr - wi * di;
    const VW ti = wr * di + wi * dr;
    storePairs(s, sr - ti, si + tr, sr + ti, tr - si);
}

inline void inverseSplitOne(const FftTablesView& t, float* data, int32_t m, int32_t k) noexcept
{
    float* const p = data + 2 * k;
    float* const q = data + 2 * (m - k);
    const float sr = p[0] + q[0];
    const float si = p[1] - q[1];
    const float dr = p[0] - q[0];
    const float di = p[1] + q[1];
    const float wr = t.cosines[m + k];
    const float wi = -t.sines[m + k];
    const float tr = wr * dr - wi * di;
    const float ti = wr * di + wi * dr;
    p[0] = sr - ti;
    p[1] = si + tr;
    q[0] = sr + ti;
    q[1] = tr - si;
}

// Packed spectrum in, n times the real signal out (engine/RealFft.h).
void realInverse(const FftTablesView& t, float* data, int32_t n) noexcept
{
    const int32_t m = n / 2;
    const float x0 = data[0];
    const float xm = data[1];
    data[0] = x0 + xm;
    data[1] = x0 - xm;
    int32_t k = 1;
    for (; k + WF - 1 < m / 2; k += WF)
        inverseSplit(t, data, m, k);
    for (; k <= m / 2; ++k)
        inverseSplitOne(t, data, m, k);
    complexTransform(t, data, m, true);
}

// The low-pass's block convolution (engine/BlockConvolver.h): the block whose last input went
// just before `next`, with its second half cleared for the tail, times the kernel's spectrum.
// Returns where the next block's input starts, the start of the other buffer.
float* convolveBlock(const ConvolverView& c, float* next) noexcept
{
    const int32_t b = c.blockSize;
    const int32_t size = 2 * b;
    float* const data = next - b;
    for (int32_t i = b; i < size; ++i)
        data[i] = 0.0f;
    realForward(c.fft, data, size);
    const float* const k = c.spectrum;
    data[0] *= k[0];
    data[1] *= k[1];
    int32_t i = 2;
    for (; i + 2 * WF <= size; i += 2 * WF) {
        const Complexes x = loadComplexes(data + i);
        const Complexes g = loadComplexes(k + i);
        storeComplexes(data + i, x.re * g.re - x.im * g.im, x.re * g.im + x.im * g.re);
    }
    for (; i < size; i += 2) {
        const float kr = k[i];
        const float ki = k[i + 1];
        const float xr = data[i];
        const float xi = data[i + 1];
        data[i] = xr * kr - xi * ki;
        data[i + 1] = xr * ki + xi * kr;
    }
    realInverse(c.fft, data, size);
    return data == c.startA ? c.startB : c.startA;
}
