#pragma once

#include "engine/Denormal.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"

#include <cstdint>

namespace tessivane {

/// Shelf types of designShelf.
inline constexpr int32_t lowShelfType = 3;
inline constexpr int32_t highShelfType = 4;

/// Second-order direct-form-I shelving filter. The design calls cos and sin; nothing here
/// allocates. [one thread at a time]
class ShelfFilter {
public:
    struct Coefficients {
        float b0, b1, b2, a1, a2;
    };

    /// Recomputes the coefficients for a low (3) or high (4) shelf of `gainDb` with shelf slope
    /// `slope` at `frequency` Hz; other types, and designs that give no finite coefficients, leave
    /// them unchanged. The state is not touched.
    void designShelf(int32_t type, float gainDb, float slope, float frequency, float rate);

    /// One sample in, one out; the output is guarded. [audio-thread]
    float process(float x) noexcept
    {
        const double y = static_cast<double>(k.b0) * x + static_cast<double>(k.b1) * x1
                       + static_cast<double>(k.b2) * x2 - static_cast<double>(k.a1) * y1
                       - static_cast<double>(k.a2) * y2;
        const float out = guardDenormal(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }

    /// b0, b1, b2, a1, a2, already divided by a0; the identity until the first design.
    const Coefficients& coefficients() const noexcept { return k; }

    /// Zeroes the state.
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    /// The block kernels' view, and the state they leave. [audio-thread]
    ShelfView kernelView() const noexcept { return {k.b0, k.b1, k.b2, k.a1, k.a2, x1, x2, y1, y2}; }
    void adopt(const ShelfView& v) noexcept
    {
        x1 = v.x1;
        x2 = v.x2;
        y1 = v.y1;
        y2 = v.y2;
    }

private:
    friend struct EngineProbe;

    Coefficients k {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
};

}  // namespace tessivane
