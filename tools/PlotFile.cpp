/*
 * Streams a Cairo surface as PNG through an OutputFile, carrying write errors across Cairo's C
 * code, and frees the drawing libraries' caches.
 */
#include "tools/PlotFile.h"

#include "tools/OutputFile.h"
#include "tools/ToolError.h"

#include <cairo.h>
#include <exception>
#include <fontconfig/fontconfig.h>

namespace tessivane {

namespace {

struct PngStream {
    OutputFile& file;
    std::exception_ptr failure;
};

// Cairo's write callback; a failure is kept and thrown once Cairo has returned.
cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<PngStream*>(closure);
    try {
        stream->file.write(data, length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        // A C++ exception must not unwind through Cairo's C frames; the error status makes Cairo
        // stop instead.
        stream->failure = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

} // namespace

void writePlotFile(cairo_surface_t* surface, OutputFile& file)
{
    PngStream stream{file, nullptr};
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, writeChunk, &stream);
    // Comes first because the kept exception tells the cause, where Cairo's status says just that
    // writing failed.
    if (stream.failure)
        std::rethrow_exception(stream.failure);
    if (status != CAIRO_STATUS_SUCCESS)
        throw ToolError("cannot write " + file.path() + ": " + cairo_status_to_string(status));
}

void releasePlotCaches()
{
    // Cairo goes first, as its caches hold fontconfig objects that must be released before FcFini.
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace tessivane
