// The block kernels' inputs and outputs: the input sums, the half-rate pairing, and the mix of
// dry input and wet signal into the host's arrays. The host may pass one array as an input and
// an output, of the same side or of the other: every frame's inputs are read before its outputs
// are written.
// Part of the body of engine/kernels/EngineRun.h, inside its namespace.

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

// One frame's mixes, written or added to the outputs, saturated.
template <bool replacing>
inline void mixOne(float& outL, float& outR, double ml, double mr) noexcept
{
    if constexpr (replacing) {
        outL = saturatedSample(ml);
        outR = saturatedSample(mr);
    } else {
        outL = saturatedSample(outL + ml);
        outR = saturatedSample(outR + mr);
    }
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
        mixOne<replacing>(outL[t], outR[t], ml, mr);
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
        mixOne<replacing>(outL[t], outR[t], ml, mr);
    };
    const VD vWet = splat(wet);
    const VD vDry = splat(dry);
    const VD half = splat(0.5);
    // 2W frames of one side, the first and the second frame of each pair, from the side's input
    // (and output, accumulating) and the engine samples k .. k + W - 1 and the ones before each.
    struct Pairs {
        VF first;
        VF second;
    };
    auto side = [&](const float* in, const float* out, const float* y) -> Pairs {
        const VD now = widen(reversed(loadFloats(y + samples - k - W)));
        const VD before = widen(reversed(loadFloats(y + samples - k - W + 1)));
        const Split x = deinterleave(usable(loadFloats(in)), usable(loadFloats(in + W)));
        const VD first = vDry * widen(x.even) + vWet * before;
        const VD next = vDry * widen(x.odd) + vWet * (half * (before + now));
        if constexpr (replacing) {
            return {saturated(first), saturated(next)};
        } else {
            const Split o = deinterleave(loadFloats(out), loadFloats(out + W));
            return {saturated(widen(o.even) + first), saturated(widen(o.odd) + next)};
        }
    };
    int32_t t = 0;
    if (second && t < n)
        one(t++);
    for (; t + 2 * W <= n; t += 2 * W) {
        // Both sides are read before either is written: an output may be the other side's input.
        const Pairs l = side(inL + t, outL + t, wetL);
        const Pairs r = side(inR + t, outR + t, wetR);
        storeInterleaved(outL + t, l.first, l.second);
        storeInterleaved(outR + t, r.first, r.second);
        k += W;
    }
    for (; t < n; ++t)
        one(t);
    v.oddPhase = second;
    v.heldWetLeft = held(wetL);
    v.heldWetRight = held(wetR);
}
