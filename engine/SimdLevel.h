#pragma once

#include <array>
#include <cstdint>

namespace tessivane {

/// The engine's kernel paths. Every path gives the same output, bit for bit. `reference` runs
/// the signal flow one sample at a time through the blocks' own process functions: the readable
/// form that the block kernels are held to, and a fallback. The others run the block kernels
/// built for an instruction set; a wider one only needs fewer instructions. `generic` is what
/// the build's base target has (SSE2 on x86-64, NEON on aarch64) and runs everywhere.
enum class SimdLevel : int32_t {
    reference,
    generic,
    avx2,    // x86-64 with AVX2
    avx512,  // x86-64 with AVX-512 F, DQ, VL and BW
};

/// Every path, narrowest first.
inline constexpr std::array<SimdLevel, 4> allSimdLevels {SimdLevel::reference, SimdLevel::generic, SimdLevel::avx2,
                                                         SimdLevel::avx512};

/// Whether this build has `level` and this processor can run it. [thread-safe]
bool simdLevelSupported(SimdLevel level) noexcept;

/// The widest supported level, found once at the first call. [thread-safe]
SimdLevel bestSimdLevel() noexcept;

/// The level `name` names ("reference", "generic", "avx2" or "avx512") if this processor runs
/// it; else, and for no name, the widest supported one. [thread-safe]
SimdLevel simdLevelNamed(const char* name) noexcept;

/// The level new engines start with: the one the environment variable TESSIVANE_SIMD names
/// (simdLevelNamed), read once, at the first call: the first engine's construction.
/// [thread-safe]
SimdLevel startingSimdLevel() noexcept;

/// "reference", "generic", "avx2" or "avx512".
const char* simdLevelName(SimdLevel level) noexcept;

}  // namespace tessivane
