/*
 * Slides a Hann window along the signal and turns the transform of each position into levels in
 * dB, scaled by the window's own sum.
 */
#include "analysis/Spectrogram.h"

#include "analysis/RealTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tessivane {

Spectrogram spectrogram(const Signal& signal, double rate, std::size_t frameLength, std::size_t hop)
{
    Spectrogram result;
    result.rate = rate;
    result.frameLength = RealTransform::fastLength(frameLength);
    // A hop of 0 would keep the frame loop from advancing.
    result.hop = std::max<std::size_t>(1, hop);
    result.bins = result.frameLength / 2 + 1;
    RealTransform transform(result.frameLength);
    std::vector<double> window(result.frameLength), frame(result.frameLength);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < window.size(); ++i) {
        // Dividing by the size, not the size minus 1, makes the window periodic.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(window.size()));
        windowSum += window[i];
    }
    // A full-scale sine gives a bin of magnitude windowSum / 2.
    const double reference = windowSum / 2.0;
    std::vector<std::complex<double>> bins(result.bins);
    for (std::size_t at = 0; at < signal.size(); at += result.hop) {
        // Past the end the frame is filled with zeros: 1000 samples at a hop of 256 give frames at
        // 0, 256, 512 and 768.
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = at + i < signal.size() ? signal[at + i] * window[i] : 0.0;
        transform.forward(frame.data(), frame.size(), bins.data());
        std::vector<float> levels(result.bins);
        // The small term keeps an empty bin at -240 dB instead of minus infinity.
        for (std::size_t k = 0; k < bins.size(); ++k)
            levels[k] = static_cast<float>(20.0 * std::log10(std::abs(bins[k]) / reference + 1e-12));
        result.frames.push_back(std::move(levels));
    }
    return result;
}

} // namespace tessivane
