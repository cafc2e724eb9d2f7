#pragma once

// One program of the bank: the sixteen normalised values in slot order and a name.

#include "plugin/ParameterTable.h"

#include <array>

namespace tessivane {

struct ReverbProgram {
    std::array<float, kNumParameters> values{}; // slot order (ParameterInfo::slot)
    char name[kProgramNameBytes]{};             // at most 23 characters and the zero

    // A new record holds factory preset 0.
    ReverbProgram() noexcept;

    // Overwrites all values and the name with factory preset `preset` (0..15; others ignored).
    void loadFactoryPreset(int preset) noexcept;
};

} // namespace tessivane
