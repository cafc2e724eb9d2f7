#pragma once

#include "engine/EngineLimits.h"

#include <cstdint>

namespace tessivane {

/// Filter types of the windowed-sinc designs.
inline constexpr int32_t firLowPass = 0;
inline constexpr int32_t firHighPass = 1;

/// Largest FIR order L for a filter type at a rate: even, at most 256, and 0 for rates that
/// are not positive or not numbers. [thread-safe]
int32_t firLengthForRate(int32_t filterType, float rate);

/// Fills output[0..n-1] with a Blackman-windowed sinc of order M (even, at most n - 1), its
/// taps centred in the array or starting at 0, unity gain at 0 Hz, and high-pass if asked.
/// Returns the tap count M + 1 (0 when n < 1). Frequency is in Hz, width in octaves.
/// Allocates nothing. [thread-safe]
int32_t designWindowedSinc(float* output, int32_t n, float frequency, float width, float rate,
                           bool centred, bool highPass);

} // namespace tessivane
