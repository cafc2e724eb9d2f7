/*
 * Draws a knob as one frame copied from a strip, picked by the current value, so no handle is
 * painted; pointer input is still handled by UiKnob.
 */
#include "ui/UiFilmStripKnob.h"

namespace tessivane {

UiFilmStripKnob::UiFilmStripKnob(const UiRect& knobSize, UiControlListener* owner, int controlTag,
                                 int frames, int framePixels, UiBitmap* bitmap, UiPoint offset)
    : UiKnob(knobSize, owner, controlTag, bitmap, nullptr, offset),
      frameCount(frames),
      frameHeight(framePixels)
{
    inset = 0;
}

void UiFilmStripKnob::draw(UiCanvas* canvas)
{
    const int row = ui_geometry::filmStripSourceRow(value, frameCount, frameHeight);
    drawBackground(canvas, size, UiPoint(0, row));
    setDirty(false);
}

} // namespace tessivane
