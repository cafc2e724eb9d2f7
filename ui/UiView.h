#pragma once

// The base of everything drawn in the editor's window: a rectangle in the frame's window
// coordinates with a dirty flag and a reference count. A view added to a frame belongs to the
// frame. [main-thread]

#include "ui/UiPoint.h"
#include "ui/UiRect.h"

namespace tessivane {

class UiCanvas;
class UiFrame;

// What a drop carries: a list of file names, or one text.
enum class UiDropKind : int {
    Files = 0,  // items: `count` zero-terminated names
    Text = 1,   // items: one text of `count` bytes
};

class UiView {
public:
    explicit UiView(const UiRect& size) noexcept;

    UiView(const UiView&) = delete;
    UiView& operator=(const UiView&) = delete;

    // Views destroy themselves through release(); the destructor stays reachable for derived
    // classes and for release() only.
    virtual ~UiView();

    // `canvas` may be null where noted by the caller (focus changes outside any event).
    virtual void draw(UiCanvas* canvas);
    virtual void onMouseDown(UiCanvas* canvas, UiPoint point);
    virtual void redrawIfDirty(UiCanvas* canvas);
    virtual bool onDrop(const char* const* items, int count, UiDropKind kind, UiPoint point);
    virtual bool onWheel(UiCanvas* canvas, UiPoint point, float distance);
    virtual void loseFocus(UiCanvas* canvas);
    virtual void takeFocus(UiCanvas* canvas);

    virtual bool isDirty() const noexcept;
    virtual void setDirty(bool flag) noexcept;
    virtual void setMouseEnabled(bool flag) noexcept;
    virtual bool isMouseEnabled() const noexcept;
    virtual void setHitArea(const UiRect& area) noexcept;
    virtual void getHitArea(UiRect& area) const noexcept;
    virtual void setTransparent(bool flag) noexcept;
    virtual bool isTransparent() const noexcept;
    virtual void setSize(const UiRect& rect) noexcept;
    virtual void setFrame(UiFrame* owner) noexcept;

    // Count 1 at construction; reaching 0 destroys the view. Releasing a view whose count is
    // already 0 or less does nothing.
    virtual void release() noexcept;
    virtual void retain() noexcept;
    virtual int getRefCount() const noexcept;

    // Asks the frame, if any, to draw this view at once.
    void redrawNow();

    const UiRect& getSize() const noexcept { return size; }
    UiFrame* getFrame() const noexcept { return frame; }

protected:
    int refCount = 1;
    UiRect size;
    UiRect hitArea;
    UiFrame* frame = nullptr;
    bool dirty = true;
    bool mouseEnabled = true;
    bool transparent = false;
};

} // namespace tessivane
