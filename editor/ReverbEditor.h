#pragma once

// The plug-in's editor: a panel of 633 x 291 with fourteen film-strip knobs and their value
// read-outs, two band switches with their lamps, three graphs of the settings and an about
// picture. It shows the effect's parameters and hands the user's changes to the effect as
// automated parameter changes; it keeps no value of its own beyond what its controls show.
//
// Threads: open, close, idle and the controls run on the editor's thread (the one that opened
// it). setParameter may come from any thread: on the editor's thread it updates the controls at
// once; on any other it only raises a flag per parameter (an atomic) that the next idle takes,
// so that it never touches X11, allocates, locks or waits.

#include "editor/EditorLayout.h"
#include "editor/ParameterText.h"
#include "ui/UiControlListener.h"
#include "ui/UiEditorBase.h"
#include "ui/platform/UiPlatform.h"

#include <atomic>
#include <cstdint>
#include <thread>

class DampingView;
class DecayResponseView;
class EqCurveView;
class UiBitmap;
class UiFilmStripKnob;
class UiImageIndicator;
class UiPopupImage;
class UiPositionSwitch;
class UiValueDisplay;

class ReverbEditor : public UiEditorBase, public UiControlListener {
public:
    // Becomes `effect`'s editor; loads the panel bitmap and takes the editor's size from it.
    ReverbEditor(AudioEffect* effect, const ParameterText& text);
    ~ReverbEditor() override;

    // [editor thread] Builds the frame and every control with the effect's current values.
    // `parent` is the host's window; without one the frame has no window (drawInto still works).
    bool open(void* parent) override;
    // [editor thread] Deletes the frame with everything in it and lets go of bitmaps 501..519.
    void close() override;
    // [editor thread] Shows the changes other threads announced, then the toolkit's idle.
    void idle() override;

    // [any thread] The effect calls this after it took a new value.
    void setParameter(VstInt32 index, float value) override;
    // [editor thread] A knob or switch moved by the user.
    void controlChanged(UiCanvas* canvas, UiControl* control) override;
    // [editor thread] Around a drag: the host hears of the parameter the control changes, the
    // band for a band switch; tags that change no parameter tell the host nothing.
    void beginEdit(int tag) override;
    void endEdit(int tag) override;

    // [editor thread] Draws the whole panel into `image` (its top-left corner at the panel's),
    // opening the editor without a window for the time of the drawing when it is closed.
    bool drawInto(UiPixelImage& image);

    bool isOpen() const noexcept { return frame != nullptr; }
    UiBitmap* getBackground() const noexcept { return background; }
    UiBitmap* getControlBitmap(int resourceId) const noexcept;

private:
    // The value shown by one read-out: its parameter and how to write it.
    struct DisplayBinding {
        const ParameterText* text = nullptr;
        VstInt32 index = 0;
    };
    static void displayText(float value, char* text, void* binding);

    void build(void* parent);
    void addValueDisplay(UiFrame* into, UiValueDisplay*& slot, UiBitmap* bitmap, int x, int y,
                         int width, int height, DisplayBinding& binding, float value);
    // Shows the effect's current value of `index` on its controls and graph.
    void showParameter(VstInt32 index);
    void showPendingParameters();
    float current(VstInt32 index) const;
    float units(VstInt32 index) const;
    int knobSlot(VstInt32 index) const noexcept;
    // The parameter a control's changes go to, or -1.
    static VstInt32 parameterOfTag(int tag) noexcept;
    void releaseFrame() noexcept;

    UiFilmStripKnob* knobs[editor_layout::kKnobCount] = {};
    EqCurveView* eqCurveView = nullptr;
    DampingView* dampingView = nullptr;
    DecayResponseView* decayResponseView = nullptr;
    UiPositionSwitch* highBandSwitch = nullptr;
    UiPositionSwitch* lowBandSwitch = nullptr;
    UiImageIndicator* highBandLamp = nullptr;
    UiImageIndicator* lowBandLamp = nullptr;
    UiBitmap* background = nullptr;
    UiBitmap* bitmaps[editor_layout::kControlBitmapCount] = {};  // 501..519
    UiValueDisplay* displays[editor_layout::kKnobCount] = {};
    UiPopupImage* aboutHotSpot = nullptr;

    ParameterText text;
    DisplayBinding bindings[editor_layout::kKnobCount];

    // Raised from any thread, read by other threads; the frame itself is only ever touched on
    // the editor's thread.
    std::atomic<bool> opened{false};
    std::atomic<std::thread::id> editorThread{};
    // Bit i: parameter i changed on another thread since the last idle. Release on raising,
    // acquire on taking, though each bit only asks to re-read the effect, which is atomic itself.
    std::atomic<std::uint32_t> pendingParameters{0};
};
