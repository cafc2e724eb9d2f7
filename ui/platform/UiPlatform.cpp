#include "ui/platform/UiPlatform.h"

#include "vst2/PluginModule.h"
#include "ui/platform/x11/X11Platform.h"


namespace {
UiPlatform* installed = nullptr;
const void* module = nullptr;
}  // namespace

UiPlatform& UiPlatform::get() noexcept
{
    if (installed)
        return *installed;
    // Made on first use, in static storage, so that the first use needs no memory: its
    // construction touches no X11, and the shared connection closes with the last window. What
    // it holds itself goes when the library is unloaded, so that hosts that load and unload the
    // plug-in again and again lose nothing.
    static X11Platform x11;
    return x11;
}

void UiPlatform::install(UiPlatform* platform) noexcept { installed = platform; }

void UiPlatform::setModuleHandle(const void* handle) noexcept { module = handle; }

// Unless someone names another, the module is the library this code is linked into.
const void* UiPlatform::moduleHandle() noexcept { return module ? module : PluginModule::handle(); }
