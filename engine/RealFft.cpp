#include "engine/RealFft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace tessivane {

RealFft::RealFft()
{
    for (int32_t j = 0; j < tableSize; ++j) {
        const double angle = 2.0 * std::numbers::pi * j / maxSize;
        cosTable[j] = static_cast<float>(std::cos(angle));
        sinTable[j] = static_cast<float>(-std::sin(angle));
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
    // Reorder: the table holds 8-bit reversals, a smaller transform uses their top bits.
    int32_t bits = 0;
    while ((1 << bits) < points)
        ++bits;
    const int32_t shift = tableBits - bits;
    for (int32_t j = 0; j < points; ++j) {
        const int32_t r = bitReverse[j] >> shift;
        if (r > j) {
            std::swap(data[2 * j], data[2 * r]);
            std::swap(data[2 * j + 1], data[2 * r + 1]);
        }
    }

    // Radix-2 butterflies, decimation in time.
    const float sign = backward ? -1.0f : 1.0f;
    for (int32_t half = 1; half < points; half *= 2) {
        const int32_t stride = tableSize / half; // twiddle e^(-i pi j / half)
        for (int32_t start = 0; start < points; start += 2 * half) {
            for (int32_t j = 0; j < half; ++j) {
                const float wr = cosTable[j * stride];
                const float wi = sign * sinTable[j * stride];
                float* a = data + 2 * (start + j);
                float* b = data + 2 * (start + j + half);
                const float tr = b[0] * wr - b[1] * wi;
                const float ti = b[0] * wi + b[1] * wr;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

void RealFft::forward(float* data, int32_t n) const noexcept
{
    // The even and odd samples form one complex signal z of n/2 points.
    const int32_t m = n / 2;
    complexTransform(data, m, false);

    // Split Z into the spectra of the even and odd samples and join them:
    // X[k] = E[k] + W^k O[k], X[m-k] = conj(E[k] - W^k O[k]), W = e^(-2 pi i / n).
    const float z0r = data[0];
    const float z0i = data[1];
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
    const int32_t stride = maxSize / n;
    for (int32_t k = 1; k <= m / 2; ++k) {
        float* p = data + 2 * k;
        float* q = data + 2 * (m - k);
        const float er = 0.5f * (p[0] + q[0]);
        const float ei = 0.5f * (p[1] - q[1]);
        const float orr = 0.5f * (p[1] + q[1]);
        const float oi = -0.5f * (p[0] - q[0]);
        const float wr = cosTable[k * stride];
        const float wi = sinTable[k * stride];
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
    const int32_t stride = maxSize / n;
    for (int32_t k = 1; k <= m / 2; ++k) {
        float* p = data + 2 * k;
        float* q = data + 2 * (m - k);
        const float sr = p[0] + q[0];
        const float si = p[1] - q[1];
        const float dr = p[0] - q[0];
        const float di = p[1] + q[1];
        const float wr = cosTable[k * stride];
        const float wi = -sinTable[k * stride]; // conj(W^k)
        const float tr = wr * dr - wi * di;     // conj(W^k) (X[k] - conj X[m-k])
        const float ti = wr * di + wi * dr;
        p[0] = sr - ti;
        p[1] = si + tr;
        q[0] = sr + ti;
        q[1] = tr - si;
    }
    complexTransform(data, m, true);
}

} // namespace tessivane
