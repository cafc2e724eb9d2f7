// The module's entry points, the only symbols it exports (vst3/tessivane_vst3.map):
// GetPluginFactory, ModuleEntry and ModuleExit, all with C linkage.

#include "vst3/PluginFactory.h"

#include <atomic>

#define TESSIVANE_EXPORT __attribute__((visibility("default")))

namespace {

// Hosts may enter more than once (Qtractor on every open) and exit as often: only the first
// entry and the last exit count.
std::atomic<int> entries{0};

} // namespace

extern "C" {

// [main-thread]
TESSIVANE_EXPORT vst3::IPluginFactory* GetPluginFactory()
{
    return tessivane::vst3face::pluginFactory();
}

// [main-thread] `handle` is the host's dlopen handle of this module; nothing needs it.
TESSIVANE_EXPORT bool ModuleEntry(void* /*handle*/)
{
    entries.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// [main-thread] False for an exit without its entry.
TESSIVANE_EXPORT bool ModuleExit()
{
    int count = entries.load(std::memory_order_relaxed);
    while (count > 0)
        if (entries.compare_exchange_weak(count, count - 1, std::memory_order_relaxed))
            return true;
    return false;
}

} // extern "C"
