#pragma once

// A switch of a number of positions, chosen by where the mouse is pressed and dragged inside
// it. Its background holds one image per position, stacked, each as high as the switch. A drag
// lasts while the buttons and keys stay as they were at the press. [main-thread]

#include "ui/UiControl.h"

namespace tessivane {

class UiPositionSwitch : public UiControl {
public:
    UiPositionSwitch(const UiRect& size, UiControlListener* listener, int tag, int imageCount,
                     int imageHeight, int positions, UiBitmap* background, UiPoint sourceOffset);

    void draw(UiCanvas* canvas) override;
    void onMouseDown(UiCanvas* canvas, UiPoint point) override;
    void onDragEvent(UiCanvas* canvas, UiPoint point, int modifiers) override;
    // While the buttons and keys are those of the press.
    bool dragContinues(int modifiers) const noexcept override;

    int getPositions() const noexcept { return positions; }

protected:
    UiPoint sourceOffset;  // stored; the images start at the top of the background
    int imageCount;        // stored
    int imageHeight;
    int positions;
    int pressState = 0;  // what was held at the press of the drag
};

} // namespace tessivane
