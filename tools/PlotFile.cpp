#include "tools/PlotFile.h"

#include "tools/ToolError.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

void writePlotFile(cairo_surface_t* surface, const std::string& path)
{
    namespace fs = std::filesystem;
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        throw ToolError(path + " is a folder; give a file name");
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
    // mkstemp makes the file private; give it the permissions of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.c_str(), 0666 & ~mask);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw ToolError("cannot write " + path + ": " + std::strerror(error));
    }
}

void releasePlotCaches()
{
    cairo_debug_reset_static_data();
    FcFini();
}
