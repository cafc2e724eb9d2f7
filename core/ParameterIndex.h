#pragma once

// The sixteen parameters by index, as every format numbers them. Plain constants with no
// includes, so that any folder may name a parameter without depending on the rest of the core.

namespace tessivane {

enum ParameterIndex : int {
    kOutput = 0,
    kMix = 1,
    kQuality = 2,
    kDensity = 3,
    kPredelay = 4,
    kDecayTime = 5,
    kDecayLow = 6,
    kDecayHigh = 7,
    kLowXOver = 8,
    kHighXOver = 9,
    kLowBand = 10,
    kHighBand = 11,
    kLowFreq = 12,
    kLowGain = 13,
    kHighFreq = 14,
    kHighGain = 15,
};

inline constexpr int kNumParameters = 16;

constexpr bool isParameterIndex(int index) noexcept { return index >= 0 && index < kNumParameters; }

} // namespace tessivane
