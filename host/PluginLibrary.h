#pragma once

#include "vst2/VstInterface.h"

#include <memory>
#include <string>

namespace tessivane {

// A VST 2 plug-in module loaded with dlopen, and its entry point. Unloaded on destruction, so
// every effect made from it must be closed first.
class PluginLibrary {
public:
    // Loads the module at `path` and resolves `VSTPluginMain`, else `main` (the order Linux
    // hosts use). Answers null with a one-line reason in `error` when either step fails.
    static std::unique_ptr<PluginLibrary> open(const std::string& path, std::string& error);

    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    VstPluginMainProc entry() const noexcept { return entry_; }
    // "VSTPluginMain" or "main": the symbol the entry came from.
    const char* entrySymbol() const noexcept { return entrySymbol_; }
    const std::string& path() const noexcept { return path_; }

private:
    PluginLibrary(void* handle, VstPluginMainProc entry, const char* symbol, std::string path);

    void* handle_;
    VstPluginMainProc entry_;
    const char* entrySymbol_;
    std::string path_;
};

} // namespace tessivane
