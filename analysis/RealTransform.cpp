#include "analysis/RealTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace tessivane {

struct RealTransform::Plans {
    double* time = nullptr;
    fftw_complex* bins = nullptr;
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;

    ~Plans()
    {
        if (forward)
            fftw_destroy_plan(forward);
        if (inverse)
            fftw_destroy_plan(inverse);
        fftw_free(time);
        fftw_free(bins);
    }
};

RealTransform::RealTransform(std::size_t length) : length_(length), plans_(std::make_unique<Plans>())
{
    const int n = static_cast<int>(length);
    plans_->time = fftw_alloc_real(length);
    plans_->bins = fftw_alloc_complex(bins());
    if (!plans_->time || !plans_->bins)
        throw std::bad_alloc();
    // Estimate mode: planning costs microseconds, and each transform runs only a few times.
    plans_->forward = fftw_plan_dft_r2c_1d(n, plans_->time, plans_->bins, FFTW_ESTIMATE);
    plans_->inverse = fftw_plan_dft_c2r_1d(n, plans_->bins, plans_->time, FFTW_ESTIMATE);
    if (!plans_->forward || !plans_->inverse)
        throw std::bad_alloc();
}

RealTransform::~RealTransform() = default;

void RealTransform::forward(const double* time, std::size_t count, std::complex<double>* out)
{
    count = std::min(count, length_);
    std::copy(time, time + count, plans_->time);
    std::fill(plans_->time + count, plans_->time + length_, 0.0);
    fftw_execute(plans_->forward);
    // fftw_complex is laid out as two doubles, as std::complex<double> is.
    std::memcpy(static_cast<void*>(out), plans_->bins, bins() * sizeof(fftw_complex));
}

void RealTransform::inverse(const std::complex<double>* in, double* time)
{
    // The complex-to-real plan overwrites its input, so it works on the plan's own copy.
    std::memcpy(plans_->bins, static_cast<const void*>(in), bins() * sizeof(fftw_complex));
    fftw_execute(plans_->inverse);
    std::copy(plans_->time, plans_->time + length_, time);
}

std::size_t RealTransform::fastLength(std::size_t n)
{
    std::size_t length = 2;
    while (length < n)
        length *= 2;
    return length;
}

} // namespace tessivane
