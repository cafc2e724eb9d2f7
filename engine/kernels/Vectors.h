// The block kernels' vector primitives: GCC vector types of W doubles (and W floats) per
// vector, broadcasts, widening and narrowing, lane shuffles, the denormal guard and the sample
// guards lane by lane, and the loop over a run in whole vectors.
// Part of the body of engine/kernels/EngineRun.h, inside its namespace.

// Doubles per vector, and the longest run.
constexpr int32_t W = TESSIVANE_SIMD_WIDTH;
constexpr int32_t C = chunkFrames;
static_assert(W >= 2 && W <= maxVectorDoubles && C % W == 0, "a run is whole vectors");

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

// A vector of floats (of any width) from p and to p, at any alignment.
template <typename V>
inline V loadLanes(const float* p) noexcept
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
inline void storeLanes(float* p, V v) noexcept
{
    __builtin_memcpy(p, &v, sizeof v);
}

inline VF loadFloats(const float* p) noexcept
{
    return loadLanes<VF>(p);
}

inline void storeFloats(float* p, VF v) noexcept
{
    storeLanes(p, v);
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
