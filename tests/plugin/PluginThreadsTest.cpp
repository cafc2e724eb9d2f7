// The host's two threads at once, through the built tessivane.so: one runs audio blocks while
// the other changes parameters and programs, as automation and a user do during playback. Run
// under ThreadSanitizer, this shows every value crossing between them travels as an atomic.

#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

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

} // namespace
