#include "ui/UiControl.h"

#include "ui/UiBitmap.h"
#include "ui/UiControlListener.h"
#include "ui/UiFrame.h"

namespace tessivane {

UiControl::UiControl(const UiRect& controlSize, UiControlListener* owner, int controlTag,
                     UiBitmap* bitmap)
    : UiView(controlSize), tag(controlTag), listener(owner), background(bitmap)
{
    if (background)
        background->retain();
}

UiControl::~UiControl()
{
    if (background)
        background->release();
}

bool UiControl::isDirty() const noexcept { return drawnValue != value || dirty; }

void UiControl::setDirty(bool flag) noexcept
{
    UiView::setDirty(flag);
    if (flag)
        drawnValue = value == -1.0f ? 0.0f : -1.0f;
    else
        drawnValue = value;
}

void UiControl::setValue(float newValue) noexcept { value = newValue; }

float UiControl::getValue() const noexcept { return value; }

void UiControl::setMin(float newMin) noexcept { min = newMin; }

float UiControl::getMin() const noexcept { return min; }

void UiControl::setMax(float newMax) noexcept { max = newMax; }

float UiControl::getMax() const noexcept { return max; }

void UiControl::setDrawnValue(float newValue) noexcept { drawnValue = newValue; }

float UiControl::getDrawnValue() const noexcept { return drawnValue; }

void UiControl::setDefaultValue(float newValue) noexcept { defaultValue = newValue; }

float UiControl::getDefaultValue() const noexcept { return defaultValue; }

void UiControl::setTag(int newTag) noexcept { tag = newTag; }

void UiControl::setBackground(UiBitmap* bitmap)
{
    // Retain first: setting the bitmap the control already holds must not free it.
    if (bitmap)
        bitmap->retain();
    if (background)
        background->release();
    background = bitmap;
}

UiBitmap* UiControl::getBackground() const noexcept { return background; }

void UiControl::setWheelStep(float step) noexcept { wheelStep = step; }

float UiControl::getWheelStep() const noexcept { return wheelStep; }

void UiControl::clampValue() noexcept
{
    if (value > max)
        value = max;
    else if (value < min)
        value = min;
}

void UiControl::drawBackground(UiCanvas* canvas, const UiRect& where, UiPoint source)
{
    if (!background || !canvas)
        return;
    if (transparent)
        background->drawTransparent(canvas, where, source);
    else
        background->draw(canvas, where, source);
}

void UiControl::notifyIfDirty(UiCanvas* canvas)
{
    if (isDirty() && listener)
        listener->controlChanged(canvas, this);
}

void UiControl::beginEdit()
{
    if (frame)
        frame->beginEdit(tag);
}

void UiControl::endEdit()
{
    if (frame)
        frame->endEdit(tag);
}

bool UiControl::startDrag()
{
    if (!frame)
        return false;
    // Tracked before the host hears of it: a host that closes the editor in answer to the begin
    // edit ends the drag through us, with its end edit.
    frame->beginTracking(this);
    beginEdit();
    return isDragged();
}

void UiControl::finishDrag()
{
    if (!isDragged())
        return;
    // Untracked before the host hears of it: a host that closes the editor in answer to the end
    // edit finds no drag left to end.
    frame->endTracking(this);
    endEdit();
}

bool UiControl::isDragged() const noexcept { return frame && frame->getTrackedControl() == this; }

void UiControl::onDragEvent(UiCanvas* /*canvas*/, UiPoint /*point*/, int /*modifiers*/) {}

bool UiControl::dragContinues(int /*modifiers*/) const noexcept { return false; }

void UiControl::cancelDrag() { finishDrag(); }

} // namespace tessivane
