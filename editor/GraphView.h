#pragma once

// What the three graph screens share: drawing held inside their own rectangle with a one-pixel
// pen, the panel picture they draw over (the part under their rectangle erases the previous
// curve) and their label in the top left corner. [main-thread]

#include "ui/UiView.h"

namespace tessivane {

class UiBitmap;

class GraphView : public UiView {
public:
    // Retains `background` (the panel; may be null).
    GraphView(const UiRect& size, UiBitmap* background);
    ~GraphView() override;

    // Clips to the view and sets the pen, then draws the graph.
    void draw(UiCanvas* canvas) final;

protected:
    virtual void drawGraph(UiCanvas& canvas) = 0;

    // The panel's pixels under the view.
    void drawBackground(UiCanvas& canvas);
    // Appends to the line of `count` points the four that close the area under it: one pixel
    // right of its end, down to the bottom edge, back to below its start, and its start.
    // Answers the polygon's point count; `points` must have room for four more.
    int closeUnderLine(UiPoint* points, int count) const noexcept;
    // `text` in the labels' blue ringed in the screen's dark, in the view's top left `width` x 12
    // pixels; the views draw it after everything else.
    void drawLabel(UiCanvas& canvas, const char* text, int width);

    UiBitmap* background;
};

} // namespace tessivane
