#include "analysis/InterauralCorrelation.h"

#include "analysis/RealTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace tessivane {

double interauralCrossCorrelation(const Signal& left, const Signal& right, std::size_t from,
                                  std::size_t to, std::size_t maxLag)
{
    to = std::min({to, left.size(), right.size()});
    if (from >= to)
        return 0.0;
    const std::size_t count = to - from;
    double energyLeft = 0.0, energyRight = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        energyLeft += left[i] * left[i];
        energyRight += right[i] * right[i];
    }
    if (energyLeft == 0.0 || energyRight == 0.0)
        return 0.0;
    maxLag = std::min(maxLag, count - 1);
    // The correlation for every lag at once: conj(L) x R, padded so lags do not wrap into each other.
    RealTransform transform(RealTransform::fastLength(count + maxLag + 1));
    std::vector<std::complex<double>> l(transform.bins()), r(transform.bins());
    transform.forward(left.data() + from, count, l.data());
    transform.forward(right.data() + from, count, r.data());
    for (std::size_t k = 0; k < l.size(); ++k)
        r[k] *= std::conj(l[k]);
    Signal correlation(transform.length());
    transform.inverse(r.data(), correlation.data());
    // Lag +k (right later than left) sits at k, lag -k at length - k.
    double largest = 0.0;
    const std::size_t n = transform.length();
    for (std::size_t k = 0; k <= maxLag; ++k) {
        largest = std::max(largest, std::abs(correlation[k]));
        if (k > 0)
            largest = std::max(largest, std::abs(correlation[n - k]));
    }
    return largest / static_cast<double>(n) / std::sqrt(energyLeft * energyRight);
}

} // namespace tessivane
