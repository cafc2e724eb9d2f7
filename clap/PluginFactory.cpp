/*
 * Offers the host one constant descriptor and builds instances for it: index 0 answers
 * kDescriptor, and createPlugin accepts only that descriptor's id. Descriptor and factory are
 * static constants, so the pointers handed out hold as long as the library is loaded.
 */
#include "clap/PluginFactory.h"

#include "clap/ReverbClapPlugin.h"
#include "clap/abi/ClapPlugin.h"

#include <cstring>
#include <new>

#ifndef TESSIVANE_VERSION
#define TESSIVANE_VERSION "0.0.0"
#endif

namespace tessivane::clap {

namespace {

// The null entry ends the list, since the descriptor carries no count.
constexpr const char* kFeatures[] = {"audio-effect", "reverb", "stereo", nullptr};

constexpr clap_plugin_descriptor kDescriptor{
    {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION},
    kPluginId,
    "Tessivane",
    "Brassmarrow",
    "",
    "",
    "",
    TESSIVANE_VERSION,
    "A stereo reverb: predelay, decay in up to three bands, shelving equaliser",
    kFeatures,
};

uint32_t pluginCount(const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* descriptorAt(const clap_plugin_factory*, uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin* createPlugin(const clap_plugin_factory*, const clap_host* host, const char* id)
{
    if (!host || !clap_version_is_compatible(host->clap_version) || !id || std::strcmp(id, kPluginId) != 0)
        return nullptr;
    // Nothing may unwind into the host.
    try {
        // Ownership passes to the host with this pointer; the instance is deleted when the host
        // calls the plug-in's destroy.
        return (new ReverbClapPlugin(&kDescriptor, host))->clapPlugin();
    } catch (...) {
        return nullptr;
    }
}

constexpr clap_plugin_factory kFactory{pluginCount, descriptorAt, createPlugin};

} // namespace

const clap_plugin_descriptor& pluginDescriptor() noexcept { return kDescriptor; }
const clap_plugin_factory& pluginFactory() noexcept { return kFactory; }

} // namespace tessivane::clap
