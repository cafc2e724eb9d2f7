/*
 * Turns the row of a press or drag into a value and draws the background image for that value. The
 * press records the buttons and keys held, and later drag events change the value only while their
 * state equals that record.
 */
#include "ui/UiPositionSwitch.h"

#include "ui/UiCanvas.h"
#include "ui/UiControlGeometry.h"
#include "ui/UiModifier.h"

namespace tessivane {

UiPositionSwitch::UiPositionSwitch(const UiRect& switchSize, UiControlListener* owner,
                                   int controlTag, int images, int imagePixels, int positionCount,
                                   UiBitmap* bitmap, UiPoint offset)
    : UiControl(switchSize, owner, controlTag, bitmap),
      sourceOffset(offset),
      imageCount(images),
      imageHeight(imagePixels),
      positions(positionCount)
{
    defaultValue = 0.0f;
}

void UiPositionSwitch::draw(UiCanvas* canvas)
{
    const int image = ui_geometry::positionSwitchImage(value, positions);
    // With images 20 pixels high, image 2 is read from row 40 of the background.
    drawBackground(canvas, size, UiPoint(0, image * imageHeight));
    setDirty(false);
}

void UiPositionSwitch::onMouseDown(UiCanvas* canvas, UiPoint point)
{
    if (!mouseEnabled || !canvas)
        return;
    const int pressModifiers = canvas->mouseState();
    if (!(pressModifiers & kLeftButton))
        return;

    // An exact match: with Shift held as well, the press picks a position by row instead.
    if (pressModifiers == (kLeftButton | kControlKey)) {
        value = getDefaultValue();
        notifyIfDirty(canvas);
        return;
    }

    // The press point is the drag's first step.
    pressState = pressModifiers;
    // Without a frame the press still sets the value; with one, a refused drag leaves it
    // unchanged.
    if (frame && !startDrag())
        return;
    value = ui_geometry::positionSwitchValueAtRow(point.v - size.top, imageHeight, positions);
    notifyIfDirty(canvas);
}

void UiPositionSwitch::onDragEvent(UiCanvas* canvas, UiPoint point, int state)
{
    // A point whose state differs from the press's is not taken: the drag ends there.
    if (state != pressState) {
        // The value from the last accepted step stays.
        finishDrag();
        return;
    }
    value = ui_geometry::positionSwitchValueAtRow(point.v - size.top, imageHeight, positions);
    notifyIfDirty(canvas);
}

bool UiPositionSwitch::dragContinues(int modifiers) const noexcept { return modifiers == pressState; }

} // namespace tessivane
