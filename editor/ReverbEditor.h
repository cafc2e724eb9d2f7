#pragma once

// The plug-in's editor: a panel of 633 x 291 with fourteen film-strip knobs and their value
// read-outs, two band switches with their lamps, three graphs of the settings and an about
// picture. It shows the parameters its controller holds and hands the user's changes to the
// controller as edits; it keeps no value of its own beyond what its controls show. It knows no
// plug-in format: each format's face implements the controller and forwards its host's calls.
//
// Threads: open, close, idle and the controls run on the editor's thread (the one that opened
// it). setParameter may come from any thread: on the editor's thread it updates the controls at
// once; on any other it only raises a flag per parameter (an atomic) that the next idle takes,
// so that it never touches X11, allocates, locks or waits. Either way the screen shows the
// change at the next idle.

#include "editor/EditorController.h"
#include "editor/EditorLayout.h"
#include "ui/UiControlListener.h"
#include "ui/UiEditorBase.h"
#include "ui/platform/UiPlatform.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace tessivane {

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
    // Loads the panel bitmap and takes the editor's size from it. `controller` outlives the
    // editor.
    explicit ReverbEditor(EditorController& controller);
    ~ReverbEditor() override;

    // [main-thread] Builds the frame and every control with the controller's current values.
    // `parent` is the host's window; without one the frame has no window (drawInto still works).
    // False only when memory runs out.
    bool open(void* parent) override;
    // [main-thread] Ends a drag (its end edit goes out), deletes the frame with everything in it
    // and lets go of bitmaps 501..519.
    void close() override;
    // [main-thread] Shows the changes other threads announced, then the toolkit's idle.
    void idle() override;

    // [thread-safe] The value of `index` changed (the value argument is not used: the
    // controller's value is what is shown).
    void setParameter(int index, float value) override;
    // [main-thread] A knob or switch moved by the user.
    void controlChanged(UiCanvas* canvas, UiControl* control) override;
    // [main-thread] Around a drag: the controller hears of the parameter the control changes,
    // the band for a band switch; tags that change no parameter tell it nothing.
    void beginEdit(int tag) override;
    void endEdit(int tag) override;

    // [main-thread] Draws the whole panel into `image` (its top-left corner at the panel's),
    // opening the editor without a window for the time of the drawing when it is closed, at
    // `scale` (an open editor draws at its own factor).
    bool drawInto(UiPixelImage& image, UiScale scale = {});

    bool isOpen() const noexcept { return frame != nullptr; }
    UiBitmap* getBackground() const noexcept { return background; }
    UiBitmap* getControlBitmap(int resourceId) const noexcept;

protected:
    // The `scale = ...` line of the product's settings file (editor/UserSettings.h), read at
    // each open.
    double userScale() const override;

private:
    // The value shown by one read-out: its parameter and who writes it.
    struct DisplayBinding {
        const EditorController* controller = nullptr;
        int index = 0;
    };
    static void displayText(float value, char* text, void* binding);

    void build(void* parent);
    // Draws the pictures anew for the open's factor (nothing to do at 1x).
    void drawArtwork(UiScale scale);
    void addValueDisplay(UiFrame* into, UiValueDisplay*& slot, UiBitmap* bitmap, int x, int y,
                         int width, int height, DisplayBinding& binding, float value);
    // Shows the controller's current value of `index` on its controls and graph.
    void showParameter(int index);
    void showPendingParameters();
    float current(int index) const;
    float units(int index) const;
    int knobSlot(int index) const noexcept;
    // The parameter a control's changes go to, or -1.
    static int parameterOfTag(int tag) noexcept;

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

    EditorController& controller;
    DisplayBinding bindings[editor_layout::kKnobCount];

    // Raised from any thread, read by other threads; the frame itself is only ever touched on
    // the editor's thread.
    std::atomic<bool> opened{false};
    std::atomic<std::thread::id> editorThread{};
    // Bit i: parameter i changed on another thread since the last idle. Release on raising,
    // acquire on taking, though each bit only asks to re-read the controller's value.
    std::atomic<std::uint32_t> pendingParameters{0};
};

} // namespace tessivane
