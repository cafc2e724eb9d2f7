#pragma once

// A minimal effect for the end-to-end editor tests: a few parameters that only store their
// value, and an editor with a background panel, one film-strip knob and its value display.

#include "vst2/AudioEffectX.h"
#include "ui/UiControlListener.h"
#include "ui/UiEditorBase.h"

class UiFilmStripKnob;
class UiValueDisplay;

namespace e2e {

inline constexpr int kParameterCount = 4;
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
    explicit TestEditor(AudioEffect* effect);

    bool open(void* window) override;
    void close() override;
    void setParameter(VstInt32 index, float value) override;
    void controlChanged(UiCanvas* canvas, UiControl* control) override;

    UiFilmStripKnob* getKnob() const noexcept { return knob; }

private:
    UiFilmStripKnob* knob = nullptr;
    UiValueDisplay* display = nullptr;
};

class TestEffect : public AudioEffectX {
public:
    explicit TestEffect(audioMasterCallback host);

    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

private:
    float values[kParameterCount] = {0.1f, 0.2f, 0.3f, 0.4f};
};

} // namespace e2e
