#pragma once

namespace tessivane {

// The geometry of the controls as small pure functions: the knob's angle-to-value map and handle
// point, the film strip's source row, the switch's image and press rows, the indicator's image.
// These are where off-by-one slips hide, so they live apart from the drawing and are tested alone.
// [main-thread] (pure, no state)

namespace ui_geometry {

inline constexpr float kTwoPi = 6.2831855f;

// The knob's arc, as the knob computes it from its start and range angles. Angles are in radians,
// counter-clockwise from the direction of increasing horizontal coordinate, vertical axis up.
struct KnobArc {
    float startAngle = 0.0f;
    float rangeAngle = 0.0f;
    float halfDeadAngle = 0.0f;
    float angleScale = 0.0f;  // value per radian
    float angleBase = 0.0f;   // value at angle 0
};

// Recomputes the derived angles; `min` and `max` are the knob's range at that moment.
KnobArc makeKnobArc(float startAngle, float rangeAngle, float min, float max);

// The value under a point given relative to the knob's top-left corner, for a knob of `radius`
// (half its width; the centre is at (radius, radius)). Each half of the dead sector snaps to the
// end it adjoins. `min` and `max` are the knob's current range.
float knobValueAtPoint(const KnobArc& arc, float radius, float min, float max, int h, int v);

struct KnobHandle {
    int h = 0;
    int v = 0;
};

// Where the handle of a knob of `radius` sits for `value`, relative to its top-left corner,
// `inset` pixels in from the rim.
KnobHandle knobHandlePosition(const KnobArc& arc, float radius, int inset, float value);

// The first row in the strip of the frame that shows `value`. Values at or below 0 (and NaN) show
// the first frame; values at or above 1 show the last, so the source never leaves the strip.
int filmStripSourceRow(float value, int frameCount, int frameHeight);

// The image a switch of `positions` shows for `value`: the last position needs the full value,
// every smaller value rounds down.
int positionSwitchImage(float value, int positions);

// The value a press `row` pixels below the switch's top selects, for images of `imageHeight`.
// Rows above the switch give 0, rows below it the last position.
float positionSwitchValueAtRow(int row, int imageHeight, int positions);

// The nearest of `imageCount` images for `value` (0 to 1; callers clamp values above 1 first).
int imageIndicatorImage(float value, int imageCount);

} // namespace ui_geometry

} // namespace tessivane
