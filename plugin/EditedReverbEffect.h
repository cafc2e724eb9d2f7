#pragma once

// The effect as the entry creates it: ReverbEffect plus the editor it owns. Until the editor
// is part of the library, the effect has none and announces none (no effFlagsHasEditor).

#include "plugin/ReverbEffect.h"

namespace tessivane {

class EditedReverbEffect : public ReverbEffect {
public:
    explicit EditedReverbEffect(audioMasterCallback host);
};

} // namespace tessivane
