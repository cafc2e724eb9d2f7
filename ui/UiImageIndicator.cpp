/*
 * Shows a control's value as one image copied from a vertical strip, without changing the strip or
 * handling input.
 */
#include "ui/UiImageIndicator.h"

#include "ui/UiControlGeometry.h"

namespace tessivane {

UiImageIndicator::UiImageIndicator(const UiRect& indicatorSize, UiControlListener* owner,
                                   int controlTag, int images, int imagePixels, UiBitmap* bitmap,
                                   UiPoint offset)
    : UiControl(indicatorSize, owner, controlTag, bitmap),
      sourceOffset(offset),
      imageCount(images),
      imageHeight(imagePixels)
{
}

void UiImageIndicator::draw(UiCanvas* canvas)
{
    if (value > 1.0f)
        value = 1.0f;
    UiPoint source = sourceOffset;
    // Images are stacked downwards: with imageHeight 20, image 3 starts 60 pixels below
    // sourceOffset.v.
    source.v += ui_geometry::imageIndicatorImage(value, imageCount) * imageHeight;
    drawBackground(canvas, size, source);
    setDirty(false);
}

} // namespace tessivane
