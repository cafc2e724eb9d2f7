#include "ui/UiEditorBase.h"

#include "ui/UiFrame.h"

namespace tessivane {

std::atomic<int> UiEditorBase::knobMode{kUiKnobModeCircular};

UiEditorBase::~UiEditorBase()
{
    // A host that closes the effect with the editor still open (no close first) must not
    // leave the frame and its window behind.
    releaseFrame();
}

bool UiEditorBase::open(void* window)
{
    postUpdate();
    systemWindow = window;
    return false;
}

void UiEditorBase::close() {}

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
