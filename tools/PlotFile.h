#pragma once

typedef struct _cairo_surface cairo_surface_t;

namespace tessivane {

class OutputFile;

// Encodes a Cairo image surface as PNG into an output file (the caller commits it). Throws
// ToolError when it cannot.
void writePlotFile(cairo_surface_t* surface, OutputFile& file);

// The tool draws once per run: hands back the font caches of Cairo and fontconfig, so that
// the leak checker of a sanitizer build sees a clean exit.
void releasePlotCaches();

} // namespace tessivane
