#pragma once

// A hot spot that, when clicked, shows a picture over the editor as the frame's modal view
// until the next click inside the picture. While hidden it draws nothing: the hot spot is part
// of the editor's background. [main-thread]

#include "ui/UiControl.h"

namespace tessivane {

class UiPopupImage : public UiControl {
public:
    UiPopupImage(const UiRect& size, UiControlListener* listener, int tag, UiBitmap* background,
                 const UiRect& displayRect, UiPoint sourceOffset);

    void draw(UiCanvas* canvas) override;
    void onMouseDown(UiCanvas* canvas, UiPoint point) override;

    bool isShown() const noexcept { return value != 0.0f; }

protected:
    UiRect displayRect;  // where the picture is shown
    UiRect savedSize;    // the hot spot while the picture is shown
    UiPoint sourceOffset;
};

} // namespace tessivane
