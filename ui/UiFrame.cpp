#include "ui/UiFrame.h"

#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"
#include "ui/UiControl.h"
#include "ui/UiEditorBase.h"
#include "ui/platform/UiPlatform.h"

#include <cstdlib>

namespace tessivane {

// The window's events, forwarded to the frame (its window procedure).
class UiFrame::WindowEvents final : public UiWindowListener {
public:
    explicit WindowEvents(UiFrame& owner) noexcept : frame(owner) {}

    void onPaint(const UiRect& /*area*/) override { frame.handlePaint(); }
    void onButtonDown(int /*button*/, UiPoint point, int modifiers) override
    {
        frame.handleButtonDown(frame.scale.toPanel(point), modifiers);
    }
    void onButtonUp(int /*button*/, UiPoint point, int modifiers) override
    {
        frame.handlePointer(frame.scale.toPanel(point), modifiers);
    }
    void onPointerMotion(UiPoint point, int modifiers) override
    {
        frame.handlePointer(frame.scale.toPanel(point), modifiers);
    }
    void onWheel(UiPoint /*point*/, float distance, int /*modifiers*/) override
    {
        frame.handleWheel(distance);
    }
    void onUnmap() override { frame.handleUnmap(); }
    void onDestroy() override { frame.handleDestroy(); }
    void onDrop(const char* const* items, int count, UiPlatformDropKind kind,
                UiPoint point) override
    {
        frame.onDrop(items, count,
                     kind == UiPlatformDropKind::Text ? UiDropKind::Text : UiDropKind::Files,
                     frame.scale.toPanel(point));
    }

private:
    UiFrame& frame;
};

// One event being handled: the host may close the editor from inside a call the event makes
// (begin edit, automation, end edit), which releases the frame; it stays until the event is over.
class UiFrame::Dispatch {
public:
    explicit Dispatch(UiFrame& f) noexcept : frame(f)
    {
        frame.retain();
        ++frame.dispatching;
    }
    ~Dispatch()
    {
        --frame.dispatching;
        frame.release();  // may destroy the frame: the last thing done with it
    }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

private:
    UiFrame& frame;
};

// ---- Life ------------------------------------------------------------------------------------

UiFrame::UiFrame(const UiRect& frameSize, void* parent, UiEditorBase* owner, UiScale frameScale)
    : UiView(frameSize), editor(owner), parentWindow(parent), scale(frameScale)
{
    createWindow(parent);
}

UiFrame::~UiFrame()
{
    cancelTracking();
    setCursor(0);
    enableDropTarget(false);
    removeAllViews(true);
    if (background) {
        background->release();
        background = nullptr;
    }
    // Deleting the platform window destroys it and closes its connection.
    delete window;
    window = nullptr;
    delete events;
    events = nullptr;
}

bool UiFrame::createWindow(void* parent)
{
    if (!parent || window)
        return false;
    if (!events)
        events = new WindowEvents(*this);
    window = UiPlatform::get().createWindow(parent, scale.windowExtent(size.width()),
                                            scale.windowExtent(size.height()), events);
    if (!window)
        return false;
    enableDropTarget(true);
    return true;
}

void UiFrame::close() noexcept
{
    cancelTracking();
    editor = nullptr;
    isOpen = false;
}

void UiFrame::handlePaint()
{
    if (!window)
        return;
    Dispatch dispatch(*this);
    UiCanvas canvas(window, this, size);
    draw(&canvas);
}

void UiFrame::handleButtonDown(UiPoint point, int modifiers)
{
    if (!window)
        return;
    // During a drag another button is only a change of what is held.
    if (tracked) {
        handlePointer(point, modifiers);
        return;
    }
    Dispatch dispatch(*this);
    UiCanvas canvas(window, this, size);
    onMouseDown(&canvas, point);
}

void UiFrame::handlePointer(UiPoint point, int modifiers)
{
    if (!tracked || !window)
        return;
    Dispatch dispatch(*this);
    UiControl* const control = tracked;
    control->retain();
    {
        UiCanvas canvas(window, this, size);
        control->onDragEvent(&canvas, point, modifiers);
        // What the step changed is on the screen before the next event is handled.
        if (isOpen && !firstPaintPending && needsUpdate())
            redrawIfDirty(&canvas);
    }
    control->release();
}

void UiFrame::handleWheel(float distance)
{
    // X11 delivers the wheel to our window as buttons; it goes where the host's wheel would.
    onWheel(nullptr, UiPoint(0, 0), distance);
}

void UiFrame::handleUnmap()
{
    Dispatch dispatch(*this);
    cancelTracking();
}

void UiFrame::handleDestroy()
{
    Dispatch dispatch(*this);
    isOpen = false;
    parentWindow = nullptr;
    cancelTracking();
}

void UiFrame::idle()
{
    if (dispatching > 0)
        return;
    Dispatch dispatch(*this);
    if (window && window->isAlive())
        window->pumpEvents();
    if (tracked && window) {
        // Between events, once per idle: a drag whose buttons or keys no longer hold (a release
        // that never came, a broken grab, a key that ends a switch's drag) ends here. What the
        // server sent before its answer is queued by then, so a release among it is handled
        // first, as the drag's last step.
        const int held = UiPlatform::get().pointerState(window).modifiers;
        if (!tracked->dragContinues(held)) {
            if (window->isAlive())
                window->pumpEvents();
            cancelTracking();
        }
    }
    if (!isOpen || firstPaintPending || !needsUpdate() || !window)
        return;
    UiCanvas canvas(window, this, size);
    redrawIfDirty(&canvas);
}

void UiFrame::beginTracking(UiControl* control)
{
    if (tracked && tracked != control)
        cancelTracking();
    tracked = control;
}

void UiFrame::endTracking(UiControl* control) noexcept
{
    if (tracked == control)
        tracked = nullptr;
}

void UiFrame::cancelTracking()
{
    UiControl* const control = tracked;
    if (!control)
        return;
    control->retain();
    control->cancelDrag();
    endTracking(control);
    control->release();
}

void UiFrame::drawViewNow(UiView* view)
{
    if (!window)
        return;
    UiCanvas canvas(window, this, size);
    if (view && containsView(view))
        view->draw(&canvas);
    else
        draw(&canvas);
}

void UiFrame::cursorInFrame(UiPoint& point) const
{
    const UiPointerState state = UiPlatform::get().pointerState(window);
    const UiPoint origin = window ? window->screenOrigin() : UiPoint(0, 0);
    point = scale.toPanel(UiPoint(state.screen.h - origin.h, state.screen.v - origin.v));
}

void UiFrame::setCursor(UiCursorKind kind)
{
    if (kind < 0 || kind > 6 || !window || !window->isAlive())
        return;
    window->setCursor(static_cast<UiPlatformCursor>(kind));
}

bool UiFrame::enableDropTarget(bool flag)
{
    if (!dropTargetRegistered && !flag)
        return true;
    if (!window)
        return false;
    if (window->isAlive())
        window->setDropTarget(flag);
    dropTargetRegistered = flag;
    return true;
}

void UiFrame::beginEdit(int tag)
{
    if (editor)
        editor->beginEdit(tag);
}

void UiFrame::endEdit(int tag)
{
    if (editor)
        editor->endEdit(tag);
}

// ---- View list ---------------------------------------------------------------------------

bool UiFrame::addView(UiView* view)
{
    if (!view)
        return false;
    if (viewCount == viewCapacity) {
        const int capacity = viewCapacity + kViewListGrowth;
        void* grown = std::realloc(views, sizeof(UiView*) * static_cast<std::size_t>(capacity));
        if (!grown)
            return false;
        views = static_cast<UiView**>(grown);
        viewCapacity = capacity;
    }
    views[viewCount++] = view;
    view->setFrame(this);
    return true;
}

bool UiFrame::removeView(UiView* view, bool release)
{
    if (tracked && static_cast<UiView*>(tracked) == view)
        cancelTracking();
    for (int i = 0; i < viewCount; ++i) {
        if (views[i] != view)
            continue;
        for (int k = i + 1; k < viewCount; ++k)
            views[k - 1] = views[k];
        --viewCount;
        // A view that leaves the frame can no longer be its modal or focus view.
        if (modalView == view)
            modalView = nullptr;
        if (focusView == view)
            focusView = nullptr;
        if (release)
            view->release();
        break;
    }
    return true;
}

bool UiFrame::removeAllViews(bool release)
{
    cancelTracking();
    if (focusView) {
        UiView* const leaving = focusView;
        focusView = nullptr;
        leaving->loseFocus(nullptr);
    }
    modalView = nullptr;
    // Detach the list first: a view's destructor must not find itself still listed.
    UiView** const list = views;
    const int count = viewCount;
    views = nullptr;
    viewCount = 0;
    viewCapacity = 0;
    if (release)
        for (int i = 0; i < count; ++i)
            list[i]->release();
    std::free(list);
    return true;
}

bool UiFrame::containsView(const UiView* view) const noexcept
{
    for (int i = 0; i < viewCount; ++i)
        if (views[i] == view)
            return true;
    return false;
}

// ---- Modal and focus views -------------------------------------------------------------------

bool UiFrame::setModalView(UiView* view) noexcept
{
    if (view && modalView)
        return false;
    modalView = view;
    return true;
}

void UiFrame::setFocusView(UiView* view)
{
    UiView* const previous = focusView;
    focusView = view;
    if (previous)
        previous->loseFocus(nullptr);
}

void UiFrame::setBackground(UiBitmap* bitmap)
{
    // Retain first: setting the bitmap the frame already holds must not free it.
    if (bitmap)
        bitmap->retain();
    if (background)
        background->release();
    background = bitmap;
}

// ---- Drawing ----------------------------------------------------------------------------------

void UiFrame::draw(UiCanvas* canvas)
{
    firstPaintPending = false;
    if (!canvas)
        return;
    if (background)
        background->draw(canvas,
                         UiRect(0, 0, background->getWidth(), background->getHeight()),
                         UiPoint(0, 0));
    for (int i = 0; i < viewCount; ++i) {
        UiView* const view = views[i];
        const bool wasDirty = view->isDirty();
        view->draw(canvas);
        view->setDirty(wasDirty);
    }
    if (modalView)
        modalView->draw(canvas);
}

void UiFrame::redrawIfDirty(UiCanvas* canvas)
{
    if (!isOpen)
        return;
    if (modalView) {
        modalView->redrawIfDirty(canvas);
        return;
    }
    if (UiView::isDirty()) {
        draw(canvas);
        UiView::setDirty(false);
        return;
    }
    for (int i = 0; i < viewCount; ++i)
        views[i]->redrawIfDirty(canvas);
}

bool UiFrame::needsUpdate() const noexcept
{
    if (modalView || UiView::isDirty())
        return true;
    for (int i = 0; i < viewCount; ++i)
        if (views[i]->isDirty())
            return true;
    return false;
}

// ---- Input ------------------------------------------------------------------------------------

void UiFrame::onMouseDown(UiCanvas* canvas, UiPoint point)
{
    // During a drag no other press reaches a view.
    if (tracked)
        return;
    if (focusView) {
        UiView* const leaving = focusView;
        focusView = nullptr;
        leaving->loseFocus(nullptr);
    }
    UiView* target = nullptr;
    if (modalView) {
        if (modalView->getSize().containsInclusive(point))
            target = modalView;
    } else {
        // The view added last lies on top.
        for (int i = viewCount - 1; i >= 0 && !target; --i)
            if (views[i]->isMouseEnabled() && views[i]->getSize().containsInclusive(point))
                target = views[i];
    }
    if (!target)
        return;
    // The press may close the editor, which lets go of every view: this one stays for the call.
    target->retain();
    target->onMouseDown(canvas, point);
    target->release();
}

bool UiFrame::onDrop(const char* const* items, int count, UiDropKind kind, UiPoint point)
{
    if (modalView || focusView)
        return false;
    for (int i = viewCount - 1; i >= 0; --i) {
        UiView* const view = views[i];
        if (view->isMouseEnabled() && view->getSize().containsInclusive(point)
            && view->onDrop(items, count, kind, point))
            return true;
    }
    return false;
}

UiView* UiFrame::viewUnderCursor() const
{
    UiPoint cursor;
    cursorInFrame(cursor);
    for (int i = viewCount - 1; i >= 0; --i)
        if (views[i]->getSize().containsInclusive(cursor))
            return views[i];
    return nullptr;
}

bool UiFrame::onWheel(UiCanvas* /*canvas*/, UiPoint /*point*/, float distance)
{
    // During a drag the wheel reaches no view.
    if (tracked)
        return false;
    UiView* const view = viewUnderCursor();
    if (!view)
        return false;
    UiPoint cursor;
    cursorInFrame(cursor);
    Dispatch dispatch(*this);
    view->retain();
    bool taken = false;
    {
        UiCanvas canvas(window, this, size);
        taken = view->onWheel(&canvas, cursor, distance);
    }
    view->release();
    return taken;
}

} // namespace tessivane
