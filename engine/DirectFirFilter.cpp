#include "engine/DirectFirFilter.h"

namespace tessivane {

DirectFirFilter::DirectFirFilter()
{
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
    const int32_t order = firLengthForRate(type, rate);
    std::array<float, maxFirTaps> taps;
    const int32_t m = designWindowedSinc(taps.data(), order + 1, frequency, width, rate, false,
                                         type == firHighPass)
        - 1;
    for (int32_t k = 0; k <= m; ++k)
        std::atomic_ref<float>(coefficients[k]).store(taps[k], std::memory_order_relaxed);
    readOffset.store((order - m) / 2, std::memory_order_relaxed);
    count.store(m + 1, std::memory_order_relaxed);
    ringLength.store(order + 1, std::memory_order_relaxed);
}

void DirectFirFilter::setRate(float r)
{
    if (r == rate)
        return;
    rate = r;
    design(filterType, frequency, width);
}

} // namespace tessivane
