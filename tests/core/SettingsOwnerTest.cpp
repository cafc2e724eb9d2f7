// The core's settings owner as a listener hears it: the wet onset where the predelay puts it,
// counted at the network rate, whatever the bands and after suspend, a rate change and resume;
// the dry signal for a block that meets set-up; and rate changes, suspends and resumes racing
// the audio thread (this suite also runs under ThreadSanitizer).

#include "core/ParameterModel.h"
#include "core/ReverbCore.h"
#include "tests/core/CoreProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tessivane {
namespace {

constexpr int kBlock = 256;

void setShown(ReverbCore& core, int index, double shown)
{
    core.setValue(index, fromShown(index, shown, 0.0f));
}

// Wet only (Mix 100 %, Output 0 dB), a pure-delay diffuser (Density 0) and transparent shelves,
// so that the first wet sample is the impulse itself, delayed.
void setPlainWet(ReverbCore& core, double predelayMs, bool bands)
{
    setShown(core, kOutput, 0.0);
    setShown(core, kMix, 100.0);
    setShown(core, kDensity, 0.0);
    setShown(core, kLowGain, 0.0);
    setShown(core, kHighGain, 0.0);
    setShown(core, kPredelay, predelayMs);
    core.setValue(kLowBand, bands ? 1.0f : 0.0f);
    core.setValue(kHighBand, bands ? 1.0f : 0.0f);
}

// The first host frame of the response to a unit impulse on the left input where either output
// reaches a tenth of the wet gain (the split bands cancel to rounding before it), or -1.
int firstWetFrame(ReverbCore& core, int frames)
{
    const float wet = outputGains(core.value(kOutput), core.value(kMix)).wet;
    std::vector<float> inL(kBlock), inR(kBlock, 0.0f), outL(kBlock), outR(kBlock);
    for (int start = 0; start < frames; start += kBlock) {
        std::fill(inL.begin(), inL.end(), 0.0f);
        if (start == 0)
            inL[0] = 1.0f;
        core.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock, false);
        for (int i = 0; i < kBlock; ++i)
            if (std::fabs(outL[i]) >= 0.1f * wet || std::fabs(outR[i]) >= 0.1f * wet)
                return start + i;
    }
    return -1;
}

// The host's order: set-up at one rate, suspend, the new rate, resume, then the audio.
int onsetAfterRateChange(float rate, double predelayMs, bool bands)
{
    auto core = std::make_unique<ReverbCore>(44100.0f);
    setPlainWet(*core, predelayMs, bands);
    core->resume();
    firstWetFrame(*core, 2 * kBlock);  // the old rate in use, with history
    core->suspend();
    core->setSampleRate(rate);
    core->resume();
    const int frame = firstWetFrame(*core, static_cast<int>(rate * 0.3f));
    // The network frame: at half rate each engine sample serves a pair of host frames.
    return rate > 87000.0f ? frame / 2 : frame;
}

struct OnsetCase {
    float rate;
    float networkRate;
};

void PrintTo(const OnsetCase& c, std::ostream* os) { *os << c.rate << " Hz"; }

class WetOnset : public testing::TestWithParam<OnsetCase> {};

INSTANTIATE_TEST_SUITE_P(HostRates, WetOnset,
                         testing::Values(OnsetCase {44100.0f, 44100.0f}, OnsetCase {96000.0f, 48000.0f},
                                         OnsetCase {192000.0f, 96000.0f}),
                         [](const testing::TestParamInfo<OnsetCase>& info) {
                             return std::to_string(static_cast<int>(info.param.rate));
                         });

// The predelay in ms, the splitter's latency taken off it, both counted at the network rate:
// the wet onset lies round(predelay x network rate) network frames after the diffuser's own
// delay (the onset with no predelay and no split), give or take the one frame of rounding.
TEST_P(WetOnset, PredelayIsCountedAtTheNetworkRate)
{
    const OnsetCase c = GetParam();
    const int diffuser = onsetAfterRateChange(c.rate, 0.0, false);
    ASSERT_GT(diffuser, 0);
    for (bool bands : {false, true}) {
        for (double shown : {12.0, 40.0, 150.0}) {
            // The predelay the curve gives for the nearest knob position.
            const double ms = curveValue(kPredelay, fromShown(kPredelay, shown, 0.0f));
            const long expected = std::lround(ms * c.networkRate / 1000.0);
            const int onset = onsetAfterRateChange(c.rate, shown, bands);
            EXPECT_NEAR(onset - diffuser, expected, 1)
                << ms << " ms at " << c.rate << " Hz, bands " << (bands ? "on" : "off");
        }
    }
}

// While set-up holds the engine, a block plays the dry path alone: written by the replacing
// form, added by the accumulating one. Afterwards the reverb plays on.
TEST(SettingsOwner, ABlockMeetingSetUpGetsTheDrySignal)
{
    ReverbCore core(48000.0f);
    setShown(core, kOutput, -6.0);
    setShown(core, kMix, 30.0);
    const float dry = outputGains(core.value(kOutput), core.value(kMix)).dry;
    std::vector<float> inL(kBlock), inR(kBlock);
    for (int i = 0; i < kBlock; ++i) {
        inL[i] = std::sin(0.01f * i);
        inR[i] = std::cos(0.03f * i);
    }
    // History, so that the reverb would be heard if the engine ran.
    std::vector<float> outL(kBlock), outR(kBlock);
    for (int n = 0; n < 8; ++n)
        core.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock, false);

    SetUpGuard& guard = CoreProbe::guard(core);
    for (bool accumulate : {false, true}) {
        std::fill(outL.begin(), outL.end(), accumulate ? 0.25f : 9.0f);
        std::fill(outR.begin(), outR.end(), accumulate ? -0.5f : 9.0f);
        guard.beginSetUp();
        core.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock, accumulate);
        guard.endSetUp();
        for (int i = 0; i < kBlock; ++i) {
            ASSERT_EQ(outL[i], static_cast<float>((accumulate ? 0.25 : 0.0) + static_cast<double>(dry) * inL[i])) << i;
            ASSERT_EQ(outR[i], static_cast<float>((accumulate ? -0.5 : 0.0) + static_cast<double>(dry) * inR[i])) << i;
        }
    }
    core.process(inL.data(), inR.data(), outL.data(), outR.data(), kBlock, false);
    double wetPart = 0.0;
    for (int i = 0; i < kBlock; ++i)
        wetPart = std::max(wetPart, std::fabs(outL[i] - static_cast<double>(dry) * inL[i]));
    EXPECT_GT(wetPart, 1e-4);
}

// A host that changes the rate, suspends and resumes without stopping its audio thread (as some
// skip effMainsChanged): the storage replaced by a rate change must never be in use by a block.
// Each round waits until the audio thread has run blocks since the last change; the output stays
// finite, and the engine ends at the last rate.
TEST(SettingsOwner, RateChangesRacingTheAudioThread)
{
    ReverbCore core(44100.0f);
    core.setValue(kLowBand, 1.0f);
    core.setValue(kHighBand, 1.0f);
    core.setValue(kQuality, 1.0f);
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> inL(64), inR(64), outL(64), outR(64);
        std::uint32_t seed = 5;
        bool accumulate = false;
        while (!done.load(std::memory_order_acquire)) {
            for (int i = 0; i < 64; ++i) {
                seed = seed * 1664525u + 1013904223u;
                inL[i] = static_cast<float>(seed >> 9) / 8388608.0f - 1.0f;
                inR[i] = -inL[i];
            }
            if (!accumulate)
                std::fill(outL.begin(), outL.end(), 0.0f);
            core.process(inL.data(), inR.data(), outL.data(), outR.data(), 64, accumulate);
            for (int i = 0; i < 64; ++i)
                if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
                    finite.store(false, std::memory_order_relaxed);
            accumulate = !accumulate;
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    auto waitForBlocks = [&](long count) {
        const long from = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < from + count)
            std::this_thread::yield();
    };
    // Rates that grow the storage and ones that go back into it, full rate and half rate.
    const float rates[] = {192000.0f, 44100.0f, 384000.0f, 22050.0f, 96000.0f, 176400.0f, 48000.0f};
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        core.setSampleRate(rates[round % std::size(rates)]);
        waitForBlocks(1);
        if (round % 3 == 0) {
            core.suspend();
            waitForBlocks(1);
            core.resume();
        }
        core.setValue(kDecayTime, static_cast<float>(round % 10) / 9.0f);
        waitForBlocks(2);
    }
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_EQ(CoreProbe::engine(core).settings().hostRate, rates[(kRounds - 1) % std::size(rates)]);
    EXPECT_GE(blocks.load(), 4 * kRounds);
}

} // namespace
} // namespace tessivane
