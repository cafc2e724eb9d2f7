#pragma once

#include <vector>

namespace tessivane {

// The built-in signal of `tessivane render OUT`: about four seconds of drum-like hits (kick,
// snare, hats) and a sustained chord, with a second of silence at the end, so that one short
// file shows the reverb on transients and on tone. Deterministic; peaks near -6 dBFS.
struct TestSignal {
    std::vector<float> left;
    std::vector<float> right;

    static TestSignal make(int sampleRate);
};

} // namespace tessivane
