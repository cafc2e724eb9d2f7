// The block kernels' ring stretches: the part of a delay ring that a cursor covers over a run,
// cut where it wraps, and copies into and out of rings.
// Part of the body of engine/kernels/EngineRun.h, inside its namespace.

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
