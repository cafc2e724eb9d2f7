#pragma once

// What tests may see behind the core: the engine its settings owner drives.

#include "core/ReverbCore.h"
#include "engine/ReverbEngine.h"

namespace tessivane {

struct CoreProbe {
    static const ReverbEngine& engine(const ReverbCore& core) { return *core.settings.engine; }
};

} // namespace tessivane
