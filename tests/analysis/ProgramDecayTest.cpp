// The factory programs through the built plug-in: each rings for the decay time it shows,
// and the tail it reports to the host lasts until its reverb has died away by 60 dB.

#include "analysis/DecayTimes.h"
#include "analysis/EnergyDecay.h"
#include "analysis/OctaveBands.h"
#include "analysis/SignalLevel.h"
#include "host/HostedEffect.h"
#include "tests/analysis/PluginResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

namespace tessivane::testing {
namespace {

// 32 kHz: a real host rate, and every program's high shelf lies below half of it.
constexpr double rate = 32000.0;
constexpr int programs = 16;

const PluginLibrary& library()
{
    static std::string error;
    static const std::unique_ptr<PluginLibrary> loaded = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    if (!loaded)
        throw std::runtime_error(error);
    return *loaded;
}

double logScale(double v, double min, double max)
{
    return min + (max - min) * (std::exp(v * 2.302585092994046) - 1.0) * 0.11111111111;
}

// The level of each 10 ms of a signal, in dB.
std::vector<double> shortTermLevels(const Signal& x)
{
    const auto window = static_cast<std::size_t>(0.01 * rate);
    std::vector<double> levels;
    for (std::size_t at = 0; at + window <= x.size(); at += window) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += x[i] * x[i];
        levels.push_back(10.0 * std::log10(sum / static_cast<double>(window) + 1e-300));
    }
    return levels;
}

class ProgramDecay : public ::testing::TestWithParam<int> {};

TEST_P(ProgramDecay, MatchesItsDecayTimeAndFitsInItsReportedTail)
{
    const int program = GetParam();
    Settings settings;
    settings.program = program;
    HostedEffect shown(library());
    shown.open();
    shown.setSampleRate(static_cast<float>(rate));
    shown.selectProgram(program);
    const std::string name = shown.programName();
    const double decayTime = logScale(shown.getParameter(pDecayTime), 50.0, 10000.0) / 1000.0;
    const auto tail = static_cast<std::size_t>(shown.tailSize());
    ASSERT_GT(tail, 0u) << name;

    // The input is one frame long; the host plays the reported tail after it.
    const auto [left, wet] = captureLeftImpulse(library(), settings, rate, tail + 1);
    (void)left;
    const std::size_t onset = onsetSample(wet);

    // The mid band, 500 Hz and 1 kHz, decays with the decay time. Both splits are off in
    // every program, so no band factor applies. A T30 scatters as one over the square root of
    // bandwidth x decay (2 % for the 1 kHz octave over half a second), and never less than 2 %.
    const auto bands = splitOctaveBands(wet, rate);
    double t30 = 0.0;
    for (std::size_t b : {3u, 4u})
        t30 += decayTimes(energyDecay(squared(bands[b]), rate, onset)).t30 / 2.0;
    const double bandwidth = 750.0 * (std::sqrt(2.0) - std::sqrt(0.5));
    const double tolerance = std::max(0.02, 0.02 * std::sqrt(710.0 * 0.5 / (bandwidth * decayTime)));
    EXPECT_NEAR(t30, decayTime, tolerance * decayTime) << name;

    // By the end of the reported tail the reverb lies 60 dB under its loudest 10 ms.
    const std::vector<double> levels = shortTermLevels(wet);
    ASSERT_GE(levels.size(), 2u);
    const double loudest = *std::max_element(levels.begin(), levels.end());
    EXPECT_LE(levels.back(), loudest - 60.0) << name << ": the tail ends " << loudest - levels.back()
                                             << " dB below the loudest part";
}

INSTANTIATE_TEST_SUITE_P(Factory, ProgramDecay, ::testing::Range(0, programs));

} // namespace
} // namespace tessivane::testing
