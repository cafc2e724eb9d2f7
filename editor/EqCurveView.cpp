#include "editor/EqCurveView.h"

#include "editor/GraphAxes.h"
#include "editor/GraphColors.h"
#include "ui/UiCanvas.h"

#include <cmath>

namespace tessivane {

namespace {

// Half-width of a shelf's transition on the axis (1.5 octaves) and its reciprocal, as floats.
constexpr float kTransition = 0.15f;
constexpr float kInverseTransition = 6.6666665f;
// The gain axis: +12 dB at the top, -24 dB at the bottom.
constexpr double kDbSpan = 36.0;
constexpr double kDbBelowZero = 24.0;
// Room beyond one point per column for the polygon's closing points.
constexpr int kSpareColumns = 8;

} // namespace

EqCurveView::EqCurveView(const UiRect& viewSize, UiBitmap* bitmap)
    : GraphView(viewSize, bitmap),
      points(new UiPoint[static_cast<std::size_t>(viewSize.width() > 0 ? viewSize.width() : 0) + kSpareColumns])
{
}

void EqCurveView::store(float& member, float value, EqCurveView& view) noexcept
{
    if (member == value)
        return;
    view.setDirty(true);
    member = value;
}

void EqCurveView::setLowFreq(float hz) noexcept { store(lowFreq, hz, *this); }
void EqCurveView::setLowGain(float dB) noexcept { store(lowGain, dB, *this); }
void EqCurveView::setHighFreq(float hz) noexcept { store(highFreq, hz, *this); }
void EqCurveView::setHighGain(float dB) noexcept { store(highGain, dB, *this); }

double EqCurveView::lowShelf(double x, double centre, double gain) noexcept
{
    // Full gain left of the transition, two parabola halves meeting at half the gain.
    if (x < centre - kTransition)
        return gain;
    if (x < centre) {
        const double t = 1.0 + (x - centre) * kInverseTransition;
        return 0.5 * gain + 0.5 * gain * (1.0 - t * t);
    }
    if (x < centre + kTransition) {
        const double u = 1.0 - (x - centre) * kInverseTransition;
        return 0.5 * gain * u * u;
    }
    return 0.0;
}

double EqCurveView::highShelf(double x, double centre, double gain) noexcept
{
    if (x <= centre - kTransition)
        return 0.0;
    if (x <= centre) {
        const double t = 1.0 + (x - centre) * kInverseTransition;
        return 0.5 * gain * t * t;
    }
    if (x <= centre + kTransition) {
        const double u = 1.0 - (x - centre) * kInverseTransition;
        return 0.5 * gain + 0.5 * gain * (1.0 - u * u);
    }
    return gain;
}

void EqCurveView::drawGraph(UiCanvas& canvas)
{
    const int width = size.width();
    const int height = size.height();
    const double lx = graph_axes::frequencyPosition(lowFreq) - 0.01;
    const double hx = graph_axes::frequencyPosition(highFreq) - 0.01;
    const double perColumn = 1.0 / width;
    const double ys = height * (1.0 / kDbSpan);
    const int y0 = size.bottom - graph_axes::floorToPixel(kDbBelowZero * ys);

    // The curve: one point per column whose row lies inside the view.
    int n = 0;
    for (int i = 0; i < width; ++i) {
        const double x = i * perColumn;
        const double gain = lowShelf(x, lx, lowGain) + highShelf(x, hx, highGain);
        const int y = size.bottom - graph_axes::floorToPixel((kDbBelowZero + gain) * ys);
        if (y >= size.top && y < size.bottom)
            points[n++] = UiPoint(size.left + i, y);
    }

    drawBackground(canvas);

    if (n > 0) {
        canvas.setFillColor(graph_colors::kFill);
        canvas.fillPolygon(points.get(), closeUnderLine(points.get(), n));
    }

    for (int i = 0; i < width; i += 2)
        canvas.drawPoint(UiPoint(size.left + i, y0), graph_colors::kReference);

    if (n > 0) {
        canvas.setStrokeColor(graph_colors::kLine);
        canvas.drawPolyline(points.get(), n + 1);
    }

    // Each marker sits at its centre frequency and half its gain, where that shelf alone passes.
    canvas.setFillColor(graph_colors::kMarker);
    const auto marker = [&](double centre, double gain) {
        const int mx = graph_axes::truncToPixel(size.left + width * centre);
        const int my = graph_axes::truncToPixel(size.bottom - std::floor((0.5 * gain + kDbBelowZero) * ys));
        if (mx + 1 < size.right && mx - 1 >= size.left && my + 1 < size.bottom && my - 1 >= size.top)
            canvas.fillRect(UiRect(mx - 2, my - 2, mx + 2, my + 2));
    };
    marker(lx, lowGain);
    marker(hx, highGain);

    drawLabel(canvas, "Equalizer (Hz)", 70);
}

} // namespace tessivane
