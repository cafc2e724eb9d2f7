#include "ui/platform/UiPlatform.h"

#include "vst2/PluginModule.h"
#include "ui/platform/x11/X11Platform.h"

#include <new>

namespace {
UiPlatform* installed = nullptr;
const void* module = nullptr;
}  // namespace

UiPlatform& UiPlatform::get() noexcept
{
    if (installed)
        return *installed;
    // Made on first use and never destroyed: its construction touches no X11, and the shared
    // connection closes with the last window, not at unload. Static storage, so that the first
    // use needs no memory (and cannot throw).
    alignas(X11Platform) static unsigned char storage[sizeof(X11Platform)];
    static X11Platform* const x11 = new (storage) X11Platform;
    return *x11;
}

void UiPlatform::install(UiPlatform* platform) noexcept { installed = platform; }

void UiPlatform::setModuleHandle(const void* handle) noexcept { module = handle; }

// Unless someone names another, the module is the library this code is linked into.
const void* UiPlatform::moduleHandle() noexcept { return module ? module : PluginModule::handle(); }
