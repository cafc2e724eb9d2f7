#include "engine/FastFirFilter.h"

#include "engine/FirDesign.h"

#include <array>

namespace tessivane {

FastFirFilter::FastFirFilter()
{
    setRate(44100.0f);
}

void FastFirFilter::designLowPass(float f, float w)
{
    filterType = firLowPass;
    frequency = f;
    width = w;
    // The whole centred array, zeros around the core, is the kernel: its length, and with it
    // the latency, follows the rate alone.
    const int32_t n = firLengthForRate(firLowPass, currentRate) + 1;
    std::array<float, maxFirTaps> taps;
    designWindowedSinc(taps.data(), n, frequency, width, currentRate, true, false);
    convolver.setKernel(taps.data(), n);
}

void FastFirFilter::setRate(float r)
{
    if (r == currentRate)
        return;
    const float old = currentRate;
    currentRate = r;
    try {
        designLowPass(frequency, width);
    } catch (...) {
        // The convolver kept its old kernel; so does the filter.
        currentRate = old;
        throw;
    }
}

} // namespace tessivane
