#pragma once

#include <cstdint>

namespace tessivane {

/// The instruction sets the block kernels are built for. Every level gives the same output, bit
/// for bit; a wider one only does it in fewer instructions. `generic` is what the build's base
/// target has (SSE2 on x86-64, NEON on aarch64) and runs everywhere.
enum class SimdLevel : int32_t {
    generic,
    avx2,    // x86-64 with AVX2
    avx512,  // x86-64 with AVX-512 F, DQ, VL and BW
};

/// Whether this build has kernels for `level` and this processor can run them. [any thread]
bool simdLevelSupported(SimdLevel level) noexcept;

/// The widest supported level, found once at the first call. [any thread]
SimdLevel bestSimdLevel() noexcept;

/// "generic", "avx2" or "avx512".
const char* simdLevelName(SimdLevel level) noexcept;

}  // namespace tessivane
