/*
 * Turns a filter request into taps and ring geometry for process; design stores the request so
 * that setRate can repeat it at a new rate.
 */
#include "engine/DirectFirFilter.h"

namespace tessivane {

DirectFirFilter::DirectFirFilter()
{
    // currentRate starts at 0, so this passes setRate's equality check and runs the first design.
    setRate(44100.0f);
}

void DirectFirFilter::designLowPass(float f, float w)
{
    design(firLowPass, f, w);
}

void DirectFirFilter::designHighPass(float f, float w)
{
    design(firHighPass, f, w);
}

void DirectFirFilter::design(int32_t type, float f, float w)
{
    filterType = type;
    frequency = f;
    width = w;
    const int32_t order = firLengthForRate(type, currentRate);
    std::array<float, maxFirTaps> taps;
    const int32_t m = designWindowedSinc(taps.data(), order + 1, frequency, width, currentRate, false,
                                         type == firHighPass)
        - 1;
    for (int32_t k = 0; k <= m; ++k)
        coefficients[k] = taps[k];
    // Keeps the centre at order / 2 when fewer taps come back: order 256, m 200 gives 28, and 28 +
    // 100 = 128.
    readOffset = (order - m) / 2;
    count = m + 1;
    ringLength = order + 1;
    // A shorter ring (a lower rate) takes the write position back into it.
    if (writeIndex >= ringLength)
        writeIndex = 0;
}

void DirectFirFilter::setRate(float r)
{
    if (r == currentRate)
        return;
    // Set first, since design reads it.
    currentRate = r;
    design(filterType, frequency, width);
}

} // namespace tessivane
