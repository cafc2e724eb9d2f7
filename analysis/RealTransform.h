#pragma once

#include <complex>
#include <cstddef>
#include <memory>

namespace tessivane {

// The discrete Fourier transform of real signals of one length, planned once through FFTW.
// `forward` gives the length/2 + 1 bins of a signal; `inverse` turns such bins back into
// samples, unnormalised (the result is `length` times the signal). Not for concurrent use:
// FFTW's planner is not thread-safe, and the measurements run on one thread.
class RealTransform {
public:
    explicit RealTransform(std::size_t length);
    ~RealTransform();
    RealTransform(const RealTransform&) = delete;
    RealTransform& operator=(const RealTransform&) = delete;

    std::size_t length() const { return length_; }
    std::size_t bins() const { return length_ / 2 + 1; }

    // Transforms the first `count` samples of `time`, the rest of the length taken as zero.
    void forward(const double* time, std::size_t count, std::complex<double>* bins);
    void inverse(const std::complex<double>* bins, double* time);

    // The smallest power of two not below n, at least 2.
    static std::size_t fastLength(std::size_t n);

private:
    struct Plans;
    std::size_t length_;
    std::unique_ptr<Plans> plans_;
};

} // namespace tessivane
