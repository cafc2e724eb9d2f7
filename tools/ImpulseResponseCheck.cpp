/*
 * Judges by its shape whether a signal looks like an impulse response: the loudest sample comes
 * early, the level then decays, and it does not swell again. One pass finds the peak, a second
 * reduces both channels to a level per window, and the later tests read those levels. Each failed
 * test adds a sentence to problems, so one signal can collect several.
 */
#include "tools/ImpulseResponseCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessivane {

namespace {

// Every argument becomes a double, so the format may hold only floating-point conversions such as
// %.2f. Text past 199 characters is cut.
template <typename... Numbers>
std::string formatted(const char* format, Numbers... numbers)
{
    char text[200];
    std::snprintf(text, sizeof text, format, static_cast<double>(numbers)...);
    return text;
}

} // namespace

ImpulseResponseCheck ImpulseResponseCheck::of(const Signal& left, const Signal& right, int sampleRate)
{
    ImpulseResponseCheck check;
    const std::size_t frames = std::min(left.size(), right.size());
    if (frames == 0 || sampleRate <= 0)
        return check;

    std::size_t loudest = 0;
    double peak = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double magnitude = std::max(std::abs(left[i]), std::abs(right[i]));
        if (magnitude > peak) {
            peak = magnitude;
            loudest = i;
        }
    }
    if (peak == 0.0) {
        check.problems.push_back("it is silent");
        return check;
    }
    const double rate = sampleRate;
    if (static_cast<double>(loudest) / rate > kOnsetWithinSeconds)
        check.problems.push_back(formatted("its loudest sample comes at %.2f s, where an impulse response has it "
                                           "within the first %.0f s",
                                           static_cast<double>(loudest) / rate, kOnsetWithinSeconds));

    // Level per window (both channels), in dB.
    const auto window = std::max<std::size_t>(1, static_cast<std::size_t>(kWindowSeconds * rate));
    std::vector<double> levels;
    // A remainder shorter than a window is left out: 250 frames in windows of 100 give two levels.
    // A signal shorter than one window still gets one, averaged over its real length, so levels is
    // not empty below.
    for (std::size_t start = 0; start + window <= frames || (start < frames && levels.empty()); start += window) {
        double energy = 0.0;
        const std::size_t end = std::min(frames, start + window);
        for (std::size_t i = start; i < end; ++i)
            energy += left[i] * left[i] + right[i] * right[i];
        // The lower limit keeps a silent window finite, at -3000 dB.
        levels.push_back(10.0 * std::log10(std::max(energy / static_cast<double>(end - start), 1e-300)));
    }
    const auto loudestWindow = static_cast<std::size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    const double top = levels[loudestWindow];
    // Quieter windows count as this level, so wavering in the noise is not taken for a rise. The
    // measured fall thus cannot exceed kNoiseBelowDb, and kMinimumDecayDb has to stay at or below
    // it.
    const double floor = top - kNoiseBelowDb;

    double quietest = top;
    double largestRise = 0.0;
    std::size_t riseAt = 0;
    // Levels of 0, -30, -50 and -35 dB, with the floor below them, give a fall of 50 dB and a rise
    // of 15 dB at the fourth window.
    for (std::size_t w = loudestWindow + 1; w < levels.size(); ++w) {
        const double level = std::max(levels[w], floor);
        if (level - quietest > largestRise) {
            largestRise = level - quietest;
            riseAt = w;
        }
        quietest = std::min(quietest, level);
    }
    if (top - quietest < kMinimumDecayDb)
        check.problems.push_back(formatted("its level falls only %.1f dB after its loudest part, where an impulse "
                                           "response decays by %.0f dB at least",
                                           top - quietest, kMinimumDecayDb));
    if (largestRise > kLargestRiseDb)
        check.problems.push_back(formatted("its level rises again by %.1f dB at %.2f s, where an impulse response "
                                           "comes back by %.0f dB at most",
                                           largestRise, static_cast<double>(riseAt * window) / rate, kLargestRiseDb));
    return check;
}

} // namespace tessivane
