#pragma once

// A minimal editor for the end-to-end toolkit tests: a background panel, one film-strip knob and
// its value display, with no plug-in format behind it. What its knob tells it is printed as the
// host of a format would hear it: "EVENT beginEdit <tag>", "EVENT automate <tag> <value>",
// "EVENT endEdit <tag>", each with the host's own clock for the drag's span.

#include "ui/UiControlListener.h"
#include "ui/UiEditorBase.h"

#include <chrono>

namespace tessivane {
class UiFilmStripKnob;
class UiValueDisplay;
}

namespace e2e {

using namespace tessivane;

inline constexpr int kKnobTag = 1;
// Resource numbers of the test bitmaps.
inline constexpr int kPanelBitmap = 9001;
inline constexpr int kStripBitmap = 9002;
// The panel and the knob on it; the strip has kStripFrames frames of kKnobPixels square.
inline constexpr int kPanelWidth = 160;
inline constexpr int kPanelHeight = 100;
inline constexpr int kKnobLeft = 20;
inline constexpr int kKnobTop = 30;
inline constexpr int kKnobPixels = 40;
inline constexpr int kStripFrames = 11;

class TestEditor : public UiEditorBase, public UiControlListener {
public:
    using Clock = std::chrono::steady_clock;

    explicit TestEditor(float knobValue);
    ~TestEditor() override;

    bool open(void* window) override;
    void close() override;
    void controlChanged(UiCanvas* canvas, UiControl* control) override;
    void beginEdit(int tag) override;
    void endEdit(int tag) override;

    float knobValue() const noexcept { return value; }
    // When the last gesture began and ended (the host's clock).
    Clock::time_point gestureBegan() const noexcept { return began; }
    Clock::time_point gestureEnded() const noexcept { return ended; }

private:
    UiFilmStripKnob* knob = nullptr;
    UiValueDisplay* display = nullptr;
    float value;
    Clock::time_point began{};
    Clock::time_point ended{};
};

} // namespace e2e
