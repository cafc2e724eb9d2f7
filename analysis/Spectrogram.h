#pragma once

#include "analysis/Signal.h"

#include <cstddef>
#include <vector>

namespace tessivane {

// Short-time spectra of a signal: Hann-windowed frames of `frameLength` samples every `hop`,
// each as the power of its bins in dB (0 dB: a full-scale sine). For pictures of how a
// response's colour changes as it decays.
struct Spectrogram {
    double rate = 0.0;
    std::size_t frameLength = 0;
    std::size_t hop = 0;
    std::size_t bins = 0;                 // per frame: frameLength / 2 + 1
    std::vector<std::vector<float>> frames; // frames[t][bin], dB

    double frameTime(std::size_t t) const { return (static_cast<double>(t * hop) + frameLength / 2.0) / rate; }
    double binFrequency(std::size_t bin) const { return static_cast<double>(bin) * rate / static_cast<double>(frameLength); }
};

Spectrogram spectrogram(const Signal& signal, double rate, std::size_t frameLength, std::size_t hop);

} // namespace tessivane
