#include "ui/platform/UiPlatform.h"

#include "ui/platform/x11/X11Platform.h"

#include <atomic>
#include <dlfcn.h>

namespace tessivane {

namespace {
UiPlatform* installed = nullptr;
// Set by tests before any window exists; read on whichever thread opens one.
std::atomic<const void*> module{nullptr};

const void* findModuleBase() noexcept
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&UiPlatform::moduleHandle), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}
}  // namespace

UiPlatform& UiPlatform::get() noexcept
{
    if (installed)
        return *installed;
    // Made on first use, in static storage, so that the first use needs no memory: its
    // construction touches no X11. What it holds goes when the library is unloaded, so that
    // hosts that load and unload the plug-in again and again lose nothing.
    static X11Platform x11;
    return x11;
}

void UiPlatform::install(UiPlatform* platform) noexcept { installed = platform; }

void UiPlatform::setModuleHandle(const void* handle) noexcept { module.store(handle, std::memory_order_relaxed); }

// Unless someone names another, the module is the library this code is linked into: the
// toolkit is linked statically into each plug-in binary.
const void* UiPlatform::moduleHandle() noexcept
{
    if (const void* named = module.load(std::memory_order_relaxed))
        return named;
    static const void* const base = findModuleBase();
    return base;
}

} // namespace tessivane
