#include "ui/UiFrame.h"

#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"
#include "ui/UiEditorBase.h"
#include "ui/platform/UiPlatform.h"

#include <cstdlib>

// The window's events, forwarded to the frame (its window procedure).
class UiFrame::WindowEvents final : public UiWindowListener {
public:
    explicit WindowEvents(UiFrame& owner) noexcept : frame(owner) {}

    void onPaint(const UiRect& /*area*/) override { frame.handlePaint(); }
    void onButtonDown(int /*button*/, UiPoint point, int /*modifiers*/) override
    {
        frame.handleButtonDown(point);
    }
    void onWheel(UiPoint /*point*/, float distance, int /*modifiers*/) override
    {
        frame.handleWheel(distance);
    }
    void onDestroy() override { frame.handleDestroy(); }
    void onDrop(const char* const* items, int count, UiPlatformDropKind kind,
                UiPoint point) override
    {
        frame.onDrop(items, count,
                     kind == UiPlatformDropKind::Text ? UiDropKind::Text : UiDropKind::Files,
                     point);
    }

private:
    UiFrame& frame;
};

// ---- Life ------------------------------------------------------------------------------------

UiFrame::UiFrame(const UiRect& frameSize, void* parent, UiEditorBase* owner)
    : UiView(frameSize), editor(owner), parentWindow(parent)
{
    createWindow(parent);
}

UiFrame::~UiFrame()
{
    setCursor(0);
    enableDropTarget(false);
    removeAllViews(true);
    if (background) {
        background->release();
        background = nullptr;
    }
    // Deleting the platform window destroys it and lets go of the shared connection.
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
    window = UiPlatform::get().createWindow(parent, size.width(), size.height(), events);
    if (!window)
        return false;
    enableDropTarget(true);
    return true;
}

void UiFrame::handlePaint()
{
    if (!window)
        return;
    UiCanvas canvas(window, this, size);
    draw(&canvas);
}

void UiFrame::handleButtonDown(UiPoint point)
{
    if (!window)
        return;
    UiCanvas canvas(window, this, size);
    onMouseDown(&canvas, point);
}

void UiFrame::handleWheel(float distance)
{
    // X11 delivers the wheel to our window as buttons; it goes where the host's wheel would.
    onWheel(nullptr, UiPoint(0, 0), distance);
}

void UiFrame::handleDestroy() noexcept
{
    isOpen = false;
    parentWindow = nullptr;
}

void UiFrame::idle()
{
    // While a control follows a drag, the pump hands on paints itself and presses wait in the
    // queue until the drag is over.
    if (window && window->isAlive() && !(editor && editor->isTracking()))
        window->pumpEvents();
    if (!isOpen || firstPaintPending || !needsUpdate() || !window)
        return;
    UiCanvas canvas(window, this, size);
    redrawIfDirty(&canvas);
}

void UiFrame::takePendingPaint()
{
    if (window && window->isAlive())
        window->takePendingPaint();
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
    point = UiPoint(state.screen.h - origin.h, state.screen.v - origin.v);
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
    if (focusView) {
        UiView* const leaving = focusView;
        focusView = nullptr;
        leaving->loseFocus(nullptr);
    }
    if (modalView) {
        if (modalView->getSize().containsInclusive(point))
            modalView->onMouseDown(canvas, point);
        return;
    }
    // The view added last lies on top.
    for (int i = viewCount - 1; i >= 0; --i) {
        UiView* const view = views[i];
        if (view->isMouseEnabled() && view->getSize().containsInclusive(point)) {
            view->onMouseDown(canvas, point);
            return;
        }
    }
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
    UiView* const view = viewUnderCursor();
    if (!view)
        return false;
    UiPoint cursor;
    cursorInFrame(cursor);
    UiCanvas canvas(window, this, size);
    return view->onWheel(&canvas, cursor, distance);
}
