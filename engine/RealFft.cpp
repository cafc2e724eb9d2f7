#include "engine/RealFft.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace tessivane {

namespace {

// Four floats processed as one; GCC and Clang map this onto SSE or NEON.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 load4(const float* p) noexcept
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Float4 v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace

RealFft::RealFft()
{
    for (int32_t h = 1; h <= maxSize / 2; h *= 2) {
        for (int32_t j = 0; j < h; ++j) {
            const double angle = std::numbers::pi * j / h;
            twiddleCos[h + j] = static_cast<float>(std::cos(angle));
            twiddleSin[h + j] = static_cast<float>(-std::sin(angle));
        }
    }
    for (int32_t j = 0; j < maxComplexPoints; ++j) {
        uint32_t reversed = 0;
        for (int32_t bit = 0; bit < tableBits; ++bit) {
            if (j & (1 << bit))
                reversed |= 1u << (tableBits - 1 - bit);
        }
        bitReverse[j] = static_cast<uint16_t>(reversed);
    }
}

void RealFft::complexTransform(float* data, int32_t points, bool backward) const noexcept
{
    // Split into real and imaginary runs in bit-reversed order; the table holds 8-bit
    // reversals, a smaller transform uses their top bits.
    alignas(16) float re[maxComplexPoints];
    alignas(16) float im[maxComplexPoints];
    int32_t bits = 0;
    while ((1 << bits) < points)
        ++bits;
    const int32_t shift = tableBits - bits;
    for (int32_t j = 0; j < points; ++j) {
        const int32_t r = bitReverse[j] >> shift;
        re[r] = data[2 * j];
        im[r] = data[2 * j + 1];
    }

    // Radix-2 butterflies, decimation in time. The first stage needs no twiddle.
    for (int32_t a = 0; a < points; a += 2) {
        const float br = re[a + 1];
        const float bi = im[a + 1];
        re[a + 1] = re[a] - br;
        im[a + 1] = im[a] - bi;
        re[a] += br;
        im[a] += bi;
    }
    const float sign = backward ? -1.0f : 1.0f;
    if (points >= 4) {
        for (int32_t start = 0; start < points; start += 4) {
            for (int32_t j = 0; j < 2; ++j) {
                const float wr = twiddleCos[2 + j];
                const float wi = sign * twiddleSin[2 + j];
                const int32_t a = start + j;
                const int32_t b = a + 2;
                const float tr = re[b] * wr - im[b] * wi;
                const float ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
    // From four butterflies per run on, four at a time.
    for (int32_t half = 4; half < points; half *= 2) {
        for (int32_t start = 0; start < points; start += 2 * half) {
            for (int32_t j = 0; j < half; j += 4) {
                const Float4 wr = load4(&twiddleCos[half + j]);
                const Float4 wi = sign * load4(&twiddleSin[half + j]);
                float* ar = re + start + j;
                float* ai = im + start + j;
                float* br = ar + half;
                float* bi = ai + half;
                const Float4 xr = load4(br);
                const Float4 xi = load4(bi);
                const Float4 tr = xr * wr - xi * wi;
                const Float4 ti = xr * wi + xi * wr;
                const Float4 yr = load4(ar);
                const Float4 yi = load4(ai);
                store4(br, yr - tr);
                store4(bi, yi - ti);
                store4(ar, yr + tr);
                store4(ai, yi + ti);
            }
        }
    }

    for (int32_t j = 0; j < points; ++j) {
        data[2 * j] = re[j];
        data[2 * j + 1] = im[j];
    }
}

void RealFft::forward(float* data, int32_t n) const noexcept
{
    // The even and odd samples form one complex signal z of n/2 points.
    const int32_t m = n / 2;
    complexTransform(data, m, false);

    // Split Z into the spectra of the even and odd samples and join them:
    // X[k] = E[k] + W^k O[k], X[m-k] = conj(E[k] - W^k O[k]), W = e^(-2 pi i / n) = e^(-i pi / m).
    const float z0r = data[0];
    const float z0i = data[1];
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
    for (int32_t k = 1; k <= m / 2; ++k) {
        float* p = data + 2 * k;
        float* q = data + 2 * (m - k);
        const float er = 0.5f * (p[0] + q[0]);
        const float ei = 0.5f * (p[1] - q[1]);
        const float orr = 0.5f * (p[1] + q[1]);
        const float oi = -0.5f * (p[0] - q[0]);
        const float wr = twiddleCos[m + k];
        const float wi = twiddleSin[m + k];
        const float tr = wr * orr - wi * oi;
        const float ti = wr * oi + wi * orr;
        p[0] = er + tr;
        p[1] = ei + ti;
        q[0] = er - tr;
        q[1] = ti - ei;
    }
}

void RealFft::inverse(float* data, int32_t n) const noexcept
{
    // Rebuild 2 Z[k] = (X[k] + conj X[m-k]) + i conj(W^k) (X[k] - conj X[m-k]); the factor 2
    // makes the unnormalised complex inverse of m points return n x.
    const int32_t m = n / 2;
    const float x0 = data[0];
    const float xm = data[1];
    data[0] = x0 + xm;
    data[1] = x0 - xm;
    for (int32_t k = 1; k <= m / 2; ++k) {
        float* p = data + 2 * k;
        float* q = data + 2 * (m - k);
        const float sr = p[0] + q[0];
        const float si = p[1] - q[1];
        const float dr = p[0] - q[0];
        const float di = p[1] + q[1];
        const float wr = twiddleCos[m + k];
        const float wi = -twiddleSin[m + k]; // conj(W^k)
        const float tr = wr * dr - wi * di;  // conj(W^k) (X[k] - conj X[m-k])
        const float ti = wr * di + wi * dr;
        p[0] = sr - ti;
        p[1] = si + tr;
        q[0] = sr + ti;
        q[1] = tr - si;
    }
    complexTransform(data, m, true);
}

} // namespace tessivane
