#pragma once

// The library's plug-in factory: one plug-in, Tessivane, whose id sessions store for good.
// Every function [thread-safe].

#include "clap/abi/ClapEntry.h"

namespace tessivane::clap {

inline constexpr const char* kPluginId = "com.brassmarrow.tessivane";

const clap_plugin_descriptor& pluginDescriptor() noexcept;
const clap_plugin_factory& pluginFactory() noexcept;

} // namespace tessivane::clap
