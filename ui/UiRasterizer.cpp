#include "ui/UiRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

namespace tessivane {

namespace {

constexpr std::uint32_t kColourBits = 0xffffffu;

// ceil(num / den) for den > 0.
constexpr long long ceilDiv(long long num, long long den) noexcept
{
    return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}

// Counter-clockwise angle from `from` to `to`, in [0, 2 pi).
double ccwDelta(double from, double to) noexcept
{
    double d = std::fmod(to - from, 2.0 * std::numbers::pi);
    if (d < 0.0)
        d += 2.0 * std::numbers::pi;
    return d;
}

// The geometry of the ellipse inscribed in a pixel box: centre and radii in pixel-centre
// coordinates (pixel x sits at x, so a box [L, R) is centred at (L + R - 1) / 2).
struct EllipseFrame {
    double cx, cy, rx, ry;
    explicit EllipseFrame(const UiRect& box) noexcept
        : cx((static_cast<double>(box.left) + box.right - 1.0) * 0.5),
          cy((static_cast<double>(box.top) + box.bottom - 1.0) * 0.5),
          rx((static_cast<double>(box.right) - box.left - 1.0) * 0.5),
          ry((static_cast<double>(box.bottom) - box.top - 1.0) * 0.5)
    {
    }
    // Screen angle (counter-clockwise, y up) of the radial through (x, y).
    double angle(double x, double y) const noexcept { return std::atan2(cy - y, x - cx); }
};

// Whether angle `a` lies on the counter-clockwise sweep from `start` to `end`.
bool inSweep(double a, double start, double end) noexcept
{
    return ccwDelta(start, a) <= ccwDelta(start, end) + 1e-9;
}

}  // namespace

void UiRasterizer::setTarget(UiPixelImage* target) noexcept
{
    image_ = target && target->isValid() ? target : nullptr;
    setClip(clip_);
}

void UiRasterizer::setClip(const UiRect& clip) noexcept
{
    clip_ = clip;
}

void UiRasterizer::setPen(std::uint32_t color, int width, UiLineStyle style) noexcept
{
    penColor_ = color & kColourBits;
    penWidth_ = width < 1 ? 1 : width;
    penStyle_ = style;
}

void UiRasterizer::setPanelPen(int dotLength) noexcept { panelDot_ = dotLength < 0 ? 0 : dotLength; }

UiRect UiRasterizer::takeTouched() noexcept
{
    const UiRect t = touched_;
    touched_ = UiRect{};
    return t;
}

void UiRasterizer::blend(int x, int y, std::uint32_t color) noexcept
{
    // The caller has checked the clip.
    std::uint32_t& p = image_->row(y)[x];
    switch (mode_) {
    case UiDrawMode::Copy:
        p = color;
        break;
    case UiDrawMode::Or:
        p = (p | color) & kColourBits;
        break;
    case UiDrawMode::Xor:
        p = ~(p ^ color) & kColourBits;
        break;
    }
    touched_ = touched_.unite(UiRect{x, y, x + 1, y + 1});
}

void UiRasterizer::setPixel(int x, int y, std::uint32_t color) noexcept
{
    if (!image_ || !clip_.intersect(image_->bounds()).containsPixel(x, y))
        return;
    image_->row(y)[x] = color & kColourBits;
    touched_ = touched_.unite(UiRect{x, y, x + 1, y + 1});
}

void UiRasterizer::fillArea(const UiRect& area, std::uint32_t color) noexcept
{
    if (!image_)
        return;
    const UiRect r = area.intersect(clip_).intersect(image_->bounds());
    if (r.isEmpty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(image_->row(y) + r.left, image_->row(y) + r.right, color & kColourBits);
    touched_ = touched_.unite(r);
}

// ---- shapes that may cover a pixel twice collect a coverage mask first

void UiRasterizer::beginShape() noexcept
{
    collecting_ = true;
    shapeBox_ = clip_.intersect(image_->bounds());
    try {
        coverage_.assign(static_cast<std::size_t>(shapeBox_.width()) *
                             static_cast<std::size_t>(shapeBox_.height() > 0 ? shapeBox_.height() : 0),
                         0);
    } catch (...) {
        // No memory for the mask: an empty box marks and draws nothing, and the shape is lost
        // rather than the host.
        shapeBox_ = {};
        coverage_.clear();
    }
}

void UiRasterizer::markShape(int x, int y) noexcept
{
    if (!shapeBox_.containsPixel(x, y))
        return;
    coverage_[static_cast<std::size_t>(y - shapeBox_.top) *
                  static_cast<std::size_t>(shapeBox_.width()) +
              static_cast<std::size_t>(x - shapeBox_.left)] = 1;
}

void UiRasterizer::endShape() noexcept
{
    collecting_ = false;
    const int w = shapeBox_.width();
    for (int y = shapeBox_.top; y < shapeBox_.bottom; ++y) {
        const std::uint8_t* row =
            coverage_.data() + static_cast<std::size_t>(y - shapeBox_.top) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x)
            if (row[x])
                blend(shapeBox_.left + x, y, penColor_);
    }
}

void UiRasterizer::plotSolid(int x, int y) noexcept
{
    if (penWidth_ == 1) {
        if (collecting_)
            markShape(x, y);
        else if (clip_.intersect(image_->bounds()).containsPixel(x, y))
            blend(x, y, penColor_);
        return;
    }
    // Wide pens are round: a disc of the pen's diameter around each pixel of the path.
    const int lo = -(penWidth_ / 2);
    const double mid = lo + (penWidth_ - 1) * 0.5;
    const double r2 = penWidth_ * penWidth_ * 0.25 + 0.01;
    for (int j = lo; j < lo + penWidth_; ++j)
        for (int i = lo; i < lo + penWidth_; ++i)
            if ((i - mid) * (i - mid) + (j - mid) * (j - mid) <= r2)
                markShape(x + i, y + j);
}

void UiRasterizer::line(UiPoint a, UiPoint b) noexcept
{
    if (!image_)
        return;
    // Pixel k of the n = max(|dx|, |dy|) pixels steps once along the major axis and rounds the
    // minor one: a closed form, so that only the pixels that can reach the image are walked
    // however far away the end points lie. Pixel n, the end point, stays out (a wide pen's round
    // cap covers it).
    const long long dx = static_cast<long long>(b.h) - a.h;
    const long long dy = static_cast<long long>(b.v) - a.v;
    const long long adx = dx < 0 ? -dx : dx;
    const long long ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const long long n = xMajor ? adx : ady;
    const long long major = xMajor ? adx : ady;
    const long long minor = xMajor ? ady : adx;
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long majorStart = xMajor ? a.h : a.v;
    const long long minorStart = xMajor ? a.v : a.h;

    // The steps whose major coordinate lies within the reach of the clip (plus the pen).
    const UiRect reach = clip_.intersect(image_->bounds());
    const long long margin = penWidth_;
    const long long lo = (xMajor ? reach.left : reach.top) - margin;
    const long long hi = (xMajor ? reach.right : reach.bottom) + margin;  // exclusive
    // A panel pen covers the panel pixels up to the end point: its disc stops short of it.
    const long long drawn = panelDot_ ? std::max(std::min(n, 1LL), n - (penWidth_ - 1)) : n;
    long long first = 0;
    long long last = drawn;  // exclusive
    if (majorStep > 0) {
        first = std::max(first, lo - majorStart);
        last = std::min(last, hi - majorStart);
    } else {
        first = std::max(first, majorStart - hi + 1);
        last = std::min(last, majorStart - lo + 1);
    }

    const bool wide = penWidth_ > 1;
    const unsigned phase = dotPhase_;
    if (wide)
        beginShape();
    for (long long k = first; k < last; ++k) {
        const long long m = majorStart + k * majorStep;
        const long long q = minorStart + minorStep * ((2 * k * minor + major) / (2 * (major ? major : 1)));
        if (penStyle_ == UiLineStyle::Dotted) {
            const unsigned step = phase + static_cast<unsigned>(k);
            if (panelDot_ ? ((step / static_cast<unsigned>(panelDot_)) & 1u) != 0 : !wide && (step & 1u) != 0)
                continue;
        }
        const long long x = xMajor ? m : q;
        const long long y = xMajor ? q : m;
        if (y < reach.top - margin || y >= reach.bottom + margin || x < reach.left - margin ||
            x >= reach.right + margin)
            continue;
        plotSolid(static_cast<int>(x), static_cast<int>(y));
    }
    dotPhase_ = phase + static_cast<unsigned>(n);
    if (wide) {
        if (!panelDot_)
            plotSolid(b.h, b.v);
        endShape();
    }
}

void UiRasterizer::fillPolygon(const UiPoint* points, int count, std::uint32_t color) noexcept
{
    if (!image_ || !points || count < 3)
        return;
    const UiRect reach = clip_.intersect(image_->bounds());
    if (reach.isEmpty())
        return;
    int minY = points[0].v;
    int maxY = points[0].v;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].v);
        maxY = std::max(maxY, points[i].v);
    }
    minY = std::max(minY, reach.top);
    maxY = std::min(maxY, reach.bottom);
    color &= kColourBits;
    // Crossings of one scan line; a polygon of the editor has a few dozen edges at most.
    constexpr int kStackCrossings = 64;
    long long stackCrossings[kStackCrossings];
    long long* crossings = stackCrossings;
    long long* heap = nullptr;
    if (count > kStackCrossings) {
        heap = new (std::nothrow) long long[static_cast<std::size_t>(count)];
        if (!heap)
            return;
        crossings = heap;
    }
    for (int y = minY; y < maxY; ++y) {
        // Pixel (x, y) is inside when the point (x, y) is: edges cover [top, bottom) of their
        // span, and spans [left, right) of the scan line: top and left edges in.
        int n = 0;
        for (int i = 0; i < count; ++i) {
            UiPoint p = points[i];
            UiPoint q = points[(i + 1) % count];
            if (p.v == q.v)
                continue;
            if (p.v > q.v)
                std::swap(p, q);
            if (y < p.v || y >= q.v)
                continue;
            const long long den = static_cast<long long>(q.v) - p.v;
            const long long num = static_cast<long long>(p.h) * den +
                                  (static_cast<long long>(y) - p.v) * (static_cast<long long>(q.h) - p.h);
            crossings[n++] = ceilDiv(num, den);
        }
        std::sort(crossings, crossings + n);
        for (int i = 0; i + 1 < n; i += 2) {
            const long long from = std::max<long long>(crossings[i], reach.left);
            const long long to = std::min<long long>(crossings[i + 1], reach.right);
            for (long long x = from; x < to; ++x)
                blend(static_cast<int>(x), y, color);
        }
    }
    delete[] heap;
}

void UiRasterizer::ellipseArc(const UiRect& box, UiPoint start, UiPoint end, bool full) noexcept
{
    if (!image_ || box.isEmpty())
        return;
    const EllipseFrame e(box);
    const double a0 = e.angle(start.h, start.v);
    const double a1 = e.angle(end.h, end.v);
    const bool whole = full || std::fabs(ccwDelta(a0, a1)) < 1e-9 ||
                       (start.h == end.h && start.v == end.v);
    beginShape();
    const auto plot = [&](double x, double y) {
        const int px = static_cast<int>(std::lround(x));
        const int py = static_cast<int>(std::lround(y));
        if (whole || inSweep(e.angle(px, py), a0, a1)) {
            if (penWidth_ == 1)
                markShape(px, py);
            else
                plotSolid(px, py);
        }
    };
    // Sampling the outline once per column and once per row keeps it connected everywhere;
    // only the columns and rows that can reach the clip are sampled.
    const UiRect reach = shapeBox_;
    const int margin = penWidth_;
    const int x0 = std::max<long long>(box.left, static_cast<long long>(reach.left) - margin);
    const int x1 = std::min<long long>(box.right, static_cast<long long>(reach.right) + margin);
    const int y0 = std::max<long long>(box.top, static_cast<long long>(reach.top) - margin);
    const int y1 = std::min<long long>(box.bottom, static_cast<long long>(reach.bottom) + margin);
    for (int x = x0; x < x1; ++x) {
        const double u = e.rx > 0.0 ? (x - e.cx) / e.rx : 0.0;
        const double h = e.ry * std::sqrt(std::max(0.0, 1.0 - u * u));
        plot(x, e.cy - h);
        plot(x, e.cy + h);
    }
    for (int y = y0; y < y1; ++y) {
        const double v = e.ry > 0.0 ? (y - e.cy) / e.ry : 0.0;
        const double w = e.rx * std::sqrt(std::max(0.0, 1.0 - v * v));
        plot(e.cx - w, y);
        plot(e.cx + w, y);
    }
    endShape();
}

void UiRasterizer::fillEllipse(const UiRect& box, UiPoint start, UiPoint end, bool full,
                               std::uint32_t color) noexcept
{
    if (!image_ || box.isEmpty())
        return;
    const UiRect r = box.intersect(clip_).intersect(image_->bounds());
    if (r.isEmpty())
        return;
    const EllipseFrame e(box);
    // The filled area reaches the box's edges: radii measured to the pixel borders.
    const double rx = e.rx + 0.5;
    const double ry = e.ry + 0.5;
    const double a0 = e.angle(start.h, start.v);
    const double a1 = e.angle(end.h, end.v);
    const bool whole = full || (start.h == end.h && start.v == end.v);
    color &= kColourBits;
    for (int y = r.top; y < r.bottom; ++y) {
        const double v = (y - e.cy) / ry;
        for (int x = r.left; x < r.right; ++x) {
            const double u = (x - e.cx) / rx;
            if (u * u + v * v > 1.0)
                continue;
            if (!whole && !inSweep(e.angle(x, y), a0, a1))
                continue;
            blend(x, y, color);
        }
    }
}

} // namespace tessivane
