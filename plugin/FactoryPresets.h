#pragma once

// The sixteen factory presets that fill the program bank, values in parameter index order.

#include "plugin/ParameterTable.h"

#include <array>

namespace tessivane {

struct FactoryPreset {
    const char* name;
    std::array<float, kNumParameters> values; // in parameter index order, not slot order
};

inline constexpr int kNumFactoryPresets = 16;

extern const std::array<FactoryPreset, kNumFactoryPresets> kFactoryPresets;

} // namespace tessivane
