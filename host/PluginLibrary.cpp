/*
 * Loads a plug-in module, finds its entry point and keeps the module loaded for as long as the
 * object lives.
 */
#include "host/PluginLibrary.h"

#include <dlfcn.h>

namespace tessivane {

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error)
{
    // RTLD_LOCAL: two plug-ins in one process must never resolve each other's symbols.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once into a variable, since dlerror clears the message as it returns it.
        const char* reason = dlerror();
        error = "cannot load plug-in " + path + ": " + (reason ? reason : "unknown reason");
        return nullptr;
    }
    for (const char* symbol : {"VSTPluginMain", "main"}) {
        // Drops any earlier error, so the check after dlsym concerns this symbol alone.
        dlerror();
        void* address = dlsym(handle, symbol);
        if (address && !dlerror()) {
            auto entry = reinterpret_cast<VstPluginMainProc>(address);
            // The handle now belongs to the object, whose destructor closes it; on failure `open`
            // closes it itself.
            return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, entry, symbol, path));
        }
    }
    dlclose(handle);
    error = "not a VST 2 plug-in: " + path + " exports neither VSTPluginMain nor main";
    return nullptr;
}

PluginLibrary::PluginLibrary(void* handle, VstPluginMainProc entry, const char* symbol,
                             std::string path)
    : handle_(handle), entry_(entry), entrySymbol_(symbol), path_(std::move(path))
{
}

PluginLibrary::~PluginLibrary()
{
    dlclose(handle_);
}

} // namespace tessivane
