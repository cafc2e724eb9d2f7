#include "ui/UiControlGeometry.h"

#include <cmath>

namespace tessivane {

namespace ui_geometry {

KnobArc makeKnobArc(float startAngle, float rangeAngle, float min, float max)
{
    KnobArc arc;
    arc.startAngle = startAngle;
    arc.rangeAngle = rangeAngle;
    arc.angleScale = (max - min) / rangeAngle;
    arc.angleBase = min - arc.angleScale * startAngle;
    arc.halfDeadAngle = (kTwoPi - std::fabs(rangeAngle)) * 0.5f;
    return arc;
}

float knobValueAtPoint(const KnobArc& arc, float radius, float min, float max, int h, int v)
{
    const float range = arc.rangeAngle;
    const float halfDead = arc.halfDeadAngle;

    // Angle of the point around the centre, 0 to 2 pi, then relative to the start.
    float a = std::atan2(radius - static_cast<float>(v), static_cast<float>(h) - radius);
    if (a < 0.0f)
        a += kTwoPi;
    a -= arc.startAngle;

    // A clockwise range is handled by measuring from its far end.
    const float end = range < 0.0f ? max : min;
    const float other = range < 0.0f ? min : max;
    if (range < 0.0f)
        a -= range;
    const float span = std::fabs(range);

    float w = a;
    if (w < 0.0f)
        w += kTwoPi;
    else if (w > kTwoPi)
        w -= kTwoPi;

    // Dead sector: the half beyond the far end snaps to that end, the other half to the start.
    if (w > halfDead + span)
        return end;
    if (w > span)
        return other;
    if (a > halfDead + span)
        return (a - kTwoPi) * arc.angleScale + end;
    if (a < -halfDead)
        a += kTwoPi;
    return a * arc.angleScale + end;
}

KnobHandle knobHandlePosition(const KnobArc& arc, float radius, int inset, float value)
{
    float angle = (value - arc.angleBase) / arc.angleScale;
    // An empty value range or an empty arc gives no angle (0 / 0, or a NaN scale): the handle
    // stays at the start, and no NaN reaches the pixel conversion.
    if (!std::isfinite(angle))
        angle = arc.startAngle;
    const float reach = radius - static_cast<float>(inset);
    KnobHandle p;
    p.h = static_cast<int>(radius + std::cos(angle) * reach + 0.5f);
    p.v = static_cast<int>(radius - std::sin(angle) * reach + 0.5f);
    return p;
}

int filmStripSourceRow(float value, int frameCount, int frameHeight)
{
    if (!(value > 0.0f) || frameCount < 2 || frameHeight <= 0)
        return 0;
    const int total = (frameCount - 1) * frameHeight;
    // Past the strip's end (values of 1 and above) the last frame stays shown.
    const float target = std::trunc(static_cast<float>(total) * value);
    if (!(target < static_cast<float>(total)))
        return total;
    const int row = static_cast<int>(target);
    return row - row % frameHeight;
}

int positionSwitchImage(float value, int positions)
{
    if (positions < 2)
        return 0;
    const float step = 1.0f / static_cast<float>(positions - 1);
    for (int i = 1; i < positions; ++i)
        if (static_cast<float>(i) * step > value)
            return i - 1;
    return positions - 1;
}

float positionSwitchValueAtRow(int row, int imageHeight, int positions)
{
    if (positions < 2)
        return 1.0f;
    const double band = static_cast<double>(imageHeight) / positions;
    for (int i = 1; i < positions; ++i)
        if (row < static_cast<int>(i * band))
            return static_cast<float>(i - 1) / static_cast<float>(positions - 1);
    return 1.0f;
}

int imageIndicatorImage(float value, int imageCount)
{
    if (!(value > 0.0f) || imageCount < 2)
        return 0;
    return static_cast<int>(static_cast<float>(imageCount - 1) * value + 0.5f);
}

} // namespace ui_geometry

} // namespace tessivane
