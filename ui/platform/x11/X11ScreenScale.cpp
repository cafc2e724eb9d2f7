/*
 * Looks up the desktop's dpi in the X server's resource text and turns it into a scale factor.
 * read() fetches the text once per process and hands it to fromResources(), which scans it line by
 * line; 0 stands for no usable answer throughout.
 */
#include "ui/platform/x11/X11ScreenScale.h"

#include <X11/Xlib.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace tessivane {

namespace {

constexpr double kBaseDpi = 96.0;
// Anything outside this is no dpi a screen has (and stays clear of overflow).
constexpr double kMaxDpi = 2000.0;

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

}  // namespace

double x11_screen_scale::fromResources(const char* resources) noexcept
{
    if (!resources)
        return 0.0;
    constexpr const char* kName = "Xft.dpi";
    const std::size_t nameLength = std::strlen(kName);
    double found = 0.0;
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end)
            end = line + std::strlen(line);
        const char* p = line;
        while (p < end && isBlank(*p))
            ++p;
        // The name must leave at least one character in the line, so strncmp stays inside it and a
        // colon can follow.
        if (static_cast<std::size_t>(end - p) > nameLength && std::strncmp(p, kName, nameLength) == 0) {
            p += nameLength;
            while (p < end && isBlank(*p))
                ++p;
            if (p < end && *p == ':') {
                ++p;
                while (p < end && isBlank(*p))
                    ++p;
                double dpi = 0.0;
                const auto [rest, error] = std::from_chars(p, end, dpi);
                const char* q = rest;
                while (q < end && (isBlank(*q) || *q == '\r'))
                    ++q;
                // An unusable value leaves an earlier good one in place. from_chars also accepts
                // "inf" and "nan", hence the isfinite test; "144" gives 144 / 96 = 1.5.
                if (error == std::errc() && q == end && std::isfinite(dpi) && dpi > 0.0 && dpi <= kMaxDpi)
                    found = dpi / kBaseDpi;
            }
        }
        line = *end ? end + 1 : end;
    }
    return found;
}

double x11_screen_scale::read() noexcept
{
    // Once per process: hosts open many editors, and the server's resources rarely change.
    static const double factor = [] {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return 0.0;
        // The string belongs to the display, so it is parsed before the connection closes.
        const double value = fromResources(XResourceManagerString(display));
        XCloseDisplay(display);
        return value;
    }();
    return factor;
}

} // namespace tessivane
