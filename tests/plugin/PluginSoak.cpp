/*
 * Creates one effect, plays it block by block on the calling thread, and gathers counts and faults
 * in a SoakResult. A pass of the loop fills the inputs, either sets up a dry probe or automates,
 * processes, checks the output, and only then advances the clock. Time is counted in frames, and
 * periodic events keep the frame at which they are next due, so they take effect at the first
 * suitable block boundary. Allocation figures are differences between readings of one running
 * counter, so where each reading is taken matters.
 */
#include "tests/plugin/PluginSoak.h"

#include "host/PluginLibrary.h"
#include "tests/engine/AllocationCounter.h"

#include <cmath>
#include <cstring>
#include <numbers>

using namespace tessivane;

namespace {

constexpr int kParameters = 16;
constexpr int kOutput = 0;
constexpr int kMix = 1;
constexpr double kDryProbeEvery = 20.0; // seconds of audio
constexpr double kProgramEvery = 7.0;
constexpr double kResumeEvery = 300.0;
constexpr double kWarmUp = 16 * kProgramEvery + 1.0; // every program once

VstIntPtr soakHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    // 2400 announces a VST 2.4 host; other opcodes get 0, the usual answer for "not supported".
    return opcode == audioMasterVersion ? 2400 : 0;
}

} // namespace

SoakResult runSoak(const PluginLibrary& library, double audioSeconds, float rate, std::uint32_t seed,
                   double progressEvery, void (*progress)(double))
{
    SoakResult result;
    // Read before the entry is called, so that constructing the effect counts towards the warm-up.
    const long atStart = tessivane::testing::allocationCount();
    AEffect* e = library.entry()(soakHost);
    if (!e) {
        result.faults.push_back("the entry answered null");
        return result;
    }
    // Rate and largest block size are set while the effect is still suspended; 1024 must cover the
    // largest entry of kSizes.
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
    e->dispatcher(e, effSetBlockSize, 0, 1024, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);

    // Block sizes as hosts vary them; all buffers are made here, before the run.
    constexpr VstInt32 kSizes[] = {512, 64, 1024, 128, 441, 256, 1, 1000};
    constexpr std::size_t kMaxBlock = 1024;
    std::vector<float> inL(kMaxBlock), inR(kMaxBlock), outL(kMaxBlock), outR(kMaxBlock);
    std::uint32_t state = seed;
    auto next = [&] {
        // Unsigned wrap-around is part of the generator. The upper 24 bits fit a float exactly, so
        // samples run from -0.5 to just under 0.5, and the same seed repeats the same run.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    };
    // Allocations of the run's own bookkeeping, which are not the effect's.
    long ownAllocations = 0;
    auto fault = [&](const std::string& what) {
        const long before = tessivane::testing::allocationCount();
        if (result.faults.size() < 10)
            result.faults.push_back("at " + std::to_string(result.audioSeconds) + " s: " + what);
        ownAllocations += tessivane::testing::allocationCount() - before;
    };

    const double total = audioSeconds * rate;
    double frames = 0.0;
    double nextProbe = kDryProbeEvery * rate;
    double nextProgram = kProgramEvery * rate;
    double nextResume = kResumeEvery * rate;
    double nextProgress = progressEvery * rate;
    bool warm = false;
    long allocationsAtWarm = 0;
    VstInt32 program = 0;
    for (long b = 0; frames < total; ++b) {
        // The last block is cut to fit: of 1,200,000 frames, 350 rounds of the eight sizes (3426
        // frames each) leave 900, played as 512, 64 and 324.
        const auto n = static_cast<VstInt32>(
            std::min<double>(kSizes[static_cast<std::size_t>(b) % std::size(kSizes)], total - frames));
        const double t = frames / rate;
        // A run that ends before 113 s never gets here, and both allocation counts stay 0.
        if (!warm && t >= kWarmUp) {
            warm = true;
            allocationsAtWarm = tessivane::testing::allocationCount() - ownAllocations;
            result.allocationsInWarmUp = allocationsAtWarm - atStart;
        }

        // Noise with its level wandering, and a second of silence now and then for the tails.
        const float level = std::fmod(t, 29.0) < 1.0 ? 0.0f : static_cast<float>(0.25 + 0.2 * std::sin(t * 0.7));
        for (VstInt32 i = 0; i < n; ++i) {
            inL[static_cast<std::size_t>(i)] = level * next();
            inR[static_cast<std::size_t>(i)] = level * next();
        }

        // A probe block skips automation, which could otherwise move Output or Mix again. A
        // program change due at the same time, as at 140 s, stays due and happens on the next
        // block.
        const bool probe = frames >= nextProbe;
        if (probe) {
            nextProbe += kDryProbeEvery * rate;
            e->setParameter(e, kOutput, 1.0f);
            e->setParameter(e, kMix, 0.0f);
        } else {
            if (frames >= nextProgram) {
                nextProgram += kProgramEvery * rate;
                // 5 shares no factor with 16, so the steps 5, 10, 15, 4 and so on reach all
                // sixteen programs before returning to 0.
                program = (program + 5) % 16;
                e->dispatcher(e, effSetProgram, 0, program, nullptr, 0.0f);
                ++result.programChanges;
            }
            if (frames >= nextResume) {
                nextResume += kResumeEvery * rate;
                e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
                e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
            }
            // Each parameter sweeps its whole range on its own period (between 3 and 48 s);
            // every block moves a few of them, as automation lanes do.
            for (int k = 0; k < 4; ++k) {
                // Four consecutive blocks cover all 16 parameters; block 5 with k = 2 gives index
                // 6, whose period is 21 s. This also moves Output and Mix away from their probe
                // values.
                const int index = static_cast<int>((b * 4 + k) % kParameters);
                const double period = 3.0 + 3.0 * index;
                const double v = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * t / period + index);
                e->setParameter(e, index, static_cast<float>(v));
            }
        }

        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        // process adds to what the buffers hold, so they are cleared first, or a probe would
        // compare against leftovers. With eight sizes and a cycle of three, every size meets both
        // calls within 24 blocks.
        if (b % 3 == 0) {
            std::memset(outL.data(), 0, sizeof(float) * kMaxBlock);
            std::memset(outR.data(), 0, sizeof(float) * kMaxBlock);
            e->process(e, in, out, n);
        } else {
            e->processReplacing(e, in, out, n);
        }
        for (VstInt32 i = 0; i < n; ++i)
            if (!std::isfinite(outL[static_cast<std::size_t>(i)]) || !std::isfinite(outR[static_cast<std::size_t>(i)])) {
                fault("output not finite in block " + std::to_string(b));
                break;
            }
        if (probe) {
            // Equal in value (a silent input of -0 comes out as +0).
            ++result.dryProbes;
            for (VstInt32 i = 0; i < n; ++i)
                if (outL[static_cast<std::size_t>(i)] != inL[static_cast<std::size_t>(i)]
                    || outR[static_cast<std::size_t>(i)] != inR[static_cast<std::size_t>(i)]) {
                    fault("the dry path at 0 dB and Mix 0 is not the input at frame " + std::to_string(i));
                    break;
                }
        }

        // Advanced after the checks, so a fault carries the time at which its block began.
        frames += n;
        ++result.blocks;
        result.audioSeconds = frames / rate;
        if (progress && progressEvery > 0.0 && frames >= nextProgress) {
            nextProgress += progressEvery * rate;
            progress(result.audioSeconds);
        }
        if (result.faults.size() >= 10)
            break;
    }
    if (warm)
        result.allocationsAfterWarmUp = tessivane::testing::allocationCount() - ownAllocations - allocationsAtWarm;
    // The allocation count is already taken, so suspending and closing do not affect it; after
    // effClose the effect must not be used.
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    return result;
}
