#pragma once

#include "engine/Denormal.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tessivane {

/// Shelf types of designShelf.
inline constexpr int32_t lowShelfType = 3;
inline constexpr int32_t highShelfType = 4;

/// Second-order direct-form-I shelving filter. designShelf runs on the parameter thread and may
/// overlap process; reset must not. process never allocates.
class ShelfFilter {
public:
    /// Recomputes the coefficients for a low (3) or high (4) shelf of `gainDb` with shelf slope
    /// `slope` at `frequency` Hz; other types, and designs that give no finite coefficients, leave
    /// them unchanged. The state is not touched. [parameter thread]
    void designShelf(int32_t type, float gainDb, float slope, float frequency, float rate);

    /// Adopts the coefficients of the latest design; nothing when there was none since the
    /// last call. [audio thread, at a block boundary]
    void syncCoefficients() noexcept
    {
        const uint32_t version = published.load(std::memory_order_acquire);
        if (version == adoptedVersion)
            return;
        adoptedVersion = version;
        active = {coefficient(b0), coefficient(b1), coefficient(b2), coefficient(a1), coefficient(a2)};
    }

    /// One sample in, one out; the output is guarded. [audio thread]
    float process(float x) noexcept
    {
        const double y = static_cast<double>(active[0]) * x
                       + static_cast<double>(active[1]) * x1
                       + static_cast<double>(active[2]) * x2
                       - static_cast<double>(active[3]) * y1
                       - static_cast<double>(active[4]) * y2;
        const float out = guardDenormal(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }

    /// b0, b1, b2, a1, a2 as last adopted. [audio thread]
    const std::array<float, 5>& adopted() const noexcept { return active; }

    /// Zeroes the state. [not while processing]
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;

    // Written by designShelf while process may run, adopted by syncCoefficients. Relaxed
    // suffices: each coefficient is self-contained and arrives whole; a block that meets a
    // design midway runs once on a mix of two stable sets, and the next block has the new set.
    std::atomic<float> b0 {1.0f};
    std::atomic<float> b1 {0.0f};
    std::atomic<float> b2 {0.0f};
    std::atomic<float> a1 {0.0f};
    std::atomic<float> a2 {0.0f};
    // Counts the designs; released after their coefficients, acquired by syncCoefficients.
    std::atomic<uint32_t> published {0};

private:
    // Audio thread: b0, b1, b2, a1, a2 as last adopted; identity until the first adoption.
    std::array<float, 5> active {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t adoptedVersion = 0;

    static float coefficient(const std::atomic<float>& c) noexcept
    {
        return c.load(std::memory_order_relaxed);
    }
};

}  // namespace tessivane
