#pragma once

// One editor's scale factor, in whole quarters from 1x to 3x, and the mapping between panel
// pixels (what layout, views and controls speak) and physical pixels (the window's). Panel
// coordinate x starts at physical pixel ceil(x f), so that a physical point p lies in panel
// pixel floor(p / f): drawing and hit-testing agree on every pixel. The window of a panel n
// pixels wide is round(n f) wide. Integer arithmetic throughout, so every factor maps exactly.

#include "ui/UiPoint.h"
#include "ui/UiRect.h"

#include <cmath>

namespace tessivane {

class UiScale {
public:
    static constexpr int kOneQuarters = 4;
    static constexpr int kMinQuarters = 4;   // 1x
    static constexpr int kMaxQuarters = 12;  // 3x

    constexpr UiScale() noexcept = default;

    // The nearest quarter to `factor`, kept within 1x to 3x; 1x for a factor that means
    // nothing (not finite, zero or below).
    static UiScale fromFactor(double factor) noexcept
    {
        if (!isMeaningful(factor))
            return {};
        const double q = std::round(factor * kOneQuarters);
        UiScale s;
        s.q = q < kMinQuarters ? kMinQuarters : q > kMaxQuarters ? kMaxQuarters : static_cast<int>(q);
        return s;
    }
    // Whether `factor` can name a scale at all (finite and above zero).
    static bool isMeaningful(double factor) noexcept { return std::isfinite(factor) && factor > 0.0; }

    constexpr int quarters() const noexcept { return q; }
    constexpr double factor() const noexcept { return q / static_cast<double>(kOneQuarters); }
    constexpr bool isOne() const noexcept { return q == kOneQuarters; }
    constexpr bool operator==(const UiScale&) const noexcept = default;

    // The physical pixel where panel coordinate x starts: ceil(x f).
    constexpr int toPhysical(int x) const noexcept
    {
        return static_cast<int>(floorDiv(static_cast<long long>(x) * q + (kOneQuarters - 1), kOneQuarters));
    }
    // The panel pixel holding physical pixel p: floor(p / f).
    constexpr int toPanel(int p) const noexcept
    {
        return static_cast<int>(floorDiv(static_cast<long long>(p) * kOneQuarters, q));
    }
    constexpr UiPoint toPhysical(UiPoint p) const noexcept { return {toPhysical(p.h), toPhysical(p.v)}; }
    constexpr UiPoint toPanel(UiPoint p) const noexcept { return {toPanel(p.h), toPanel(p.v)}; }
    constexpr UiRect toPhysical(const UiRect& r) const noexcept
    {
        return {toPhysical(r.left), toPhysical(r.top), toPhysical(r.right), toPhysical(r.bottom)};
    }
    // The window's extent for a panel extent of n pixels: round(n f), halves up.
    constexpr int windowExtent(int n) const noexcept
    {
        return static_cast<int>(floorDiv(static_cast<long long>(n) * q + kOneQuarters / 2, kOneQuarters));
    }
    // A pen or stroke of `width` panel pixels: round(width f), at least 1.
    constexpr int penWidth(int width) const noexcept
    {
        const int w = windowExtent(width);
        return w < 1 ? 1 : w;
    }

private:
    static constexpr long long floorDiv(long long a, long long b) noexcept
    {
        const long long d = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? d - 1 : d;
    }

    int q = kOneQuarters;
};

} // namespace tessivane
