#pragma once

namespace tessivane {

// State of the loaded plug-in library, one per process: its module handle and the
// out-of-memory flag that refuses every later effect once an editor could not be created.

class PluginModule {
public:
    // The address at which the library holding this code is loaded (taken once, by dladdr).
    // The editor names its window class after it.
    static void* handle() noexcept;

    // False when the library is loaded; set when an editor cannot be created, never cleared.
    static bool outOfMemory() noexcept;
    static void setOutOfMemory() noexcept;
};

} // namespace tessivane
