// The host's threads at once, through the built tessivane.so: one runs audio blocks while
// others change parameters and programs, as automation and a user do during playback, and many
// instances are made, played and closed on many threads. Run under ThreadSanitizer, this shows
// every value crossing between them travels as an atomic and the engine has one owner.

#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tessivane;

#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

namespace {

TEST(PluginThreads, ParameterChangesWhileProcessing)
{
    std::string error;
    auto library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    ASSERT_TRUE(library) << error;
    HostedEffect host(*library);
    ASSERT_TRUE(host.loaded());
    AEffect* const e = host.effect();
    host.mainsChanged(true);

    constexpr VstInt32 kBlock = 256;
    constexpr int kBlocks = 150;
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};

    std::thread audio([&] {
        std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
        unsigned state = 1;
        for (int b = 0; b < kBlocks; ++b) {
            for (VstInt32 i = 0; i < kBlock; ++i) {
                state = state * 1664525u + 1013904223u;
                inL[static_cast<std::size_t>(i)] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
                inR[static_cast<std::size_t>(i)] = -inL[static_cast<std::size_t>(i)];
            }
            float* in[2] = {inL.data(), inR.data()};
            float* out[2] = {outL.data(), outR.data()};
            if (b % 2)
                e->processReplacing(e, in, out, kBlock);
            else
                e->process(e, in, out, kBlock);
            for (float x : outL)
                if (!std::isfinite(x))
                    finite.store(false, std::memory_order_relaxed);
        }
        done.store(true, std::memory_order_relaxed);
    });

    // Automation and program changes on this thread until the audio thread is through.
    char text[64];
    for (int round = 0; !done.load(std::memory_order_relaxed); ++round) {
        for (VstInt32 i = 0; i < 16; ++i) {
            const float v = static_cast<float>((round * 7 + i * 3) % 11) / 10.0f;
            e->setParameter(e, i, v);
            e->getParameter(e, i);
            e->dispatcher(e, effGetParamDisplay, i, 0, text, 0.0f);
        }
        e->dispatcher(e, effSetProgram, 0, round % 16, nullptr, 0.0f);
        e->dispatcher(e, effGetTailSize, 0, 0, nullptr, 0.0f);
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    host.mainsChanged(false);
}

// The bank after program operations and automation race: two threads select, copy and name
// programs while a third automates, round after round. Programs 0 to 7 are only ever selected,
// named and copied from, so each of their slots must hold the value written for it before the
// race or a value automated for that same parameter; the copies go to 8 to 15. And the values
// the host reads are the current program's slots.
TEST(PluginThreads, ProgramOperationsRacingAutomationKeepTheBankWhole)
{
    std::string error;
    auto library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    ASSERT_TRUE(library) << error;
    HostedEffect host(*library);
    ASSERT_TRUE(host.loaded());
    AEffect* const e = host.effect();

    constexpr int kParameters = 16;
    constexpr int kSelected = 8;
    // Before the race, program p's parameter i holds own(p, i); automation writes values of
    // automated(i, k), which no own() value equals.
    const auto own = [](int p, int i) { return 0.5f + 0.02f * static_cast<float>(p) + 0.001f * static_cast<float>(i); };
    const auto automated = [](int i, int k) {
        return 0.1f + 0.001f * static_cast<float>(i) + 0.00001f * static_cast<float>(k % 50);
    };
    const auto isAutomated = [&](int i, float v) {
        for (int k = 0; k < 50; ++k)
            if (v == automated(i, k))
                return true;
        return false;
    };

    constexpr int kRounds = 40;
    constexpr int kOperations = 300;
    for (int round = 0; round < kRounds; ++round) {
        for (int p = 0; p < kSelected; ++p) {
            e->dispatcher(e, effSetProgram, 0, p, nullptr, 0.0f);
            for (int i = 0; i < kParameters; ++i)
                e->setParameter(e, i, own(p, i));
        }

        std::atomic<int> ready{0};
        const auto startTogether = [&ready] {
            ready.fetch_add(1);
            while (ready.load() < 3)
                std::this_thread::yield();
        };
        const auto programThread = [&](unsigned seed) {
            startTogether();
            char name[32] = "Take";
            for (int n = 0; n < kOperations; ++n) {
                seed = seed * 1664525u + 1013904223u;
                const int p = static_cast<int>((seed >> 8) % kSelected);
                switch ((seed >> 4) % 4) {
                case 0:
                case 1: e->dispatcher(e, effSetProgram, 0, p, nullptr, 0.0f); break;
                case 2: e->dispatcher(e, effCopyProgram, kSelected + p, 0, nullptr, 0.0f); break;
                case 3: e->dispatcher(e, effSetProgramName, 0, 0, name, 0.0f); break;
                }
            }
        };
        std::thread a(programThread, 7u + static_cast<unsigned>(round));
        std::thread b(programThread, 1234u + static_cast<unsigned>(round));
        startTogether();
        for (int n = 0; n < kOperations * 2; ++n)
            e->setParameter(e, n % kParameters, automated(n % kParameters, n / kParameters));
        a.join();
        b.join();

        // The values the host reads now are the current program's own.
        const auto current = static_cast<int>(e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0.0f));
        float live[kParameters];
        for (int i = 0; i < kParameters; ++i)
            live[i] = e->getParameter(e, i);
        e->dispatcher(e, effSetProgram, 0, current, nullptr, 0.0f);
        for (int i = 0; i < kParameters; ++i)
            ASSERT_EQ(e->getParameter(e, i), live[i]) << "round " << round << ": program " << current
                                                      << " parameter " << i << " is not what the host read";

        for (int p = 0; p < kSelected; ++p) {
            e->dispatcher(e, effSetProgram, 0, p, nullptr, 0.0f);
            for (int i = 0; i < kParameters; ++i) {
                const float v = e->getParameter(e, i);
                ASSERT_TRUE(v == own(p, i) || isAutomated(i, v))
                    << "round " << round << ": program " << p << " parameter " << i << " holds " << v;
            }
        }
    }
}

// Deterministic noise in -0.5..0.5 for one block.
void fill(std::vector<float>& x, unsigned& state)
{
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
}

// Plays blocks on the calling thread until `enough` says so, alternating the two process forms;
// `beforeBlock` runs ahead of each block on this thread (automation from the audio thread).
// Answers whether every output sample was finite.
bool play(AEffect* e, std::atomic<long>& blocks, const std::function<bool()>& enough,
          const std::function<void(long)>& beforeBlock = {})
{
    constexpr VstInt32 kBlock = 128;
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    unsigned state = 7;
    bool finite = true;
    for (long b = 0; !enough(); ++b) {
        if (beforeBlock)
            beforeBlock(b);
        fill(inL, state);
        fill(inR, state);
        std::fill(outL.begin(), outL.end(), 0.0f);
        std::fill(outR.begin(), outR.end(), 0.0f);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        if (b % 2)
            e->processReplacing(e, in, out, kBlock);
        else
            e->process(e, in, out, kBlock);
        for (VstInt32 i = 0; i < kBlock; ++i)
            finite = finite && std::isfinite(outL[static_cast<std::size_t>(i)]) && std::isfinite(outR[static_cast<std::size_t>(i)]);
        blocks.fetch_add(1, std::memory_order_relaxed);
    }
    return finite;
}

// Waits until the audio thread has played a block since `seen`, so that each round of a setter
// thread meets a running kernel; answers the new count.
long awaitBlock(const std::atomic<long>& blocks, long seen)
{
    long now;
    while ((now = blocks.load(std::memory_order_relaxed)) == seen)
        std::this_thread::yield();
    return now;
}

// Two setter threads and the audio thread, in the ways hosts combine them.
TEST(PluginThreads, TwoSetterThreadsAndTheAudioThread)
{
    constexpr int kRounds = 40;
    // Values a setter writes: the parameter index picks its own, so that what is read back
    // afterwards can be traced to a writer.
    auto automationValue = [](int round, VstInt32 i) { return static_cast<float>((round * 5 + i) % 9) / 8.0f; };
    struct Case {
        const char* name;
        bool automationOnAudioThread; // else on a thread of its own
        bool programChanges;          // the second thread changes programs, else parameters
    };
    for (const Case& c : {Case{"automation thread and program changes", false, true},
                          Case{"automation thread and editor edits", false, false},
                          Case{"automation on the audio thread and program changes", true, true}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
        ASSERT_TRUE(library) << error;
        HostedEffect host(*library);
        ASSERT_TRUE(host.loaded());
        AEffect* const e = host.effect();
        host.mainsChanged(true);

        std::atomic<long> blocks{0};
        std::atomic<int> automationRounds{0}, editRounds{0};
        std::atomic<bool> done{false};
        auto automate = [&](int round) {
            for (VstInt32 i = 0; i < 16; ++i)
                e->setParameter(e, i, automationValue(round, i));
        };
        std::thread automation;
        if (!c.automationOnAudioThread)
            automation = std::thread([&] {
                long seen = 0;
                for (int round = 0; !done.load(std::memory_order_relaxed); ++round) {
                    seen = awaitBlock(blocks, seen);
                    automate(round);
                    automationRounds.fetch_add(1, std::memory_order_relaxed);
                }
            });
        std::thread edits([&] {
            char text[64];
            long seen = 0;
            for (int round = 0; !done.load(std::memory_order_relaxed); ++round) {
                seen = awaitBlock(blocks, seen);
                if (c.programChanges) {
                    e->dispatcher(e, effSetProgram, 0, round % 16, nullptr, 0.0f);
                    e->dispatcher(e, effGetProgramName, 0, 0, text, 0.0f);
                } else {
                    for (VstInt32 i = 15; i >= 0; --i)
                        e->setParameter(e, i, 1.0f - automationValue(round, i));
                }
                for (VstInt32 i = 0; i < 16; ++i) {
                    e->getParameter(e, i);
                    e->dispatcher(e, effGetParamDisplay, i, 0, text, 0.0f);
                }
                e->dispatcher(e, effGetTailSize, 0, 0, nullptr, 0.0f);
                editRounds.fetch_add(1, std::memory_order_relaxed);
            }
        });

        int audioRound = 0;
        const bool finite = play(
            e, blocks,
            [&] {
                const bool enough = editRounds.load(std::memory_order_relaxed) >= kRounds
                    && (c.automationOnAudioThread || automationRounds.load(std::memory_order_relaxed) >= kRounds);
                if (enough)
                    done.store(true, std::memory_order_relaxed);
                return enough;
            },
            [&](long) {
                if (c.automationOnAudioThread) {
                    automate(audioRound++);
                    automationRounds.fetch_add(1, std::memory_order_relaxed);
                }
            });
        if (automation.joinable())
            automation.join();
        edits.join();
        EXPECT_TRUE(finite);
        EXPECT_GE(blocks.load(), kRounds);

        // The engine is whole after the storm: it plays on.
        std::atomic<long> more{0};
        EXPECT_TRUE(play(e, more, [&] { return more.load() >= 4; }));
        host.mainsChanged(false);
    }
}

// Several instances play on several threads at once while others are made and closed: the
// instances share no state that is not guarded.
TEST(PluginThreads, ManyInstancesOnManyThreads)
{
    std::string error;
    auto library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    ASSERT_TRUE(library) << error;
    constexpr int kPlayers = 3;
    constexpr int kMakers = 2;
    constexpr int kLifetimes = 6; // instances each maker makes, plays briefly and closes

    std::atomic<int> makersDone{0};
    std::atomic<int> made{0};
    std::atomic<bool> allFinite{true};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p)
        threads.emplace_back([&, p] {
            HostedEffect host(*library);
            if (!host.loaded()) {
                allFinite.store(false);
                return;
            }
            AEffect* const e = host.effect();
            host.setSampleRate(p == 0 ? 44100.0f : 96000.0f);
            host.mainsChanged(true);
            std::atomic<long> blocks{0};
            // Plays until every maker is through, and at least a few blocks.
            const bool finite = play(
                e, blocks, [&] { return makersDone.load() == kMakers && blocks.load() >= 8; },
                [&](long b) {
                    e->setParameter(e, static_cast<VstInt32>(b % 16), static_cast<float>(b % 7) / 6.0f);
                    if (b % 5 == 0)
                        e->dispatcher(e, effSetProgram, 0, (b / 5 + p) % 16, nullptr, 0.0f);
                });
            if (!finite)
                allFinite.store(false);
            host.mainsChanged(false);
        });
    for (int m = 0; m < kMakers; ++m)
        threads.emplace_back([&, m] {
            for (int n = 0; n < kLifetimes; ++n) {
                auto host = std::make_unique<HostedEffect>(*library);
                if (!host->loaded()) {
                    allFinite.store(false);
                    continue;
                }
                AEffect* const e = host->effect();
                host->setSampleRate(m == 0 ? 48000.0f : 88200.0f);
                host->mainsChanged(true);
                std::atomic<long> blocks{0};
                if (!play(e, blocks, [&] { return blocks.load() >= 3; }))
                    allFinite.store(false);
                host.reset(); // effClose
                made.fetch_add(1);
            }
            makersDone.fetch_add(1);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(allFinite.load());
    EXPECT_EQ(made.load(), kMakers * kLifetimes);
}

} // namespace
