#pragma once

#include "engine/BandLayout.h"
#include "engine/EngineLimits.h"
#include "engine/EngineView.h"
#include "engine/SimdLevel.h"

#include <cstdint>

namespace tessivane {

/// The block kernels of one instruction set. Each runs the engine over a block in runs of up to
/// `chunkFrames` engine samples, stage by stage, every stage vectorised over time where nothing
/// feeds back within the run; the arithmetic of each sample, its order and its precision are
/// those of the per-sample signal flow, so every level gives the same floats. [audio-thread]
struct FastKernels {
    /// Runs `frames` host frames; returns how many engine samples ran (fewer at half rate).
    using Kernel = int32_t (*)(EngineView& view, const float* inL, const float* inR, float* outL, float* outR,
                               int32_t frames) noexcept;
    /// Indexed [band layout][accumulate]: 0 writes the outputs, 1 adds to them.
    Kernel kernels[bandLayoutCount][2];
    /// The denormal guard over n values, as the kernels apply it (for tests).
    void (*guard)(const double* in, float* out, int32_t n) noexcept;
    /// The two shelves alone over n <= chunkFrames samples in place, in time order, as a run
    /// takes them before the rest of its work hides their wait (for the benchmarks).
    void (*shelves)(ShelfView& low, ShelfView& high, float* samples, int32_t n) noexcept;
    /// The real FFT of n points in place (engine/RealFft.h's forward, or with `inverse` its
    /// inverse), as the low-pass's block convolution runs it, for the tables given (for tests).
    void (*realFft)(const FftTablesView& tables, float* data, int32_t n, bool inverse) noexcept;
};

/// The block kernels of `level`; null for the reference and for a level this build or processor
/// does not have. [thread-safe]
const FastKernels* fastKernels(SimdLevel level) noexcept;

}  // namespace tessivane
