// The editor open on its thread while another thread sets parameters and changes programs and
// a third runs audio, as hosts do: the ThreadSanitizer build reports any race between them.

#include "tests/editor/EditorTestSupport.h"

#include "ui/UiControl.h"
#include "ui/UiFrame.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace tessivane;

namespace editortest {
namespace {

// Each side runs at least this much while the others run too.
constexpr int kMinSetterRounds = 400;
constexpr int kMinAudioBlocks = 100;
constexpr int kMinIdles = 100;
constexpr int kBlock = 64;

TEST_F(EditorHost, SettersAudioAndRedrawOnThreeThreads)
{
    open();
    std::atomic<bool> stop{false};
    std::atomic<int> setterRounds{0};
    std::atomic<int> audioBlocks{0};

    std::thread setter([&] {
        std::uint32_t seed = 12345;
        while (!stop.load(std::memory_order_relaxed)) {
            const int round = setterRounds.load(std::memory_order_relaxed);
            for (VstInt32 index = 0; index < 16; ++index) {
                seed = seed * 1664525u + 1013904223u;
                setParameter(index, static_cast<float>(seed >> 8) / 16777216.0f);
            }
            if (round % 10 == 0)
                dispatch(effSetProgram, 0, round / 10 % 16);
            setterRounds.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread audio([&] {
        std::vector<float> in(kBlock, 0.25f), outL(kBlock), outR(kBlock);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        while (!stop.load(std::memory_order_relaxed)) {
            aeffect->processReplacing(aeffect, inputs, outputs, kBlock);
            audioBlocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // The editor's thread: idle redraws and paints until every side has done its share.
    int idles = 0;
    while (idles < kMinIdles || setterRounds.load(std::memory_order_relaxed) < kMinSetterRounds ||
           audioBlocks.load(std::memory_order_relaxed) < kMinAudioBlocks) {
        idle();
        if (++idles % 16 == 0)
            paint();
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_relaxed);
    setter.join();
    audio.join();

    // What the other threads left is shown after the next idle.
    idle();
    for (int i = 14; i < 28; ++i) {
        auto* knob = dynamic_cast<UiControl*>(frame()->getView(i));
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getValue(), getParameter(knob->tag)) << "knob " << knob->tag;
    }
    EXPECT_GE(idles, kMinIdles);
}

} // namespace
} // namespace editortest
