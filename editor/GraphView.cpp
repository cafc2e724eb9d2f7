/*
 * Gives the graph views their common frame around drawGraph(): draw() clips to the view, sets the
 * pen and then lets the derived class paint. A derived view reaches back for the panel picture,
 * the closing of a curve into an area, and the label. The bitmap is shared by counting, one retain
 * against one release.
 */
#include "editor/GraphView.h"

#include "editor/GraphColors.h"
#include "editor/ViewClip.h"
#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"

namespace tessivane {

GraphView::GraphView(const UiRect& viewSize, UiBitmap* bitmap) : UiView(viewSize), background(bitmap)
{
    if (background)
        background->retain();
}

GraphView::~GraphView()
{
    if (background)
        background->release();
}

void GraphView::draw(UiCanvas* canvas)
{
    if (!canvas)
        return;
    // Needs its name: a temporary would restore the old clip before drawGraph() runs.
    ViewClip clip(*canvas, size);
    canvas->setLineWidth(1);
    drawGraph(*canvas);
}

void GraphView::drawBackground(UiCanvas& canvas)
{
    if (background)
        background->draw(&canvas, size, UiPoint(size.left, size.top));
}

int GraphView::closeUnderLine(UiPoint* points, int count) const noexcept
{
    const UiPoint first = points[0];
    const UiPoint last = points[count - 1];
    // With a line from (10, 40) to (50, 30) and bottom 60, this appends (51, 30), (51, 60), (10,
    // 60), (10, 40).
    points[count] = UiPoint(last.h + 1, last.v);
    points[count + 1] = UiPoint(last.h + 1, size.bottom);
    points[count + 2] = UiPoint(first.h, size.bottom);
    points[count + 3] = first;
    return count + 4;
}

void GraphView::drawLabel(UiCanvas& canvas, const char* text, int width)
{
    canvas.setTextColor(graph_colors::kLabel);
    canvas.setFont(kFont9);
    // Drawn last, ringed in the screen's dark: the envelope's fill can reach the label's own blue.
    canvas.drawOutlinedText(text, UiRect(size.left, size.top, size.left + width, size.top + 12),
                            graph_colors::kLabelOutline, UiTextAlign::Left);
}

} // namespace tessivane
