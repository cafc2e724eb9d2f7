#pragma once

#include <cairo.h>
#include <string>

// Writes `surface` as a PNG at `path` through a temporary file in the same folder, so that a
// failure leaves no half-written picture. Throws ToolError when it cannot.
void writePngFile(cairo_surface_t* surface, const std::string& path);
