#pragma once

#include "ui/UiPoint.h"

namespace tessivane {

// A rectangle in pixels. Width is right - left, height bottom - top. Drawing treats right and
// bottom as exclusive where the canvas says so; hit tests of the view tree count both edges as
// inside (`containsInclusive`).
struct UiRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr UiRect() noexcept = default;
    constexpr UiRect(int l, int t, int r, int b) noexcept : left(l), top(t), right(r), bottom(b) {}

    constexpr int width() const noexcept { return right - left; }
    constexpr int height() const noexcept { return bottom - top; }
    constexpr bool isEmpty() const noexcept { return right <= left || bottom <= top; }

    // Both edges inside: the rule of the view tree's hit tests.
    constexpr bool containsInclusive(UiPoint p) const noexcept
    {
        return p.h >= left && p.h <= right && p.v >= top && p.v <= bottom;
    }
    // Right and bottom outside: the rule of pixel areas.
    constexpr bool containsPixel(int x, int y) const noexcept
    {
        return x >= left && x < right && y >= top && y < bottom;
    }

    constexpr UiRect offsetBy(int dh, int dv) const noexcept
    {
        return {left + dh, top + dv, right + dh, bottom + dv};
    }
    // The common part of two pixel areas; empty (all zero) when they do not meet.
    constexpr UiRect intersect(const UiRect& o) const noexcept
    {
        const UiRect r{left > o.left ? left : o.left, top > o.top ? top : o.top,
                       right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
        return r.isEmpty() ? UiRect{} : r;
    }
    // The smallest pixel area holding both; an empty side does not count.
    constexpr UiRect unite(const UiRect& o) const noexcept
    {
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        return {left < o.left ? left : o.left, top < o.top ? top : o.top,
                right > o.right ? right : o.right, bottom > o.bottom ? bottom : o.bottom};
    }

    friend constexpr bool operator==(const UiRect&, const UiRect&) noexcept = default;
};

} // namespace tessivane
