#pragma once

// A long run of one effect of the built module, as a session plays it: blocks of a few sizes,
// every parameter automated along its own slow curve over its whole range, program changes,
// now and then a suspend and resume. Every block must be finite; at regular times one block
// plays with Output at 0 dB and Mix at 0, where the output must be the input exactly (the dry
// path has not drifted in level or time); and after the first pass over every program no
// allocation may happen (the memory stays as it is).

#include <cstdint>
#include <string>
#include <vector>

namespace tessivane {
class PluginLibrary;
}
using tessivane::PluginLibrary;

struct SoakResult {
    double audioSeconds = 0.0;
    long blocks = 0;
    long programChanges = 0;
    long dryProbes = 0;
    long allocationsInWarmUp = 0;    // operator new calls from the entry to the end of the warm-up
    long allocationsAfterWarmUp = 0; // and after it
    std::vector<std::string> faults;  // the first few broken expectations
};

// Runs `audioSeconds` of audio at `rate` through a new effect of `library`; `progress` is
// called every `progressEvery` seconds of audio with the seconds done (may be empty).
SoakResult runSoak(const PluginLibrary& library, double audioSeconds, float rate, std::uint32_t seed,
                   double progressEvery = 0.0, void (*progress)(double) = nullptr);
