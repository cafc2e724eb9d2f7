#pragma once

// The editor's knob: shows one frame of a vertical strip of equal frames in its background
// bitmap, the first for the minimum and the last for the maximum. [main-thread]

#include "ui/UiKnob.h"

namespace tessivane {

class UiFilmStripKnob : public UiKnob {
public:
    UiFilmStripKnob(const UiRect& size, UiControlListener* listener, int tag, int frameCount,
                    int frameHeight, UiBitmap* background, UiPoint sourceOffset);

    // Values at or below 0 show the first frame; values at or above 1 the last.
    void draw(UiCanvas* canvas) override;

    int getFrameCount() const noexcept { return frameCount; }
    int getFrameHeight() const noexcept { return frameHeight; }

protected:
    int frameCount;
    int frameHeight;
};

} // namespace tessivane
