#pragma once

// The view that owns the platform window, a child of the host's window: it holds the
// background bitmap and a flat list of child views in the order of adding, paints them, routes
// mouse presses, wheel turns and drops to them, and redraws the dirty ones on the editor's idle.
// A view added to the frame belongs to it.
//
// Drags: a control that follows the pointer after a press becomes the tracked control; the
// frame hands it every later pointer event (motion, release, other buttons) and nothing else
// reaches a view until the drag ends. Whatever ends the drag without a release (the release
// never comes, the window is hidden or destroyed, the editor closes) ends it through the
// control, with its one end edit. While an event is being handled the frame and the control
// it went to stay alive, whatever the host does in answer to the host calls it makes.
// [main-thread]

#include "ui/UiScale.h"
#include "ui/UiView.h"

namespace tessivane {

class UiBitmap;
class UiControl;
class UiEditorBase;
class UiPlatformWindow;

// The cursors of setCursor: 0 the window's default, 1 wait, 2 to 6 the sizing cursors
// (west-east, north-south, all, north-east to south-west, north-west to south-east).
using UiCursorKind = int;

class UiFrame : public UiView {
public:
    // The list grows by this many entries when it is full.
    static constexpr int kViewListGrowth = 10;

    // Creates the window as a child of `parentWindow` (the host's X11 window id, or a headless
    // window of the test platform); without a parent there is no window and only what needs
    // none works. `size` is in panel pixels; the window is the panel at `scale` (round(w f) x
    // round(h f)), and the points of its events reach the views in panel pixels (floor(p / f)).
    UiFrame(const UiRect& size, void* parentWindow, UiEditorBase* editor, UiScale scale = {});
    ~UiFrame() override;

    // Background, then every view in the order of adding (keeping each one's dirty state), then
    // the modal view over all.
    void draw(UiCanvas* canvas) override;
    void onMouseDown(UiCanvas* canvas, UiPoint point) override;
    // The idle update: only the modal view while one is set; everything when the frame itself is
    // dirty; else each dirty view.
    void redrawIfDirty(UiCanvas* canvas) override;
    bool onDrop(const char* const* items, int count, UiDropKind kind, UiPoint point) override;
    // Goes to the view under the cursor, mouse-enabled or not; `canvas` and `point` are unused.
    bool onWheel(UiCanvas* canvas, UiPoint point, float distance) override;

    // Takes over the caller's reference. False, and the view left out, when the list cannot
    // grow.
    virtual bool addView(UiView* view);
    // Removes the view, closing the gap; releases it when `release` is set.
    virtual bool removeView(UiView* view, bool release = true);
    virtual bool removeAllViews(bool release = true);
    virtual bool containsView(const UiView* view) const noexcept;

    bool createWindow(void* parentWindow);
    // Releases the previous background, retains `bitmap`.
    void setBackground(UiBitmap* bitmap);
    UiBitmap* getBackground() const noexcept { return background; }
    // False when a view is given while another modal view is set.
    bool setModalView(UiView* view) noexcept;
    UiView* getModalView() const noexcept { return modalView; }
    void setFocusView(UiView* view);
    UiView* getFocusView() const noexcept { return focusView; }
    // The editor's begin / end edit around a drag, named by the control's tag; nothing once the
    // editor has closed the frame.
    void beginEdit(int tag);
    void endEdit(int tag);
    // The cursor in window coordinates.
    void cursorInFrame(UiPoint& point) const;
    // The last-added view whose rectangle holds the cursor (edges inside), mouse-enabled or not.
    UiView* viewUnderCursor() const;
    // Draws `view` at once if it is one of the frame's views, else the whole frame.
    void drawViewNow(UiView* view);
    void setCursor(UiCursorKind kind);
    bool enableDropTarget(bool flag);
    // True when an idle update has something to draw.
    bool needsUpdate() const noexcept;
    // The editor's idle: takes the window's pending events, reads once whether a drag's buttons
    // and keys still hold, then runs the update once the first paint was made. Nothing while
    // one of the frame's events is being handled (a host that idles from inside a host call).
    void idle();
    // The editor closes: a drag ends (its end edit still reaches the editor), then the frame
    // forgets the editor and draws no more. The editor releases it after this.
    void close() noexcept;

    // The drag in progress: `control` follows the pointer from now on (another one that did is
    // ended first). The control stays one of the frame's views.
    void beginTracking(UiControl* control);
    // `control` no longer follows the pointer.
    void endTracking(UiControl* control) noexcept;
    UiControl* getTrackedControl() const noexcept { return tracked; }

    UiEditorBase* getEditor() const noexcept { return editor; }
    // The factor the frame's window is drawn at, fixed when the frame is made.
    UiScale getScale() const noexcept { return scale; }
    bool isWindowOpen() const noexcept { return isOpen; }
    bool hasWindow() const noexcept { return window != nullptr; }
    UiPlatformWindow* getWindow() const noexcept { return window; }
    int getViewCount() const noexcept { return viewCount; }
    UiView* getView(int index) const noexcept
    {
        return index >= 0 && index < viewCount ? views[index] : nullptr;
    }

    // Called by the platform's window (its "window procedure").
    void handlePaint();
    void handleButtonDown(UiPoint point, int modifiers);
    // Motion, a release, or a press during a drag: the tracked control's next step.
    void handlePointer(UiPoint point, int modifiers);
    void handleWheel(float distance);
    void handleUnmap();
    void handleDestroy();

private:
    class WindowEvents;
    // Ends the drag in progress through its control (one end edit), if there is one.
    void cancelTracking();
    // Keeps the frame alive and counted as busy for one event.
    class Dispatch;

    UiEditorBase* editor;
    void* parentWindow;
    UiScale scale;
    UiBitmap* background = nullptr;
    int viewCount = 0;
    int viewCapacity = 0;
    UiView** views = nullptr;
    UiView* modalView = nullptr;
    UiView* focusView = nullptr;
    bool firstPaintPending = true;
    bool isOpen = true;
    bool dropTargetRegistered = false;
    UiPlatformWindow* window = nullptr;
    WindowEvents* events = nullptr;
    UiControl* tracked = nullptr;
    int dispatching = 0;  // events being handled, nested ones included
};

} // namespace tessivane
