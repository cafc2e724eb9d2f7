#pragma once

#include "engine/EngineView.h"
#include "engine/SimdLevel.h"

#include <cstdint>

namespace tessivane {

/// The block kernels of one instruction set. Each runs the engine over a block in runs of up to
/// `chunkFrames` engine samples, stage by stage, every stage vectorised over time where nothing
/// feeds back within the run; the arithmetic of each sample, its order and its precision are
/// those of the per-sample signal flow, so every level gives the same floats. [audio thread]
struct FastKernels {
    /// Runs `frames` host frames; returns how many engine samples ran (fewer at half rate).
    using Kernel = int32_t (*)(EngineView& view, const float* inL, const float* inR, float* outL, float* outR,
                               int32_t frames) noexcept;
    /// Indexed [bands][replacing]; bands 0 one band, 1 low split, 2 high split, 3 three bands.
    Kernel kernels[4][2];
    /// The denormal guard over n values, as the kernels apply it (for tests).
    void (*guard)(const double* in, float* out, int32_t n) noexcept;
};

/// Longest run of engine samples a kernel processes at once (its scratch lives on the stack).
inline constexpr int32_t chunkFrames = 256;

/// The kernels of `level`; null when this build has none for it. [any thread]
const FastKernels* fastKernels(SimdLevel level) noexcept;

}  // namespace tessivane
