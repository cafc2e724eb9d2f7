#pragma once

// Small drawing helpers shared by the painters: colours, Cairo sources, shapes and a
// deterministic noise for the brushed metal.

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace tessivane {

struct Rgb {
    double r;
    double g;
    double b;
};

namespace paint {

inline void source(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

inline void stop(cairo_pattern_t* p, double offset, const Rgb& c, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(p, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

inline void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Fills the pixel (x, y) exactly, without anti-aliasing.
inline void pixel(cairo_t* cr, int x, int y, const Rgb& c, double alpha = 1.0)
{
    source(cr, c, alpha);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
}

// A value in [-1, 1] from integer coordinates: the same on every run and machine.
inline double hashNoise(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<double>(h) / 2147483647.5 - 1.0;
}

// Smooth noise along y for column x: the hash at every `period` rows, blended by a cosine.
inline double smoothNoise(std::uint32_t x, double y, double period, std::uint32_t seed)
{
    const double t = y / period;
    const double cell = std::floor(t);
    const double f = t - cell;
    const double blend = 0.5 - 0.5 * std::cos(f * M_PI);
    const auto c = static_cast<std::uint32_t>(static_cast<std::int64_t>(cell) + 1000);
    return hashNoise(x, c, seed) * (1.0 - blend) + hashNoise(x, c + 1, seed) * blend;
}

inline double radians(double degrees) { return degrees * M_PI / 180.0; }

}  // namespace paint

} // namespace tessivane
