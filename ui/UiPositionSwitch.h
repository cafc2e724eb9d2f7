#pragma once

// A switch of a number of positions, chosen by where the mouse is pressed and dragged inside
// it. Its background holds one image per position, stacked, each as high as the switch.
// [editor thread]

#include "ui/UiControl.h"

class UiPositionSwitch : public UiControl {
public:
    UiPositionSwitch(const UiRect& size, UiControlListener* listener, int tag, int imageCount,
                     int imageHeight, int positions, UiBitmap* background, UiPoint sourceOffset);

    void draw(UiCanvas* canvas) override;
    void onMouseDown(UiCanvas* canvas, UiPoint point) override;

    int getPositions() const noexcept { return positions; }

protected:
    UiPoint sourceOffset;  // stored; the images start at the top of the background
    int imageCount;        // stored
    int imageHeight;
    int positions;
};
