#pragma once

#include "analysis/Signal.h"

#include <cstddef>

namespace tessivane {

// The interaural cross-correlation coefficient (IACC) of two channels over the samples
// [from, to): the largest magnitude of their normalised cross-correlation for lags up to
// `maxLag` samples either way (1 ms is the usual span, the time sound takes round a head).
// 1 for identical channels (or one the negative or a slightly delayed copy of the other),
// near 0 for independent ones. 0 when either channel is silent there.
double interauralCrossCorrelation(const Signal& left, const Signal& right, std::size_t from,
                                  std::size_t to, std::size_t maxLag);

} // namespace tessivane
