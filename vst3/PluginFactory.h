#pragma once

// The module's one factory: IPluginFactory, 2 and 3 in one static object that offers one
// class, the reverb as an audio effect ("Fx|Reverb"). Hosts call it more than once and may
// never release it, so its reference count does nothing. [main-thread]

#include "vst3/Vst3Factory.h"

namespace tessivane::vst3face {

/// The factory GetPluginFactory hands out: the same object every time.
vst3::IPluginFactory* pluginFactory() noexcept;

} // namespace tessivane::vst3face
