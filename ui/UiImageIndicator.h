#pragma once

// A control that shows the image of a strip nearest to its value and takes no input: a press
// on it is taken and does nothing. [main-thread]

#include "ui/UiControl.h"

namespace tessivane {

class UiImageIndicator : public UiControl {
public:
    UiImageIndicator(const UiRect& size, UiControlListener* listener, int tag, int imageCount,
                     int imageHeight, UiBitmap* background, UiPoint sourceOffset);

    // A value above 1 is stored back as 1 first.
    void draw(UiCanvas* canvas) override;

protected:
    UiPoint sourceOffset;  // where the first image starts in the background
    int imageCount;
    int imageHeight;
};

} // namespace tessivane
