#pragma once

#include "analysis/Signal.h"
#include "host/PluginLibrary.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tessivane::testing {

// Parameter indices as the host numbers them.
enum Parameter : int {
    pOutput, pMix, pQuality, pDensity, pPredelay, pDecayTime, pDecayLow, pDecayHigh,
    pLowXOver, pHighXOver, pLowBand, pHighBand, pLowFreq, pLowGain, pHighFreq, pHighGain,
};

// A program and then parameter values, as a host restores a session.
struct Settings {
    std::optional<int> program;
    std::vector<std::pair<int, float>> values;

    Settings with(int parameter, float value) const
    {
        Settings changed = *this;
        changed.values.emplace_back(parameter, value);
        return changed;
    }
};

// The plug-in's response to a unit impulse, split as a listener hears it. The reverb runs on
// the sum of the inputs and the dry signal stays on its side, so an impulse on one input at a
// time separates them: each output's response to the opposite input is the wet path alone,
// and what an output adds for its own input is the dry path.
struct PluginResponse {
    double rate = 0.0;
    Signal wetLeft, wetRight;   // left output for the right input, right output for the left
    Signal dryLeft, dryRight;   // own-side response minus the wet path
    std::ptrdiff_t tail = 0;    // what the effect reports to the host, in frames
};

// Runs a fresh instance of the plug-in at `rate` through a resume, then `settings` as a host
// automates a running effect, then `frames` frames for each impulse, in blocks as a host
// plays them.
PluginResponse capturePluginResponse(const PluginLibrary& library, const Settings& settings,
                                     double rate, std::size_t frames);

// Both outputs for a unit impulse on the left input only (the right output is the wet path),
// with `settings` applied before the resume, as a host restores a session.
std::pair<Signal, Signal> captureLeftImpulse(const PluginLibrary& library, const Settings& settings,
                                             double rate, std::size_t frames);

// The frames of the reported tail, for `settings` at `rate`.
std::ptrdiff_t reportedTail(const PluginLibrary& library, const Settings& settings, double rate);

} // namespace tessivane::testing
