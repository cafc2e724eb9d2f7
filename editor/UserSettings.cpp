/*
 * Finds the settings file through the environment, reads a bounded piece of it and picks out the
 * scale. read() chains the steps: path() names the file, the bytes go into a stack buffer, and
 * parse() walks them line by line. Failures end in default settings, whose scale of 0 means no
 * choice.
 */
#include "editor/UserSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane {

namespace {

std::string_view trim(std::string_view s) noexcept
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return is trimmed only at the end, where files with CRLF line ends leave it.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

UserSettings UserSettings::parse(std::string_view text) noexcept
{
    UserSettings settings;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // The last line may lack a newline; then the whole rest is consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || trim(line.substr(0, equals)) != "scale")
            continue;
        const std::string_view value = trim(line.substr(equals + 1));
        double factor = 0.0;
        const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), factor);
        // The number must fill the whole value: `1.5` passes, `1.5x` and `1,5` do not. from_chars
        // also accepts `inf` and `nan`, hence the isfinite test. A rejected line leaves an earlier
        // good one in force.
        if (error == std::errc() && rest == value.data() + value.size() && std::isfinite(factor) && factor > 0.0)
            settings.scale = factor;
    }
    return settings;
}

std::string UserSettings::path()
{
    // The XDG rule: a relative XDG_CONFIG_HOME is invalid and ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.config";
    }
    return base + "/tessivane/tessivane.conf";
}

UserSettings UserSettings::read() noexcept
{
    // Building the path allocates and may throw, which must not leave a noexcept function.
    try {
        const std::string file = path();
        if (file.empty())
            return {};
        // Non-blocking, so that a FIFO or device put there cannot hang the host's GUI.
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return {};
        struct stat info {};
        char buffer[kMaxBytes];
        std::size_t size = 0;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            while (size < kMaxBytes) {
                // One read may deliver less than was asked for, so this repeats until the end, an
                // error or a full buffer.
                const ssize_t n = ::read(fd, buffer + size, kMaxBytes - size);
                if (n <= 0)
                    break;
                size += static_cast<std::size_t>(n);
            }
        }
        ::close(fd);
        // A cut through `scale = 1.25` could leave `scale = 1`, valid but wrong, so a full buffer
        // loses its last partial line.
        std::string_view text(buffer, size);
        // A file longer than the bound ends where its last whole line does.
        if (size == kMaxBytes)
            text = text.substr(0, text.rfind('\n') == std::string_view::npos ? 0 : text.rfind('\n'));
        return parse(text);
    } catch (...) {
        return {};
    }
}

} // namespace tessivane
