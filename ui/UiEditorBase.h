#pragma once

// Sits between a host's editor calls and the frame: the idle and redraw policy. A derived
// editor fills `rect` in its constructor, calls open() first and then builds its frame. It
// knows no plug-in format: each format's face forwards its host's calls here and hears of the
// edit gestures through beginEdit / endEdit. [main-thread] unless noted

#include "ui/UiRect.h"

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

    // The editor's size, valid before open.
    const UiRect& getRect() const noexcept { return rect; }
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
    // Ends a drag the frame follows (one end edit), then lets the frame go. Derived editors
    // close their frame through this.
    void releaseFrame() noexcept;

    void* systemWindow = nullptr;
    std::atomic<int> updateFlag{0};  // raised from any thread, taken by idle: relaxed suffices for a flag
    UiRect rect;
    UiFrame* frame = nullptr;

private:
    // Only the whole value is ever read or written, so relaxed order is enough.
    static std::atomic<int> knobMode;
};

} // namespace tessivane
