#pragma once

// The sixteen factory programs that fill the bank, values normalised in parameter index order.

#include "core/ParameterIndex.h"

#include <array>

namespace tessivane {

struct FactoryProgram {
    const char* name;
    std::array<float, kNumParameters> values;  // parameter index order
};

inline constexpr int kNumPrograms = 16;

extern const std::array<FactoryProgram, kNumPrograms> kFactoryPrograms;

} // namespace tessivane
