#include "ui/UiPopupImage.h"

#include "ui/UiCanvas.h"
#include "ui/UiControlListener.h"
#include "ui/UiFrame.h"
#include "ui/UiModifier.h"

namespace tessivane {

UiPopupImage::UiPopupImage(const UiRect& spot, UiControlListener* owner, int controlTag,
                           UiBitmap* bitmap, const UiRect& display, UiPoint offset)
    : UiControl(spot, owner, controlTag, bitmap),
      displayRect(display),
      savedSize(0, 0, 0, 0),
      sourceOffset(offset)
{
}

void UiPopupImage::draw(UiCanvas* canvas)
{
    if (value != 0.0f)
        drawBackground(canvas, displayRect, sourceOffset);
    setDirty(false);
}

void UiPopupImage::onMouseDown(UiCanvas* canvas, UiPoint /*point*/)
{
    if (!mouseEnabled || !canvas || !(canvas->mouseState() & kLeftButton))
        return;

    value = value == 0.0f ? 1.0f : 0.0f;
    if (value != 0.0f) {
        // Show: the picture becomes the frame's modal view and covers the display rectangle.
        if (frame && frame->setModalView(this)) {
            savedSize = size;
            size = displayRect;
            draw(canvas);
            if (listener)
                listener->controlChanged(canvas, this);
        }
        setDirty(true);
        return;
    }

    // Hide: back to the hot spot, and the whole editor repainted over where the picture was.
    size = savedSize;
    if (frame) {
        frame->setModalView(nullptr);
        frame->draw(canvas);
    }
    if (listener)
        listener->controlChanged(canvas, this);
    setDirty(true);
}

} // namespace tessivane
