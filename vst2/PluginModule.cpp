#include "vst2/PluginModule.h"

#include <atomic>
#include <dlfcn.h>

namespace tessivane {

namespace {

// Set on whichever thread creates an effect and read by the entry on the next creation; only
// the flag itself is shared, so relaxed order is enough.
std::atomic<bool> outOfMemoryFlag{false};

void* findModuleHandle() noexcept
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PluginModule::handle), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

} // namespace

void* PluginModule::handle() noexcept
{
    static void* const moduleBase = findModuleHandle();
    return moduleBase;
}

bool PluginModule::outOfMemory() noexcept
{
    return outOfMemoryFlag.load(std::memory_order_relaxed);
}

void PluginModule::setOutOfMemory() noexcept
{
    outOfMemoryFlag.store(true, std::memory_order_relaxed);
}

} // namespace tessivane
