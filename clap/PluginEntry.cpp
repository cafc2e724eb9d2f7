// The library's one exported symbol, `clap_entry` (the version script tessivane_clap.map hides
// everything else). The library has no global state: every instance owns what it uses, so init
// and deinit have nothing to set up or tear down, and repeated or nested pairs are harmless.

#include "clap/PluginFactory.h"

#include <cstring>

namespace {

bool entryInit(const char* /*path*/) { return true; }

void entryDeinit() {}

const void* entryGetFactory(const char* id)
{
    if (id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &tessivane::clap::pluginFactory();
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry clap_entry{
    {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION},
    entryInit,
    entryDeinit,
    entryGetFactory,
};
