#pragma once

// How the editor reads a parameter as a user sees it. The effect owns the parameter table and
// hands the editor these two readings, so that the editor needs nothing above the toolkit.

#include "vst2/VstInterface.h"

#include <cstddef>

struct ParameterText {
    // The text with its unit ("-3.8 dB", "30 %"), at most `size` bytes with the zero.
    void (*withUnit)(VstInt32 index, float value, char* text, std::size_t size) noexcept;
    // The engineering value (ms, Hz, dB, factor) of a normalised value.
    float (*toUnits)(VstInt32 index, float value) noexcept;
};
