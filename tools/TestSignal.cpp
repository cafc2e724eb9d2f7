/*
 * Synthesises a short stereo test piece from sine waves and pseudo-random noise. Kicks go into a
 * mono buffer, while noise hits and the chord are added straight into left and right; the kick is
 * then mixed equally into both sides and the whole is scaled to a fixed peak. The helpers add to
 * what is already there, so sounds may overlap, and they stop at the buffer's end. One noise
 * generator is passed through all the hits, so changing their order changes the samples.
 */
#include "tools/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace tessivane {

namespace {

// Pattern timing in seconds: one bar of eighth notes at 120 bpm, then the chord.
constexpr double kickTimes[] = {0.0, 1.0, 1.25};
constexpr double snareTimes[] = {0.5, 1.5};
constexpr double hatTimes[] = {0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75};
constexpr double chordStart = 2.0;
constexpr double chordLength = 1.2;
constexpr double chordFrequencies[] = {130.81, 164.81, 196.00, 246.94}; // C3 E3 G3 B3
// The chord stops at 2.0 + 1.2 = 3.2 seconds, which leaves 1.3 seconds of silence for a reverb to
// ring out.
constexpr double totalLength = 4.5;
constexpr double level = 0.5; // -6 dBFS

// Small deterministic noise source, so that renders are reproducible.
class Noise {
public:
    // Answers values from -1 up to, but not including, 1. The state wraps modulo 2^64, which is
    // well defined for unsigned integers; its top 53 bits fit a double exactly and scale to 0..2
    // before 1 is subtracted.
    double next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state_ >> 11) * 0x1.0p-52 - 1.0;
    }

private:
    std::uint64_t state_ = 0x7e55u;
};

void addKick(std::vector<double>& mono, double start, double rate)
{
    const auto first = static_cast<std::size_t>(start * rate);
    const auto length = static_cast<std::size_t>(0.35 * rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < length && first + i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double frequency = 50.0 + 110.0 * std::exp(-t * 30.0); // pitch drop
        // The phase is accumulated step by step because the frequency changes with each sample,
        // falling from 160 Hz towards 50 Hz; sin(2 * pi * frequency * t) would bend the pitch
        // wrongly.
        phase += 2.0 * std::numbers::pi * frequency / rate;
        mono[first + i] += 0.9 * std::sin(phase) * std::exp(-t * 9.0);
    }
}

void addNoiseHit(std::vector<double>& channel, double start, double rate, double decay,
                 double gain, double tone, Noise& noise)
{
    const auto first = static_cast<std::size_t>(start * rate);
    // The hit is cut after six time constants, where exp(-6) leaves about 0.25% of its level: a
    // third of a second for the snare's decay of 18, a tenth for the hats' 60.
    const auto length = static_cast<std::size_t>(6.0 / decay * rate);
    double previous = 0.0;
    for (std::size_t i = 0; i < length && first + i < channel.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double white = noise.next();
        // tone > 0 adds a body (snare), tone = 0 a first difference (bright hats).
        const double shaped = tone > 0.0
                                  ? white * 0.6 + std::sin(2.0 * std::numbers::pi * tone * t)
                                  : white - previous;
        previous = white;
        channel[first + i] += gain * shaped * std::exp(-t * decay);
    }
}

void addChord(std::vector<double>& left, std::vector<double>& right, double rate)
{
    const auto first = static_cast<std::size_t>(chordStart * rate);
    const auto length = static_cast<std::size_t>(chordLength * rate);
    const double attack = 0.01 * rate;
    const double release = 0.05 * rate;
    for (std::size_t i = 0; i < length && first + i < left.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double n = static_cast<double>(i);
        // The smallest of full level, rise and fall wins, so the chord starts at zero and fades
        // out without a click. At 48000 Hz the rise takes 480 samples and the fall 2400, so sample
        // 240 is at half level before the slow decay is applied.
        const double envelope = std::min({1.0, n / attack, (static_cast<double>(length) - n) / release}) *
                                std::exp(-t * 0.8);
        double l = 0.0;
        double r = 0.0;
        for (std::size_t k = 0; k < std::size(chordFrequencies); ++k) {
            // A few harmonics for a soft, organ-like tone; notes spread across the stereo field.
            double note = 0.0;
            for (int h = 1; h <= 4; ++h)
                note += std::sin(2.0 * std::numbers::pi * chordFrequencies[k] * h * t) / (h * h);
            // Runs from 0 for the lowest note to 1 for the highest: the lowest gets gains of 1.0
            // left and 0.5 right, the highest the reverse.
            const double pan = static_cast<double>(k) / (std::size(chordFrequencies) - 1);
            l += note * (1.0 - 0.5 * pan);
            r += note * (0.5 + 0.5 * pan);
        }
        left[first + i] += 0.22 * envelope * l;
        right[first + i] += 0.22 * envelope * r;
    }
}

} // namespace

TestSignal TestSignal::make(int sampleRate)
{
    const double rate = static_cast<double>(sampleRate);
    const auto frames = static_cast<std::size_t>(totalLength * rate);
    // The buffers start at zero, which the adding helpers rely on.
    std::vector<double> kick(frames), left(frames), right(frames);
    Noise noise;
    for (double t : kickTimes)
        addKick(kick, t, rate);
    for (double t : snareTimes) {
        // Left and right draw successive stretches of noise, so the snare's hiss differs between
        // the sides while its 190 Hz body is the same in both.
        addNoiseHit(left, t, rate, 18.0, 0.45, 190.0, noise);
        addNoiseHit(right, t, rate, 18.0, 0.45, 190.0, noise);
    }
    bool hatLeft = true;
    for (double t : hatTimes) {
        // Each hat is louder on one side, 0.2 against 0.08, and the louder side alternates from
        // hit to hit.
        addNoiseHit(hatLeft ? left : right, t, rate, 60.0, 0.2, 0.0, noise);
        addNoiseHit(hatLeft ? right : left, t, rate, 60.0, 0.08, 0.0, noise);
        hatLeft = !hatLeft;
    }
    addChord(left, right, rate);

    // Normalise the peak to the target level.
    double peak = 1e-9;
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] += kick[i];
        right[i] += kick[i];
        // One peak is taken over both channels, so the common gain keeps the stereo balance. Its
        // tiny starting value keeps the division below away from zero.
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    }
    TestSignal signal;
    signal.left.resize(frames);
    signal.right.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        signal.left[i] = static_cast<float>(left[i] * level / peak);
        signal.right[i] = static_cast<float>(right[i] * level / peak);
    }
    return signal;
}

} // namespace tessivane
