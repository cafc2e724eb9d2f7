#pragma once

// The product's settings file of its own: $XDG_CONFIG_HOME/tessivane/tessivane.conf (or
// ~/.config/... when the variable is unset, empty or not an absolute path). Lines of
// `name = value`; `#` starts a comment line. The one setting so far: `scale = 1.5`, the
// editor's factor, which wins over the host's and the screen's. A line that cannot be read is
// ignored; only the first kMaxBytes of the file are read, and only from a regular file.
// [main-thread]

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivane {

struct UserSettings {
    static constexpr std::size_t kMaxBytes = 4096;

    double scale = 0.0;  // 0: no choice

    // The settings in `text` (the last readable line of a name wins).
    static UserSettings parse(std::string_view text) noexcept;
    // The path of the file, from the environment; empty when neither variable helps.
    static std::string path();
    // The file's settings; none when it is missing or unreadable.
    static UserSettings read() noexcept;
};

} // namespace tessivane
