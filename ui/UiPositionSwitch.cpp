#include "ui/UiPositionSwitch.h"

#include "ui/UiCanvas.h"
#include "ui/UiControlGeometry.h"
#include "ui/UiModifier.h"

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
    drawBackground(canvas, size, UiPoint(0, image * imageHeight));
    setDirty(false);
}

void UiPositionSwitch::onMouseDown(UiCanvas* canvas, UiPoint point)
{
    if (!mouseEnabled || !canvas)
        return;
    const int pressState = canvas->mouseState();
    if (!(pressState & kLeftButton))
        return;

    if (pressState == (kLeftButton | kControlKey)) {
        value = getDefaultValue();
        notifyIfDirty(canvas);
        return;
    }

    // The drag lasts while the buttons and modifiers stay as they were at the press.
    beginEdit();
    int state = pressState;
    do {
        value = ui_geometry::positionSwitchValueAtRow(point.v - size.top, imageHeight, positions);
        notifyIfDirty(canvas);
        canvas->cursorPosition(point);
        pumpIdle();
        state = canvas->mouseState();
    } while (state == pressState);
    endEdit();
}
