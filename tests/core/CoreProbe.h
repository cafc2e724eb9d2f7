#pragma once

// What tests may see behind the core: the engine its settings owner drives, and the guard that
// keeps set-up off a running block.

#include "core/ReverbCore.h"
#include "engine/ReverbEngine.h"

namespace tessivane {

struct CoreProbe {
    static const ReverbEngine& engine(const ReverbCore& core) { return *core.settings.engine; }
    static SetUpGuard& guard(ReverbCore& core) { return core.settings.guard; }
};

} // namespace tessivane
