/*
 * Renders an impulse response as a chart of level over time on an in-memory Cairo surface and
 * passes that to writePlotFile. writeImpulsePlot owns the surface; drawPlot paints the background,
 * the grid with its labels, the two traces and the legend, in that order, so later layers cover
 * earlier ones. The mappings xOf and yOf tie the grid to the frame: seconds run across it and
 * decibels down it.
 */
#include "tools/ImpulsePlot.h"

#include "tools/AxisTicks.h"
#include "tools/PlotFile.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tessivane {

namespace {

constexpr int plotWidth = 1000;
constexpr int plotHeight = 420;
constexpr double margin = 48.0;
constexpr double floorDb = -120.0;

struct Trace {
    const std::vector<float>* samples;
    double red, green, blue;
};

// Zero has no logarithm, so it takes the floor value, as does anything quieter than -120 dB. Full
// scale, 1.0, gives 0 dB.
double toDb(double level) { return level > 0.0 ? std::max(floorDb, 20.0 * std::log10(level)) : floorDb; }

} // namespace

namespace {

void drawPlot(cairo_surface_t* target, const std::vector<float>& left,
              const std::vector<float>& right, int sampleRate)
{
    // The drawing context is freed on return or on a throw, before the caller flushes or destroys
    // the surface.
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> owner(cairo_create(target), cairo_destroy);
    cairo_t* cr = owner.get();
    const double x0 = margin, x1 = plotWidth - margin / 2, y0 = margin / 2, y1 = plotHeight - margin;
    // Counts at least one frame, since xOf divides by this. The axis is taken from left, so right
    // needs the same length for its trace to match the time scale.
    const double seconds = std::max<double>(1.0, static_cast<double>(left.size())) / sampleRate;
    auto xOf = [&](double t) { return x0 + (x1 - x0) * t / seconds; };
    // 0 dB lands on y0 = 24 and -120 dB on y1 = 372; -60 dB falls halfway, at 198.
    auto yOf = [&](double db) { return y0 + (y1 - y0) * (db / floorDb); };

    // Background, grid every 20 dB and at round times, with labels.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_line_width(cr, 1);
    char label[32];
    for (double db = 0; db >= floorDb; db -= 20) {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        // A line one pixel wide needs its centre at half a pixel; on a whole coordinate it would
        // blur over two rows.
        cairo_move_to(cr, x0, std::round(yOf(db)) + 0.5);
        cairo_line_to(cr, x1, std::round(yOf(db)) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof label, "%.0f dB", db);
        cairo_move_to(cr, 4, yOf(db) + 4);
        cairo_show_text(cr, label);
    }
    for (const AxisTick& tick : linearTicks(0.0, seconds, 10, " s")) {
        const double x = std::round(xOf(tick.value)) + 0.5;
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, tick.label.c_str(), &extents);
        cairo_move_to(cr, x - extents.width / 2, y1 + 16);
        cairo_show_text(cr, tick.label.c_str());
    }

    // Peak level per pixel column.
    const Trace traces[] = {{&left, 0.1, 0.3, 0.8}, {&right, 0.85, 0.3, 0.1}};
    const int columns = static_cast<int>(x1 - x0);
    for (const Trace& trace : traces) {
        const auto& samples = *trace.samples;
        cairo_set_source_rgba(cr, trace.red, trace.green, trace.blue, 0.8);
        for (int c = 0; c < columns; ++c) {
            // Neighbouring columns share a bound, so no sample is missed. With fewer samples than
            // the 928 columns the two bounds can coincide, and from + 1 then keeps one sample in
            // the column: 464 samples take two columns each.
            const auto from = samples.size() * static_cast<std::size_t>(c) / static_cast<std::size_t>(columns);
            const auto to = std::max(from + 1, samples.size() * static_cast<std::size_t>(c + 1) /
                                                   static_cast<std::size_t>(columns));
            double peak = 0.0;
            for (auto i = from; i < to && i < samples.size(); ++i)
                peak = std::max(peak, static_cast<double>(std::abs(samples[i])));
            const double y = yOf(toDb(peak));
            if (c == 0)
                cairo_move_to(cr, x0 + c, y);
            else
                cairo_line_to(cr, x0 + c, y);
        }
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    cairo_move_to(cr, x1 - 120, y0 + 14);
    cairo_show_text(cr, "left");
    cairo_set_source_rgb(cr, 0.85, 0.3, 0.1);
    cairo_move_to(cr, x1 - 80, y0 + 14);
    cairo_show_text(cr, "right");
}

} // namespace

void writeImpulsePlot(OutputFile& file, const std::vector<float>& left,
                      const std::vector<float>& right, int sampleRate)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, plotWidth, plotHeight);
    // The surface is a plain handle without a destructor, so the failing path has to free it
    // before passing the error on.
    try {
        drawPlot(surface, left, right, sampleRate);
        cairo_surface_flush(surface);
        writePlotFile(surface, file);
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_surface_destroy(surface);
    releasePlotCaches();
}

} // namespace tessivane
