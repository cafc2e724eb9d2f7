// The block kernels' filters: plain delays, the two shelves (the one recursion from sample to
// sample), and the band splitter's FFT low-pass, direct high-pass and band differences.
// Part of the body of engine/kernels/EngineRun.h, inside its namespace.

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
    using Pair = double __attribute__((vector_size(16)));
    using PairMask = long long __attribute__((vector_size(16)));
    using FloatPair = float __attribute__((vector_size(8)));
    struct Coefficients {
        double b0, b1, b2, a1, a2;
    };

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

    class Steps;
    /// The recursion's state, taken out to go on one step at a time up to `goal` in between the
    /// operations of other work (a local copy stays in registers there), and put back.
    Steps take(int32_t goal) noexcept;
    void put(const Steps& steps) noexcept;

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

    class Steps {
    public:
        /// One step, unless the goal is reached. From the third step on.
        [[gnu::always_inline]] void one() noexcept
        {
            if (t >= goal)
                return;
            const Pair x = {p.input(t), y2[0]};
            const Pair y = roundTrip(p.b0 * x + p.b1 * x1 + p.b2 * x2 - p.a1 * y1 - p.a2 * y2);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            p.output(t - 2, y[1]);
            ++t;
        }

    private:
        friend class ShelfPipeline;
        Steps(ShelfPipeline& pipeline, int32_t until) noexcept
            : p(pipeline), x1(p.x1), x2(p.x2), y1(p.y1), y2(p.y2), t(p.t), goal(until)
        {
        }
        ShelfPipeline& p;
        Pair x1, x2, y1, y2;
        int32_t t;
        const int32_t goal;
    };

private:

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

inline ShelfPipeline::Steps ShelfPipeline::take(int32_t goal) noexcept
{
    return Steps(*this, smaller(goal, n));
}

inline void ShelfPipeline::put(const Steps& steps) noexcept
{
    x1 = steps.x1;
    x2 = steps.x2;
    y1 = steps.y1;
    y2 = steps.y2;
    t = steps.t;
}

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
    /// Whether the shelves are behind the goal.
    [[gnu::always_inline]] bool behind() const noexcept { return shelves.done() < goal; }
    /// The shelves' steps toward the goal, to go on one at a time (past their first two
    /// steps) every few operations of the work behind them, so that each step's wait is filled.
    [[gnu::always_inline]] ShelfPipeline::Steps take() noexcept { return shelves.take(goal); }
    [[gnu::always_inline]] void put(const ShelfPipeline::Steps& steps) noexcept { shelves.put(steps); }
};

// The FFT low-pass: inputs go into the convolver's block in time order, outputs come from its
// two overlap-add buffers; a completed block is convolved before the next sample.
void runLowPass(ConvolverView& c, const float* x, float* y, int32_t n) noexcept
{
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
        if (c.inputPos > c.inputEnd) {
            c.inputPos = convolveBlock(c, c.inputPos);
            c.inputEnd = c.inputPos + c.blockSize - 1;
        }
        if (c.readA > c.endA)
            c.readA = c.startA;
        if (c.readB > c.endB)
            c.readB = c.startB;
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
