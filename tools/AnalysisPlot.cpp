/*
 * Draws one impulse response as three stacked panels: decay curves per band, magnitude response
 * and spectrogram. writeAnalysisPlot creates the surface, draw lays out the panels from top to
 * bottom, and the finished pixels go to writePlotFile. A panel function builds a Panel from its
 * data, and the same Panel then places both the axes and the curve or image, so the two agree. The
 * horizontal extent is shared by the panels; only their vertical extent is passed in.
 */
#include "tools/AnalysisPlot.h"

#include "analysis/Spectrogram.h"
#include "tools/AxisTicks.h"
#include "tools/PlotFile.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <memory>

namespace tessivane {

namespace {

constexpr int width = 1000;
constexpr int height = 1060;
// The left margin holds the y labels, which end at left - 6. The plotting area is 976 - 64 = 912
// pixels wide.
constexpr double left = 64.0, right = width - 24.0;
constexpr double decayFloorDb = -80.0;
constexpr double spectrogramRangeDb = 90.0;
constexpr double lowestHz = 20.0;

// A panel's plotting area and its mapping from values to pixels.
struct Panel {
    double top, bottom;
    double xFrom, xTo, yFrom, yTo;
    bool logX = false;

    // With logX both the value and xFrom must be above zero. From 20 to 24000 Hz, 693 Hz is the
    // geometric middle: f = 0.5 and x = 64 + 912 * 0.5 = 520.
    double x(double value) const
    {
        const double f = logX ? std::log(value / xFrom) / std::log(xTo / xFrom) : (value - xFrom) / (xTo - xFrom);
        return left + (right - left) * f;
    }
    // Pixels count downwards, so yTo lands on top and yFrom on bottom. In the decay panel (60 to
    // 380, 0 to -80 dB), -20 dB gives 60 + 320 * 20 / 80 = 140.
    double y(double value) const { return top + (bottom - top) * (yTo - value) / (yTo - yFrom); }
};

// Distinct colours for the nine bands, dark (low) to light (high) through the hues.
constexpr std::array<std::array<double, 3>, 9> bandColours{{
    {0.35, 0.0, 0.45}, {0.2, 0.1, 0.75}, {0.0, 0.4, 0.85}, {0.0, 0.6, 0.6}, {0.1, 0.65, 0.2},
    {0.55, 0.65, 0.0}, {0.85, 0.55, 0.0}, {0.9, 0.25, 0.1}, {0.75, 0.0, 0.3},
}};

// x is the left edge, centre or right edge of the text for alignX 0, 0.5 or 1; y is the baseline.
void text(cairo_t* cr, double x, double y, const std::string& s, double alignX = 0.0)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    cairo_move_to(cr, x - alignX * extents.width, y);
    cairo_show_text(cr, s.c_str());
}

// Frame, grid and labels of a panel; the ticks come at round values.
void drawAxes(cairo_t* cr, const Panel& p, const std::vector<AxisTick>& xTicks,
              const std::vector<AxisTick>& yTicks, const std::string& title)
{
    cairo_set_line_width(cr, 1);
    for (const AxisTick& t : xTicks) {
        // Cairo centres a stroke on its path, so a line one unit wide must run through pixel
        // centres (n + 0.5) to fill one column instead of smearing over two.
        const double x = std::round(p.x(t.value)) + 0.5;
        cairo_set_source_rgb(cr, 0.87, 0.87, 0.87);
        cairo_move_to(cr, x, p.top);
        cairo_line_to(cr, x, p.bottom);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, x, p.bottom + 15, t.label, 0.5);
    }
    for (const AxisTick& t : yTicks) {
        const double y = std::round(p.y(t.value)) + 0.5;
        cairo_set_source_rgb(cr, 0.87, 0.87, 0.87);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, right, y);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, left - 6, y + 4, t.label, 1.0);
    }
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_rectangle(cr, left + 0.5, p.top + 0.5, right - left - 1, p.bottom - p.top - 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, left, p.top - 8, title);
}

void drawDecays(cairo_t* cr, const ResponseAnalysis& a, double top, double bottom)
{
    double longest = 0.0;
    for (const auto& band : a.bands)
        if (band.measured)
            longest = std::max(longest, static_cast<double>(band.decay.level.size()) / a.rate);
    // The time axis fits the longest measured band. The minimum of 0.01 s keeps xTo above xFrom
    // when no band was measured, as x() divides by their difference.
    const Panel p{top, bottom, 0.0, std::max(longest, 0.01), decayFloorDb, 0.0};
    drawAxes(cr, p, linearTicks(0.0, p.xTo, 10, " s"), linearTicks(decayFloorDb, 0.0, 8, " dB"),
             "Energy decay per octave band (Schroeder), from the onset");
    cairo_save(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.5);
    for (std::size_t b = 0; b < a.bands.size(); ++b) {
        const auto& band = a.bands[b];
        if (!band.measured || band.decay.level.empty())
            continue;
        // The band index also selects the colour and the name, so bandColours and octaveBands need
        // an entry for each element of a.bands.
        const auto& colour = bandColours[b];
        cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
        const auto& level = band.decay.level;
        // One point per pixel column is enough for a monotonic curve.
        const std::size_t step = std::max<std::size_t>(1, level.size() / 2000);
        for (std::size_t i = 0; i < level.size(); i += step) {
            // Levels under the floor, minus infinity included, are held 1 dB below it: finite
            // coordinates for Cairo, yet outside the clip rectangle, so the curve leaves the panel
            // instead of running along its bottom edge.
            const double x = p.x(static_cast<double>(i) / a.rate), y = p.y(std::max(level[i], decayFloorDb - 1));
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
        // The name in the band's own colour serves as the legend. Its line follows from b, so a
        // skipped band leaves a gap and the others keep their places.
        text(cr, right - 60, top + 18 + 15 * static_cast<double>(b), std::string(octaveBands[b].name) + " Hz");
    }
    cairo_restore(cr);
}

void drawResponse(cairo_t* cr, const ResponseAnalysis& a, double top, double bottom)
{
    const MagnitudeResponse& r = a.response;
    double highest = -200.0;
    for (double level : r.levelDb)
        if (std::isfinite(level))
            highest = std::max(highest, level);
    // Rounds up to a multiple of 10 dB with a little headroom: a peak of -3 dB gives 0, but a peak
    // of exactly 0 gives 10, so that the curve does not touch the frame.
    const double yTo = 10.0 * std::ceil(highest / 10.0 + 0.01);
    const Panel p{top, bottom, lowestHz, a.rate / 2.0, yTo - 60.0, yTo, true};
    drawAxes(cr, p, octaveTicks(lowestHz, a.rate / 2.0), linearTicks(p.yFrom, p.yTo, 7, " dB"),
             "Magnitude response (third-octave smoothing)");
    cairo_save(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    // A flag and not i == 0, because the first levels may be the ones skipped as not finite. A gap
    // further on is bridged by a straight line.
    bool started = false;
    for (std::size_t i = 0; i < r.frequency.size(); ++i) {
        if (!std::isfinite(r.levelDb[i]))
            continue;
        const double x = p.x(r.frequency[i]), y = p.y(std::max(r.levelDb[i], p.yFrom - 1));
        if (!started)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        started = true;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Dark to bright through purple, red and yellow.
std::uint32_t heat(double f)
{
    static constexpr double stops[][3] = {{0, 0, 0.02}, {0.3, 0.05, 0.45}, {0.8, 0.15, 0.25}, {1.0, 0.6, 0.0}, {1.0, 1.0, 0.75}};
    f = std::clamp(f, 0.0, 1.0) * 4.0;
    // The limit of 3 keeps stops[k + 1] inside the table: at full scale f is 4, so k = 3 and w =
    // 1, which gives the last stop. An input of 0.6 becomes 2.4, so k = 2, w = 0.4 and red is 0.8
    // + 0.4 * 0.2 = 0.88.
    const int k = std::min(3, static_cast<int>(f));
    const double w = f - k;
    std::uint32_t pixel = 0xff000000u;
    for (int c = 0; c < 3; ++c) {
        const double v = stops[k][c] + w * (stops[k + 1][c] - stops[k][c]);
        pixel |= static_cast<std::uint32_t>(std::lround(255.0 * v)) << (16 - 8 * c);
    }
    return pixel;
}

void drawSpectrogram(cairo_t* cr, const Signal& l, const Signal& r, const ResponseAnalysis& a, double top, double bottom)
{
    const double seconds = static_cast<double>(a.frames) / a.rate;
    const Panel p{top, bottom, 0.0, seconds, 0.0, 1.0};
    const int columns = static_cast<int>(right - left), rows = static_cast<int>(bottom - top);
    // About 40 ms frames, one per pixel column or fewer.
    const auto frame = static_cast<std::size_t>(0.04 * a.rate);
    // Two seconds at 48 kHz give 96000 / 912 = 105 samples. A response with fewer samples than
    // columns still advances by one.
    const std::size_t hop = std::max<std::size_t>(1, a.frames / static_cast<std::size_t>(columns));
    const Spectrogram sl = spectrogram(l, a.rate, frame, hop), sr = spectrogram(r, a.rate, frame, hop);
    // Sized by the left spectrogram and filled from both, so the two signals must have the same
    // length.
    std::vector<std::vector<float>> power(sl.frames.size(), std::vector<float>(sl.bins));
    float loudest = -300.0f;
    for (std::size_t t = 0; t < power.size(); ++t)
        for (std::size_t k = 0; k < sl.bins; ++k) {
            // Averages power, not decibels: 0 dB and -20 dB give (1 + 0.01) / 2, about -3 dB,
            // where the mean of the decibels would be -10. The 1e-30 added below keeps silence at
            // -300 dB instead of minus infinity.
            const double mean = (std::pow(10.0, sl.frames[t][k] / 10.0) + std::pow(10.0, sr.frames[t][k] / 10.0)) / 2.0;
            power[t][k] = static_cast<float>(10.0 * std::log10(mean + 1e-30));
            loudest = std::max(loudest, power[t][k]);
        }
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows), cairo_surface_destroy);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
    // Rows are stride bytes apart, which may be more than four bytes per column.
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    // Below its second bin a frame tells nothing about frequency.
    const double nyquist = a.rate / 2.0;
    const double lowest = std::max(lowestHz, 2.0 * sl.binFrequency(1));
    for (int y = 0; y < rows; ++y) {
        // Row centres are spaced evenly in log frequency with the highest at the top. Between 50
        // and 24000 Hz the middle of the image is about 1095 Hz.
        const double hz = lowest * std::pow(nyquist / lowest, 1.0 - (y + 0.5) / rows);
        const auto bin = std::min(sl.bins - 1, static_cast<std::size_t>(std::lround(hz / a.rate * static_cast<double>(sl.frameLength))));
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < columns; ++x) {
            const double t = (x + 0.5) / columns * seconds;
            // The frame centred nearest to t.
            const double index = (t * a.rate - static_cast<double>(sl.frameLength) / 2.0) / static_cast<double>(sl.hop);
            const auto f = static_cast<std::size_t>(std::clamp(std::lround(index), 0L, static_cast<long>(power.size()) - 1));
            // The loudest cell maps to 1, one 45 dB below it to 0.5, and anything 90 dB or more
            // below to 0.
            row[x] = power.empty() ? heat(0.0) : heat(1.0 + (power[f][bin] - loudest) / spectrogramRangeDb);
        }
    }
    cairo_surface_mark_dirty(image.get());
    cairo_set_source_surface(cr, image.get(), left, top);
    cairo_paint(cr);

    // Panel has a logarithmic option for x only, so the logarithms themselves are the y values
    // here; the ticks are converted to match.
    Panel frequencies{top, bottom, 0.0, 1.0, std::log(lowest), std::log(nyquist)};
    std::vector<AxisTick> yTicks;
    for (AxisTick t : octaveTicks(lowest, nyquist))
        yTicks.push_back({std::log(t.value), t.label});
    // Drawn after the image so that the time grid stays visible. The y ticks are left out because
    // opaque grey lines would hide the image; the loop below draws them in faint white.
    drawAxes(cr, p, linearTicks(0.0, seconds, 10, " s"), {}, "Spectrogram (90 dB range)");
    cairo_set_line_width(cr, 1);
    for (const AxisTick& t : yTicks) {
        const double y = std::round(frequencies.y(t.value)) + 0.5;
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, right, y);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, left - 6, y + 4, t.label, 1.0);
    }
}

void draw(cairo_surface_t* target, const std::string& title, const Signal& l, const Signal& r, const ResponseAnalysis& a)
{
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> owner(cairo_create(target), cairo_destroy);
    cairo_t* cr = owner.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 14);
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, left, 24, title);
    cairo_set_font_size(cr, 11);
    // The gaps between panels hold the tick labels of the one above (15 below its bottom) and the
    // title of the next (8 above its top).
    drawDecays(cr, a, 60, 380);
    drawResponse(cr, a, 430, 660);
    drawSpectrogram(cr, l, r, a, 710, 1030);
}

} // namespace

void writeAnalysisPlot(OutputFile& file, const std::string& title, const Signal& left,
                       const Signal& right, const ResponseAnalysis& analysis)
{
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
    draw(surface.get(), title, left, right, analysis);
    // Finishes pending drawing before the pixels are read. The context is gone once draw returns,
    // and the surface is destroyed before the caches are released.
    cairo_surface_flush(surface.get());
    writePlotFile(surface.get(), file);
    surface.reset();
    releasePlotCaches();
}

} // namespace tessivane
