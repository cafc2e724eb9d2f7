/*
 * Default behaviour for views: drawing and input handlers do nothing, drops and wheel turns answer
 * false, and the rest keeps the state derived classes share. A view starts dirty with one
 * reference, is drawn through redrawIfDirty or its frame, and ends when release drops the last
 * reference.
 */
#include "ui/UiView.h"

#include "ui/UiFrame.h"

namespace tessivane {

UiView::UiView(const UiRect& viewSize) noexcept : size(viewSize), hitArea(viewSize) {}

UiView::~UiView() = default;

void UiView::draw(UiCanvas* /*canvas*/) {}

void UiView::onMouseDown(UiCanvas* /*canvas*/, UiPoint /*point*/) {}

void UiView::redrawIfDirty(UiCanvas* canvas)
{
    if (isDirty()) {
        draw(canvas);
        // Cleared after drawing because draw overrides need not do it; a view that marks itself
        // dirty inside draw loses that mark here.
        setDirty(false);
    }
}

bool UiView::onDrop(const char* const* /*items*/, int /*count*/, UiDropKind /*kind*/,
                    UiPoint /*point*/)
{
    return false;
}

bool UiView::onWheel(UiCanvas* /*canvas*/, UiPoint /*point*/, float /*distance*/) { return false; }

void UiView::loseFocus(UiCanvas* /*canvas*/) {}

void UiView::takeFocus(UiCanvas* /*canvas*/) {}

bool UiView::isDirty() const noexcept { return dirty; }

void UiView::setDirty(bool flag) noexcept { dirty = flag; }

void UiView::setMouseEnabled(bool flag) noexcept { mouseEnabled = flag; }

bool UiView::isMouseEnabled() const noexcept { return mouseEnabled; }

void UiView::setHitArea(const UiRect& area) noexcept { hitArea = area; }

void UiView::getHitArea(UiRect& area) const noexcept { area = hitArea; }

void UiView::setTransparent(bool flag) noexcept { transparent = flag; }

bool UiView::isTransparent() const noexcept { return transparent; }

// The hit area keeps its old rectangle, so a caller that moves a view sets that separately.
void UiView::setSize(const UiRect& rect) noexcept
{
    size = rect;
    setDirty(true);
}

void UiView::setFrame(UiFrame* owner) noexcept { frame = owner; }

void UiView::release() noexcept
{
    if (refCount <= 0)
        return;
    // The object may be gone after this, so nothing here or in the caller may touch it without a
    // reference of its own. The count is already 0 while the destructor runs, so a nested release
    // returns early.
    if (--refCount == 0)
        delete this;
}

void UiView::retain() noexcept { ++refCount; }

int UiView::getRefCount() const noexcept { return refCount; }

void UiView::redrawNow()
{
    if (frame)
        frame->drawViewNow(this);
}

} // namespace tessivane
