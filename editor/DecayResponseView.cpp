#include "editor/DecayResponseView.h"

#include "editor/GraphAxes.h"
#include "editor/GraphColors.h"
#include "ui/UiCanvas.h"

#include <cstdint>

namespace tessivane {

using graph_axes::floorToPixel;

namespace {

// The width of the view is 400 ms.
constexpr double kPixelsPerMsPerWidth = 0.0025;
constexpr double kRiseMs = 10.0;

// One colour channel scaled by the density factor; whatever the factor, a channel stays a channel.
std::uint8_t scaledChannel(int channel, double factor) noexcept
{
    const double v = channel * factor;
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<std::uint8_t>(v);
}

} // namespace

DecayResponseView::DecayResponseView(const UiRect& viewSize, UiBitmap* bitmap)
    : GraphView(viewSize, bitmap)
{
}

void DecayResponseView::drawGraph(UiCanvas& canvas)
{
    const int width = size.width();
    const int height = size.height();
    const int last = size.right - 1;
    const int floorRow = size.bottom - 1;

    // Denser reverb, brighter envelope.
    const double k = 0.5 + 0.8 * density;
    const UiColor envelope(scaledChannel(8, k), scaledChannel(90, k), scaledChannel(120, k));

    const double x1 = size.left + predelay * kPixelsPerMsPerWidth * width;
    const double x2 = x1 + kRiseMs * kPixelsPerMsPerWidth * width;
    const double x3 = x1 + width * kPixelsPerMsPerWidth * decayTime;

    int yWet;
    int yDry;
    double wetHeight;
    if (mix > 0.5f) {
        yWet = size.top;
        wetHeight = height;
        yDry = size.top + floorToPixel(2.0 * height * (mix - 0.5));
    } else {
        yDry = size.top;
        yWet = floorRow - floorToPixel(2.0 * mix * (height - 1));
        wetHeight = 2.0 * mix * (height - 1);
    }

    int xEnd;
    int yEnd;
    if (x3 > last) {
        // Cut at the right edge, at the height the falling line still has there.
        xEnd = last;
        yEnd = floorRow - floorToPixel(wetHeight * (x3 - last) / (x3 - x2));
    } else {
        xEnd = floorToPixel(x3);
        yEnd = floorRow;
    }

    const int start = floorToPixel(x1);
    points[0] = UiPoint(start, floorRow);
    points[1] = UiPoint(floorToPixel(x2), yWet);
    points[2] = UiPoint(xEnd, yEnd);
    points[3] = UiPoint(xEnd + 1, yEnd);
    points[4] = UiPoint(xEnd + 1, size.bottom);
    points[5] = UiPoint(start, size.bottom);
    points[6] = UiPoint(start, floorRow);

    drawBackground(canvas);
    canvas.setFillColor(envelope);
    canvas.fillPolygon(points, 7);
    canvas.setStrokeColor(graph_colors::kLine);
    canvas.drawPolyline(points, 4);

    // The direct sound: the two leftmost columns from its level down.
    canvas.setFillColor(graph_colors::kMarker);
    canvas.fillRect(UiRect(size.left - 1, yDry - 1, size.left + 2, size.bottom));

    drawLabel(canvas, "Time Response (ms)", 120);
}

} // namespace tessivane
