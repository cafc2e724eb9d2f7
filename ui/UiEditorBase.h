#pragma once

// Sits between a host's editor calls and the frame: the idle and redraw policy. A derived
// editor fills `rect` in its constructor, calls open() first and then builds its frame. It
// knows no plug-in format: each format's face forwards its host's calls here and hears of the
// edit gestures through beginEdit / endEdit. [main-thread] unless noted

#include "ui/UiRect.h"
#include "ui/UiScale.h"

#include <atomic>

namespace tessivane {

class UiFrame;

// How knobs follow the mouse; one value for the whole process, set by the host.
enum UiKnobMode : int {
    kUiKnobModeCircular = 0,
    kUiKnobModeRelativeCircular = 1,  // followed as circular
    kUiKnobModeLinear = 2,
};

class UiEditorBase {
public:
    UiEditorBase() noexcept = default;
    // Releases a frame that the host never closed.
    virtual ~UiEditorBase();

    UiEditorBase(const UiEditorBase&) = delete;
    UiEditorBase& operator=(const UiEditorBase&) = delete;

    // The editor's window size in physical pixels, valid before open: the panel (`rect`) at
    // the factor of this open, round(w f) x round(h f).
    const UiRect& getRect() const noexcept;
    // The panel in panel pixels (the size at 1x).
    const UiRect& getPanelRect() const noexcept { return rect; }

    // Scale. The factor of an open is chosen at its first getRect (or at the open, if the host
    // asks for no size first) and stays until close; the first match wins: the user's choice
    // (userScale), the host's (setHostScale), the screen's (UiPlatform::screenScale), else 1x.
    // Each is kept within 1x to 3x and rounded to a quarter.
    //
    // [main-thread] The host's factor, for the format adapters whose host names one (LV2
    // ui:scaleFactor, VST 2 effVendorSpecific 'PreS' 'AeCs', CLAP gui.set_scale, VST 3 content
    // scaling): call it before the first getRect of an open. A factor given while the editor is
    // open applies from the next open on. 0 (or anything not finite or not above 0) is none.
    void setHostScale(double factor) noexcept;
    double getHostScale() const noexcept { return hostScale; }
    // The factor of the current open (or of the next one, which this call fixes).
    UiScale getScale() const noexcept;
    // Records the host's window; the derived editor builds its frame after calling this. True
    // when the editor is open.
    virtual bool open(void* window);
    virtual void close();
    // Runs the pending update, then the frame's idle (its events, a drag's state, redraws).
    virtual void idle();
    virtual void update();
    // [thread-safe] only raises the update flag.
    virtual void postUpdate() noexcept;
    // Turns the wheel over the view under the cursor; false when nothing took it.
    virtual bool onWheel(float distance);

    // [thread-safe] A parameter changed; the base only posts an update.
    virtual void setParameter(int index, float value);
    // Draws the whole frame at once.
    virtual void redrawAll();

    // Edit gestures of the frame's controls, named by the control's tag: a derived editor maps
    // them to what its host knows. The base tells nobody.
    virtual void beginEdit(int tag);
    virtual void endEdit(int tag);

    // [thread-safe] The host's knob mode (UiKnobMode), shared by every editor of the process.
    static void setKnobMode(int mode) noexcept;
    static int getKnobMode() noexcept;

    UiFrame* getFrame() const noexcept { return frame; }
    // Whether an update was posted that no idle has taken yet.
    bool hasPendingUpdate() const noexcept { return updateFlag.load(std::memory_order_relaxed) != 0; }
    void* getSystemWindow() const noexcept { return systemWindow; }

protected:
    // The user's own choice of factor, or 0 when there is none. May read a file: called once
    // per open. [main-thread]
    virtual double userScale() const { return 0.0; }
    // The editor closed: the next getRect or open chooses the factor anew.
    void releaseScale() noexcept { scaleFixed = false; }
    // Fixes the factor of this open to `scale`, whatever the sources say (pictures off screen).
    void pinScale(UiScale scale) noexcept;

    // Ends a drag the frame follows (one end edit), then lets the frame go. Derived editors
    // close their frame through this.
    void releaseFrame() noexcept;

    void* systemWindow = nullptr;
    std::atomic<int> updateFlag{0};  // raised from any thread, taken by idle: relaxed suffices for a flag
    UiRect rect;  // the panel, in panel pixels
    UiFrame* frame = nullptr;

private:
    void fixScale() const noexcept;

    double hostScale = 0.0;
    mutable UiScale scale;
    mutable bool scaleFixed = false;
    mutable UiRect windowRect;

    // Only the whole value is ever read or written, so relaxed order is enough.
    static std::atomic<int> knobMode;
};

} // namespace tessivane
