#pragma once

#include "analysis/Signal.h"

#include <string>
#include <vector>

namespace tessivane {

// Whether a recording looks like an impulse response, so that `analyze` can warn before it
// prints decay times of speech or music. An impulse response
// - has its loudest sample within the first second (a single onset near the start);
// - decays: after its loudest 100 ms its level falls by 20 dB at least;
// - does not come back: once it has fallen, no later 100 ms is more than 10 dB louder than
//   the quietest before it (windows more than 60 dB below the loudest, where only noise is,
//   do not count).
struct ImpulseResponseCheck {
    static constexpr double kOnsetWithinSeconds = 1.0;
    static constexpr double kWindowSeconds = 0.1;
    static constexpr double kMinimumDecayDb = 20.0;
    static constexpr double kLargestRiseDb = 10.0;
    static constexpr double kNoiseBelowDb = 60.0;

    // One sentence per threshold the recording misses; none when it looks like a response.
    std::vector<std::string> problems;

    bool looksLikeOne() const { return problems.empty(); }

    static ImpulseResponseCheck of(const Signal& left, const Signal& right, int sampleRate);
};

} // namespace tessivane
