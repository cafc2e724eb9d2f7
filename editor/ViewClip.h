#pragma once

// Holds a canvas's drawing inside one view's rectangle for the life of the object, so that no
// setting, however far outside its range, lets a graph draw over its neighbours.

#include "ui/UiCanvas.h"

namespace tessivane {

class ViewClip {
public:
    ViewClip(UiCanvas& target, const UiRect& view) noexcept : canvas(target), saved(target.getClipRect())
    {
        const UiPoint offset = canvas.getOffset();
        canvas.setClipRect(view.offsetBy(offset.h, offset.v).intersect(saved));
    }
    ~ViewClip() { canvas.setClipRect(saved); }

    ViewClip(const ViewClip&) = delete;
    ViewClip& operator=(const ViewClip&) = delete;

private:
    UiCanvas& canvas;
    UiRect saved;
};

} // namespace tessivane
