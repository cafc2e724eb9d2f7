#include "ui/UiEditorBase.h"

#include "ui/UiFrame.h"
#include "ui/platform/UiPlatform.h"

namespace tessivane {

std::atomic<int> UiEditorBase::knobMode{kUiKnobModeCircular};

UiEditorBase::~UiEditorBase()
{
    // A host that closes the effect with the editor still open (no close first) must not
    // leave the frame and its window behind.
    releaseFrame();
}

void UiEditorBase::setHostScale(double factor) noexcept { hostScale = UiScale::isMeaningful(factor) ? factor : 0.0; }

void UiEditorBase::fixScale() const noexcept
{
    if (scaleFixed)
        return;
    double factor = 0.0;
    try {
        factor = userScale();
    } catch (...) {
        factor = 0.0;  // a choice that cannot be read is no choice
    }
    if (!UiScale::isMeaningful(factor))
        factor = hostScale;
    if (!UiScale::isMeaningful(factor))
        factor = UiPlatform::get().screenScale();
    scale = UiScale::fromFactor(factor);
    scaleFixed = true;
}

void UiEditorBase::pinScale(UiScale pinned) noexcept
{
    scale = pinned;
    scaleFixed = true;
}

UiScale UiEditorBase::getScale() const noexcept
{
    fixScale();
    return scale;
}

const UiRect& UiEditorBase::getRect() const noexcept
{
    const UiScale s = getScale();
    windowRect = UiRect(s.windowExtent(rect.left), s.windowExtent(rect.top), s.windowExtent(rect.right),
                        s.windowExtent(rect.bottom));
    return windowRect;
}

bool UiEditorBase::open(void* window)
{
    fixScale();
    postUpdate();
    systemWindow = window;
    return false;
}

void UiEditorBase::close() { releaseScale(); }

void UiEditorBase::releaseFrame() noexcept
{
    if (!frame)
        return;
    // Forgotten first: a host that answers the drag's end edit by closing the editor again
    // finds nothing left to close.
    UiFrame* const closing = frame;
    frame = nullptr;
    closing->close();
    closing->release();
}

void UiEditorBase::idle()
{
    if (updateFlag.exchange(0, std::memory_order_relaxed) != 0)
        update();
    if (frame)
        frame->idle();
}

void UiEditorBase::update() {}

void UiEditorBase::postUpdate() noexcept { updateFlag.store(1, std::memory_order_relaxed); }

bool UiEditorBase::onWheel(float distance)
{
    return frame ? frame->onWheel(nullptr, UiPoint(0, 0), distance) : false;
}

void UiEditorBase::setParameter(int /*index*/, float /*value*/) { postUpdate(); }

void UiEditorBase::redrawAll()
{
    if (frame)
        frame->drawViewNow(nullptr);
}

void UiEditorBase::beginEdit(int /*tag*/) {}

void UiEditorBase::endEdit(int /*tag*/) {}

void UiEditorBase::setKnobMode(int mode) noexcept { knobMode.store(mode, std::memory_order_relaxed); }

int UiEditorBase::getKnobMode() noexcept { return knobMode.load(std::memory_order_relaxed); }

} // namespace tessivane
