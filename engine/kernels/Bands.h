// The block kernels' bands: the six allpass stages of a diffuser, a tank's recirculation and
// tap sums, each over runs no longer than its shortest loop, and the sum of the bands.
// Part of the body of engine/kernels/EngineRun.h, inside its namespace.

// ---- Asking the caches early
//
// The taps read what their tank wrote a fifth of a second to a second ago, from rings that with
// many instances have long left the core's own caches when a block comes; the diffusers' rings
// too. So as each stage goes over a stretch of samples it asks for the lines of its next
// stretch, which lie just before (the rings are written at descending positions). Asking never
// changes a value, nor faults on an address outside the ring.

// Samples from one stretch of a run to the next.
constexpr int32_t prefetchAhead = shelfLeadSamples;

// Asks for the line that holds the float `back` floats before p (the address is formed as a
// number: it may lie before the ring's storage), to be read or, with `forWrite`, written.
template <bool forWrite = false>
[[gnu::always_inline]] inline void prefetchBefore(const float* p, int32_t back) noexcept
{
    const auto address = reinterpret_cast<uintptr_t>(p) - static_cast<uintptr_t>(back) * sizeof(float);
    __builtin_prefetch(reinterpret_cast<const void*>(address), forWrite ? 1 : 0, 1);
}

// The six stages on Q vectors of samples side by side from element j of a piece: each stage
// on all Q before the next stage, so that the Q chains of dependent steps overlap. Stage k
// reads the stretch that stage k + 1 then stores to, for all Q vectors before that store.
template <int32_t Q, bool paced>
[[gnu::always_inline]] inline void diffuseVectors(float* const (&at)[diffuserStretches], const VD (&vg)[diffuserStages],
                                                  const float* in, float* out, int32_t j, Pace& pace) noexcept
{
    VD u[Q];
    VF v[Q];
    for (int32_t q = 0; q < Q; ++q)
        u[q] = load(in + j + q * W);
    [[maybe_unused]] auto steps = pace.take();
#pragma GCC unroll 6
    for (int32_t k = 0; k < diffuserStages; ++k) {
#pragma GCC unroll 4
        for (int32_t q = 0; q < Q; ++q) {
            v[q] = guardNarrow(load(at[k + 1] + j + q * W) - vg[k] * u[q]);
            const VD vd = widen(v[q]);
            store(at[k] + j + q * W, u[q] + vg[k] * vd);
            u[q] = vd;
        }
        if constexpr (paced)
            steps.one();
    }
    if constexpr (paced)
        pace.put(steps);
    for (int32_t q = 0; q < Q; ++q)
        storeFloats(out + j + q * W, v[q]);
}

// The six stages over one piece of `len` samples in which no stretch wraps: at[0] is where
// stage 1 stores, at[k] stage k's tap, where stage k + 1 stores.
template <bool paced>
void diffusePiece(float* const (&at)[diffuserStretches], const VD (&vg)[diffuserStages], const double (&g)[diffuserStages],
                  const float* in, float* out, int32_t len, Pace& pace) noexcept
{
    int32_t j = 0;
    for (; j + 4 * W <= len; j += 4 * W) {
        // The stages' samples of the next stretch, a line of each per turn.
        if constexpr (4 * W >= 16)
            for (int32_t k = 0; k < diffuserStretches; ++k)
                prefetchBefore(at[k] + j, prefetchAhead);
        diffuseVectors<4, paced>(at, vg, in, out, j, pace);
    }
    for (; j + W <= len; j += W)
        diffuseVectors<1, false>(at, vg, in, out, j, pace);
    for (; j < len; ++j) {
        double u = in[j];
        float v = 0.0f;
        for (int32_t k = 0; k < diffuserStages; ++k) {
            v = guardDenormal(at[k + 1][j] - g[k] * u);
            at[k][j] = static_cast<float>(u + g[k] * static_cast<double>(v));
            u = v;
        }
        out[j] = v;
    }
}

// The six stages over n <= longestRun samples, x to y (which may be the same array): stage k
// gives v = guard(d - g u) from the value d at its tap and its input u, stores u + g v where it
// stores, and passes v on. Each element meets the stages in their order, and within the run no
// stage reads what another stores, so the elements may go in any order.
void diffuseRun(DiffuserView& d, const float* x, float* y, int32_t n, Pace& pace) noexcept
{
    float* const data = d.ring.data;
    const int32_t size = d.ring.size;
    double g[diffuserStages];
    VD vg[diffuserStages];
    for (int32_t k = 0; k < diffuserStages; ++k) {
        g[k] = d.gains[k];
        vg[k] = splat(g[k]);
    }
    // Where the newest sample of the run is stored; the taps lie at their distances after it.
    // Usually no stretch wraps within the run, and it is one piece.
    const int32_t newest = static_cast<int32_t>(d.write - data) - n + 1;
    bool onePiece = newest >= 0;
    float* at[diffuserStretches];
    at[0] = data + (onePiece ? newest : 0);
    for (int32_t k = 0; k < diffuserStages; ++k) {
        int32_t p = newest + d.distances[k];
        if (p >= size)
            p -= size;
        else if (p > size - n)
            onePiece = false;
        at[k + 1] = data + (p >= 0 ? p : 0);
    }
    if (onePiece) {
        if (pace.behind())
            diffusePiece<true>(at, vg, g, x, y, n, pace);
        else
            diffusePiece<false>(at, vg, g, x, y, n, pace);
    } else {
        const int32_t write = newest + n - 1;
        Stretch stretches[diffuserStretches];
        stretches[0] = {data, size, newest};
        for (int32_t k = 0; k < diffuserStages; ++k) {
            const int32_t p = write + d.distances[k];
            stretches[k + 1] = {data, size, (p >= size ? p - size : p) - n + 1};
        }
        forPieces<diffuserStretches>(stretches, n, [&](int32_t j0, int32_t len, float* const (&at)[diffuserStretches]) {
            diffusePiece<false>(at, vg, g, x + j0, y + j0, len, pace);
        });
    }
    moveBack(d.write, d.ring, n);
}

// y = f + sum over the taps of gain x tap, in tap order, for `len` samples; element j of tap i
// is base[offsets[i] + j], none of them wrapping. R vectors of samples stay in registers across
// the taps: as many as fit, then fewer for what is left.
constexpr int32_t sums = W >= 8 ? 4 : 8;

template <int32_t R, bool paced>
inline void sumTapsBlock(float* y, const float* f, const float* base, const int64_t* offsets, const float* gains,
                         int32_t count, int32_t j, Pace& pace) noexcept
{
    VD acc[R];
    for (int32_t r = 0; r < R; ++r)
        acc[r] = load(f + j + r * W);
    const float* const at = base + j;
    [[maybe_unused]] auto steps = pace.take();
#pragma GCC unroll 2
    for (int32_t i = 0; i < count; ++i) {
        const VD g = splat(static_cast<double>(gains[i]));
        const float* const p = at + offsets[i];
        // This tap's samples of the next stretch lie just before (written at lower positions).
        prefetchBefore(p, prefetchAhead);
        prefetchBefore(p, prefetchAhead - 16);
        prefetchBefore(p, prefetchAhead - 31);
#pragma GCC unroll 8
        for (int32_t r = 0; r < R; ++r)
            acc[r] += g * load(p + r * W);
        if (paced && (i & 1))
            steps.one();
    }
    if constexpr (paced)
        pace.put(steps);
    for (int32_t r = 0; r < R; ++r)
        store(y + j + r * W, acc[r]);
}

void sumTaps(float* y, const float* f, const float* base, const int64_t* offsets, const float* gains, int32_t count,
             int32_t len, Pace& pace) noexcept
{
    int32_t j = 0;
    for (; j + sums * W <= len; j += sums * W) {
        if (pace.behind())
            sumTapsBlock<sums, true>(y, f, base, offsets, gains, count, j, pace);
        else
            sumTapsBlock<sums, false>(y, f, base, offsets, gains, count, j, pace);
        pace();
    }
    if constexpr (sums > 4) {
        if (j + 4 * W <= len) {
            sumTapsBlock<4, false>(y, f, base, offsets, gains, count, j, pace);
            j += 4 * W;
        }
    }
    if (j + 2 * W <= len) {
        sumTapsBlock<2, false>(y, f, base, offsets, gains, count, j, pace);
        j += 2 * W;
    }
    auto one = [&](int32_t at) {
        double acc = f[at];
        for (int32_t i = 0; i < count; ++i)
            acc += static_cast<double>(gains[i]) * base[offsets[i] + at];
        y[at] = static_cast<float>(acc);
    };
    overRun(len - j, [&](int32_t at) { sumTapsBlock<1, false>(y, f, base, offsets, gains, count, j + at, pace); },
            [&](int32_t at) { one(j + at); });
}

// A tank over n <= longestRun samples: recirculate and store, then sum the taps.
void tankSamples(TankView& t, const float* x, float* y, int32_t n, Pace& pace) noexcept
{
    float* const data = t.ring.data;
    const int32_t size = t.ring.size;
    const int32_t count = t.count;
    const int32_t* const distances = t.distances;
    const double g = t.endGain;
    const VD vg = splat(g);
    auto recirculate = [&](float* f, const float* e, const float* in, int32_t len) {
        overRun(
            len, [&](int32_t j) { storeFloats(f + j, guardNarrow(load(in + j) + vg * load(e + j))); },
            [&](int32_t j) { f[j] = guardDenormal(in[j] + g * static_cast<double>(e[j])); });
    };

    // Where the newest sample of the run is stored; the recirculation and the taps lie at their
    // distances after it, those of the taps ascending. Usually no stretch wraps within the run:
    // the taps up to `split` then read after the newest sample, the others a ring's length
    // before, and the run is one piece.
    const int32_t newest = static_cast<int32_t>(t.write - data) - n + 1;
    int32_t end = newest + t.loop;
    bool onePiece = newest >= 0;
    if (end >= size)
        end -= size;
    else if (end > size - n)
        onePiece = false;
    int32_t split = t.split;
    if (onePiece) {
        // The taps that read after the newest sample only grow in number as it moves on, until
        // it wraps. A split left from before the wrap counts a tap that now reads past the end:
        // that run goes the long way and finds the split anew.
        while (split < count && newest + distances[split] < size) {
            t.offsets[split] = distances[split];
            ++split;
        }
        t.split = split;
        if (split > 0 && newest + distances[split - 1] > size - n)
            onePiece = false;
    }
    if (onePiece) {
        recirculate(data + newest, data + end, x, n);
        // The recirculation's next stretch: where it stores and where it reads.
        for (int32_t k = 0; k < n; k += 16) {
            prefetchBefore<true>(data + newest + k, prefetchAhead);
            prefetchBefore(data + end + k, prefetchAhead);
        }
        sumTaps(y, data + newest, data + newest, t.offsets, t.gains, count, n, pace);
    } else {
        const Stretch write = {data, size, newest};
        const Stretch loop = {data, size, (end > size - n ? end - size : end)};
        forPieces<2>({write, loop}, n, [&](int32_t j0, int32_t len, float* const (&at)[2]) {
            recirculate(at[0], at[1], x + j0, len);
        });
        // Where each tap's stretch starts, wrapped once, then cut where the write stretch or a
        // tap's stretch wraps.
        int32_t starts[maxTankTaps];
        for (int32_t i = 0; i < count; ++i) {
            const int32_t p = newest + distances[i];
            starts[i] = p >= size ? p - size : p;
        }
        int32_t cuts[tankCuts];
        int32_t cutCount = 0;
        auto addCut = [&](int32_t start) {
            const int32_t w = start < 0 ? -start : size - start;
            if (w <= 0 || w >= n)
                return;
            int32_t k = cutCount++;
            while (k > 0 && cuts[k - 1] > w) {
                cuts[k] = cuts[k - 1];
                --k;
            }
            cuts[k] = w;
        };
        addCut(newest);
        for (int32_t i = 0; i < count; ++i)
            addCut(starts[i]);
        cuts[cutCount] = n;
        int64_t pieceStarts[maxTankTaps];
        int32_t j0 = 0;
        for (int32_t c = 0; c <= cutCount; ++c) {
            const int32_t j1 = cuts[c];
            if (j1 <= j0)
                continue;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t k = starts[i] + j0;
                pieceStarts[i] = k < 0 ? k + size : (k >= size ? k - size : k);
            }
            sumTaps(y + j0, elementOf(write, j0), data, pieceStarts, t.gains, count, j1 - j0, pace);
            j0 = j1;
        }
        // The next run finds the taps that read after its newest sample anew.
        t.split = 0;
        for (int32_t i = 0; i < count; ++i)
            t.offsets[i] = static_cast<int64_t>(distances[i]) - size;
    }
    moveBack(t.write, t.ring, n);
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

// Scratch of one band: the diffused signal.
struct BandScratch {
    alignas(64) float diffused[C];
};

// A band's three stages over [at, at + len): x through the diffuser, then into each tank,
// giving a (left) and b (right), each in runs no longer than it allows.
void diffuseBand(BandView& band, const float* x, int32_t at, int32_t len, BandScratch& s, Pace& pace) noexcept
{
    oldestFirst(len, band.diffuser.longestRun, [&](int32_t o, int32_t l) {
        diffuseRun(band.diffuser, x + at + o, s.diffused + at + o, l, pace);
    });
}

void tankBand(TankView& tank, const BandScratch& s, float* y, int32_t at, int32_t len, Pace& pace) noexcept
{
    oldestFirst(len, tank.longestRun,
                [&](int32_t o, int32_t l) { tankSamples(tank, s.diffused + at + o, y + at + o, l, pace); });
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
