#pragma once

// What the toolkit's headless suites share: the headless platform installed per test, an
// effect that records what it tells the host, an editor that opens a frame in a headless window
// and listens to its controls, and a view that records what reaches it.

#include "vst2/AudioEffectX.h"
#include "ui/UiCanvas.h"
#include "ui/UiControl.h"
#include "ui/UiControlListener.h"
#include "ui/UiEditorBase.h"
#include "ui/UiFrame.h"
#include "ui/UiModifier.h"
#include "ui/UiView.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// One host callback the effect made.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    float opt;
};

// Every host callback of every RecordingEffect, in order (the callback has no user pointer).
std::vector<HostCall>& hostCalls();
// Called on audioMasterIdle, e.g. to act as a host that answers with effEditIdle.
extern void (*onHostIdle)(AEffect* effect);

class RecordingEffect : public AudioEffectX {
public:
    static constexpr int kParameters = 16;
    RecordingEffect();

    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    float values[kParameters] = {};
};

// A frame of kWidth x kHeight in a headless window; every control change goes to the effect as
// an automated parameter, as the real editor does.
class TestEditor : public UiEditorBase, public UiControlListener {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

    explicit TestEditor(AudioEffect* effect);

    bool open(void* window) override;
    void close() override;
    void update() override { ++updates; }
    std::uint32_t getLastIdleTick() const noexcept { return lastIdleTick; }
    void controlChanged(UiCanvas* canvas, UiControl* control) override;

    struct Change {
        int tag;
        float value;
    };
    std::vector<Change> changes;
    int updates = 0;
};

// Records what reaches it.
class ProbeView : public UiView {
public:
    ProbeView(const UiRect& size, std::vector<std::string>* log, std::string name);

    void draw(UiCanvas* canvas) override;
    void onMouseDown(UiCanvas* canvas, UiPoint point) override;
    bool onDrop(const char* const* items, int count, UiDropKind kind, UiPoint point) override;
    bool onWheel(UiCanvas* canvas, UiPoint point, float distance) override;
    void loseFocus(UiCanvas* canvas) override;

    int draws = 0;
    int presses = 0;
    int wheels = 0;
    int drops = 0;
    int focusLosses = 0;
    bool acceptDrops = true;
    UiPoint lastPoint;
    std::vector<std::string> dropped;
    UiDropKind lastKind = UiDropKind::Files;
    int lastCount = 0;

private:
    std::vector<std::string>* log;
    std::string name;
};

// The platform installed, an effect with its editor open in a headless window.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Posts a paint and pumps it (the first paint, after which idle updates may draw).
    void paint();
    // One idle call of the host.
    void idle() { record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0f); }
    // A press at `point` with `modifiers`, the pointer then following `script` (window
    // coordinates, one entry per `stepMs` from now), released at the end.
    struct Step {
        UiPoint point;
        int modifiers;
    };
    void press(UiPoint point, int modifiers, const std::vector<Step>& script, int stepMs = 20);
    // The host calls with `opcode`, in order.
    std::vector<HostCall> callsOf(VstInt32 opcode) const;
    std::uint32_t pixel(int x, int y) const { return window->pixel(x, y); }

    HeadlessPlatform platform;
    RecordingEffect* effect = nullptr;
    AEffect* record = nullptr;
    TestEditor* editor = nullptr;
    UiFrame* frame = nullptr;
    HeadlessWindow* window = nullptr;
    int parentWindow = 0;  // its address is the headless "host window"
};

// A bitmap of `frames` stacked frames of `width` x `frameHeight`, frame i filled with
// frameColor(i).
UiBitmap* makeStripBitmap(int width, int frameHeight, int frames);
std::uint32_t frameColor(int frame);

} // namespace uitest
