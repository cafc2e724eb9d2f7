/*
 * Draws the decay multiplier over frequency as a stepped line with the area below it filled.
 * Crossovers become columns and multipliers become rows, the band switches choose one of five
 * point lists, and closeUnderLine extends that list into the polygon to fill.
 */
#include "editor/DampingView.h"

#include "editor/GraphAxes.h"
#include "editor/GraphColors.h"
#include "ui/UiCanvas.h"

namespace tessivane {

using graph_axes::floorToPixel;

DampingView::DampingView(const UiRect& viewSize, UiBitmap* bitmap) : GraphView(viewSize, bitmap) {}

void DampingView::drawGraph(UiCanvas& canvas)
{
    const int width = size.width();
    const int height = size.height();
    const int left = size.left;
    const int last = size.right - 1;
    const int floorRow = size.bottom - 1;  // where the stroke at a crossover reaches down to
    const double lx = graph_axes::frequencyPosition(lowCrossover) - 0.01;
    const double hx = graph_axes::frequencyPosition(highCrossover) - 0.01;
    const int xL = left + floorToPixel(lx * width);
    const int xH = left + floorToPixel(hx * width);
    // Multiplier 0 at the bottom edge, 2 at the top.
    const double perUnit = 0.5 * height;
    // In a view 54 pixels high a unit is 27 pixels, so with the bottom at 75 a multiplier of 1
    // lands on row 48.
    const int yL = size.bottom - floorToPixel(lowDecay * perUnit);
    const int yH = size.bottom - floorToPixel(highDecay * perUnit);
    const int y1 = size.bottom - floorToPixel(perUnit);

    // The longest list below has eight points, which leaves the rest of the buffer for closing the
    // polygon.
    int n = 0;
    const auto add = [&](int x, int y) { points[n++] = UiPoint(x, y); };
    // Columns are compared, not Hz, so crossovers that round to the same pixel take the next
    // branch.
    if (lowBandOn && highBandOn && xL < xH) {
        // The line dips to the floor and back at each crossover, which draws the vertical stroke
        // there.
        add(left, yL), add(xL, yL), add(xL, floorRow), add(xL, y1);
        add(xH, y1), add(xH, floorRow), add(xH, yH), add(last, yH);
    } else if (lowBandOn && highBandOn) {
        // The low crossover does not lie left of the high one: no middle section at 1.
        add(left, yL), add(xL, yL), add(xL, floorRow), add(xL, yH), add(last, yH);
    } else if (lowBandOn) {
        add(left, yL), add(xL, yL), add(xL, floorRow), add(xL, y1), add(last, y1);
    } else if (highBandOn) {
        add(left, y1), add(xH, y1), add(xH, floorRow), add(xH, yH), add(last, yH);
    } else {
        add(left, y1), add(last, y1);
    }
    const int polygon = closeUnderLine(points, n);

    // Painted back to front: the fill would otherwise cover the line.
    drawBackground(canvas);
    canvas.setFillColor(graph_colors::kFill);
    canvas.fillPolygon(points, polygon);
    canvas.setStrokeColor(graph_colors::kLine);
    canvas.drawPolyline(points, n + 1);

    drawLabel(canvas, "Damping (Hz)", 70);
}

} // namespace tessivane
