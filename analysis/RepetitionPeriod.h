#pragma once

#include "analysis/Signal.h"

#include <cstddef>

namespace tessivane {

// The period at which a response's echo pattern repeats, as a recirculating delay makes it
// do: the lag between `shortestSeconds` and `longestSeconds` of the highest peak of the
// response's autocorrelation, taken once the decay is divided out (each sample raised by
// `decayDbPerSecond` over its time, up to `count` samples), so that late repetitions weigh as
// much as early ones. `strength` is the peak's correlation: 1 for an exact repetition, near 0
// for a response whose echoes never come back in the same pattern.
struct Repetition {
    double periodSeconds = 0.0;
    double strength = 0.0;
};

Repetition repetitionPeriod(const Signal& signal, std::size_t count, double rate,
                            double decayDbPerSecond, double shortestSeconds, double longestSeconds);

} // namespace tessivane
