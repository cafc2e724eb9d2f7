#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

// Writes a Cairo image surface to `path` as PNG through a temporary file in the same folder,
// so that a failure leaves no half-written picture. Throws ToolError when it cannot.
void writePlotFile(cairo_surface_t* surface, const std::string& path);

// The tool draws once per run: hands back the font caches of Cairo and fontconfig, so that
// the leak checker of a sanitizer build sees a clean exit.
void releasePlotCaches();
