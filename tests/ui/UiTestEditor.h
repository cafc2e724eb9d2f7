#pragma once

// What the toolkit's headless suites share: the headless platform installed per test, an
// editor that opens a frame in a headless window, listens to its controls and records the edit
// gestures they make (what a format's face would tell its host), and a view that records what
// reaches it.

#include "ui/UiCanvas.h"
#include "ui/UiControl.h"
#include "ui/UiControlListener.h"
#include "ui/UiEditorBase.h"
#include "ui/UiFrame.h"
#include "ui/UiModifier.h"
#include "ui/UiView.h"
#include "ui/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tessivane;

namespace uitest {

// What the editor heard from its controls, in order: a gesture's begin and end, and each
// change of a value (the automation a face would send its host).
enum CallKind { kBeginEdit, kChanged, kEndEdit };

struct HostCall {
    CallKind opcode;
    int index;  // the control's tag
    float opt;  // kChanged: the control's value
};

// A frame of kWidth x kHeight in a headless window; it records every gesture and change of its
// controls, and keeps each tag's last value as the parameter a face would set.
class TestEditor : public UiEditorBase, public UiControlListener {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;
    static constexpr int kParameters = 16;

    TestEditor();
    ~TestEditor() override;

    bool open(void* window) override;
    void close() override;
    void update() override { ++updates; }
    void controlChanged(UiCanvas* canvas, UiControl* control) override;
    void beginEdit(int tag) override;
    void endEdit(int tag) override;

    struct Change {
        int tag;
        float value;
    };
    std::vector<Change> changes;
    std::vector<HostCall> calls;
    float values[kParameters] = {};
    int updates = 0;
    // Run after a call is recorded, e.g. to act as a host that closes the editor in answer.
    std::function<void(const HostCall&)> onCall;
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

// The platform installed, an editor open in a headless window.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Posts a paint and pumps it (the first paint, after which idle updates may draw).
    void paint();
    // One idle call of the host.
    void idle() { editor->idle(); }
    // A press at `point` with `modifiers`, the pointer then moving through `script` (window
    // coordinates, each with what is held), released at the end; all posted, then pumped.
    struct Step {
        UiPoint point;
        int modifiers;
    };
    void press(UiPoint point, int modifiers, const std::vector<Step>& script);
    // The calls of kind `opcode`, in order.
    std::vector<HostCall> callsOf(CallKind opcode) const;
    std::vector<HostCall>& hostCalls() { return editor->calls; }
    const std::vector<HostCall>& hostCalls() const { return editor->calls; }
    std::uint32_t pixel(int x, int y) const { return window->pixel(x, y); }

    HeadlessPlatform platform;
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
