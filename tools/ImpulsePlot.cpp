#include "tools/ImpulsePlot.h"

#include "tools/ToolError.h"

#include <algorithm>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int plotWidth = 1000;
constexpr int plotHeight = 420;
constexpr double margin = 48.0;
constexpr double floorDb = -120.0;

struct Trace {
    const std::vector<float>* samples;
    double red, green, blue;
};

double toDb(double level) { return level > 0.0 ? std::max(floorDb, 20.0 * std::log10(level)) : floorDb; }

} // namespace

namespace {

void drawPlot(cairo_surface_t* target, const std::vector<float>& left,
              const std::vector<float>& right, int sampleRate)
{
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> owner(cairo_create(target), cairo_destroy);
    cairo_t* cr = owner.get();
    const double x0 = margin, x1 = plotWidth - margin / 2, y0 = margin / 2, y1 = plotHeight - margin;
    const double seconds = std::max<double>(1.0, static_cast<double>(left.size())) / sampleRate;
    auto xOf = [&](double t) { return x0 + (x1 - x0) * t / seconds; };
    auto yOf = [&](double db) { return y0 + (y1 - y0) * (db / floorDb); };

    // Background, grid every 20 dB and every tenth of the length, with labels.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_line_width(cr, 1);
    char label[32];
    for (double db = 0; db >= floorDb; db -= 20) {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x0, std::round(yOf(db)) + 0.5);
        cairo_line_to(cr, x1, std::round(yOf(db)) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof label, "%.0f dB", db);
        cairo_move_to(cr, 4, yOf(db) + 4);
        cairo_show_text(cr, label);
    }
    for (int i = 0; i <= 10; ++i) {
        const double t = seconds * i / 10;
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, std::round(xOf(t)) + 0.5, y0);
        cairo_line_to(cr, std::round(xOf(t)) + 0.5, y1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof label, "%.2f s", t);
        cairo_move_to(cr, xOf(t) - 14, y1 + 16);
        cairo_show_text(cr, label);
    }

    // Peak level per pixel column.
    const Trace traces[] = {{&left, 0.1, 0.3, 0.8}, {&right, 0.85, 0.3, 0.1}};
    const int columns = static_cast<int>(x1 - x0);
    for (const Trace& trace : traces) {
        const auto& samples = *trace.samples;
        cairo_set_source_rgba(cr, trace.red, trace.green, trace.blue, 0.8);
        for (int c = 0; c < columns; ++c) {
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

// Through a temporary file in the same folder, so a failure leaves no half-written plot.
void savePng(cairo_surface_t* surface, const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::string temporary = (folder / ".tessivane-plot-XXXXXX").string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw ToolError("cannot write into " + folder.string() + ": " + std::strerror(errno));
    ::close(fd);
    if (cairo_surface_write_to_png(surface, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        unlink(temporary.c_str());
        throw ToolError("cannot write " + path);
    }
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.c_str(), 0666 & ~mask);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw ToolError("cannot write " + path + ": " + std::strerror(error));
    }
}

} // namespace

void writeImpulsePlot(const std::string& path, const std::vector<float>& left,
                      const std::vector<float>& right, int sampleRate)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, plotWidth, plotHeight);
    try {
        drawPlot(surface, left, right, sampleRate);
        cairo_surface_flush(surface);
        savePng(surface, path);
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_surface_destroy(surface);
    // The tool draws once: hand back the font caches of Cairo and fontconfig, so that the
    // leak checker of a sanitizer build sees a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
}
