// Cost of the editor on the editor's thread, headless (no X server: presenting a window's pixels
// costs nothing here): a full paint of the panel, the host's idle when nothing changed, and the
// idle that shows one knob's new value (the knob, its read-out and, for Decay Time, its graph).

#include "plugin/EditedReverbEffect.h"
#include "ui/UiRect.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

using namespace tessivane;

namespace {

constexpr int kOutput = 0;
constexpr int kDecayTime = 5;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The effect as the entry makes it, its editor open in a headless host window, painted and
// idled until nothing is dirty.
class OpenEditor {
public:
    OpenEditor()
    {
        UiPlatform::install(&platform);
        effect = new tessivane::EditedReverbEffect(&hostCallback);
        aeffect = effect->getAeffect();
        dispatch(effEditOpen, &parentWindow);
        window = platform.windowOf(&parentWindow);
        paintAll();
        // The frame is dirty from construction: the first idle draws it whole, which leaves
        // every view as dirty as it was, and the second draws the views.
        idle();
        idle();
    }
    ~OpenEditor()
    {
        dispatch(effEditClose);
        dispatch(effClose);
        UiPlatform::install(nullptr);
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    bool isOpen() const { return window != nullptr; }
    void paintAll()
    {
        window->postPaint(UiRect(0, 0, 633, 291));
        window->pumpEvents();
    }
    void idle() { dispatch(effEditIdle); }
    void setParameter(int index, float value) { aeffect->setParameter(aeffect, index, value); }
    int presents() const { return window->getPresentCount(); }

private:
    void dispatch(VstInt32 opcode, void* ptr = nullptr) { aeffect->dispatcher(aeffect, opcode, 0, 0, ptr, 0.0f); }

    HeadlessPlatform platform;
    tessivane::EditedReverbEffect* effect = nullptr;
    AEffect* aeffect = nullptr;
    HeadlessWindow* window = nullptr;
    int parentWindow = 0;  // its address is the host's window
};

void BM_FullPaint(benchmark::State& state)
{
    OpenEditor editor;
    if (!editor.isOpen()) {
        state.SkipWithError("the editor did not open");
        return;
    }
    for (auto _ : state)
        editor.paintAll();
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond);

void BM_IdleNothingDirty(benchmark::State& state)
{
    OpenEditor editor;
    if (!editor.isOpen()) {
        state.SkipWithError("the editor did not open");
        return;
    }
    const int before = editor.presents();
    for (auto _ : state)
        editor.idle();
    if (editor.presents() != before)
        state.SkipWithError("an idle with nothing changed drew something");
}
BENCHMARK(BM_IdleNothingDirty)->Unit(benchmark::kNanosecond);

// The host moves one parameter, then the idle draws what shows it; two values in turn, so
// that every idle has a change to draw.
void BM_IdleAfterKnobChange(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    OpenEditor editor;
    if (!editor.isOpen()) {
        state.SkipWithError("the editor did not open");
        return;
    }
    const int before = editor.presents();
    float value = 0.25f;
    for (auto _ : state) {
        value = value == 0.25f ? 0.75f : 0.25f;
        editor.setParameter(index, value);
        editor.idle();
    }
    if (editor.presents() == before)
        state.SkipWithError("the idles after a change drew nothing");
    state.SetLabel(index == kDecayTime ? "Decay Time: knob, read-out, time-response graph"
                                       : "Output: knob and read-out");
}
BENCHMARK(BM_IdleAfterKnobChange)->Arg(kOutput)->Arg(kDecayTime)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
