// The controls' geometry on its own: knob angles, handle points, film-strip rows, switch and
// indicator images.

#include "ui/UiControlGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessivane;

using namespace ui_geometry;

namespace {

constexpr float kDefaultStart = 3.9269907f;   // lower left
constexpr float kDefaultRange = -4.712389f;   // clockwise over the top to the lower right

// A 40 x 40 knob: radius 20, centre (20, 20).
constexpr float kRadius = 20.0f;

KnobArc defaultArc() { return makeKnobArc(kDefaultStart, kDefaultRange, 0.0f, 1.0f); }

// The point at `degrees` around the centre, `distance` pixels out (window convention: v down).
void pointAt(float degrees, float distance, int& h, int& v)
{
    const float a = degrees * 3.14159265f / 180.0f;
    h = static_cast<int>(std::lround(kRadius + std::cos(a) * distance));
    v = static_cast<int>(std::lround(kRadius - std::sin(a) * distance));
}

} // namespace

TEST(KnobArc, DerivedAngles)
{
    const KnobArc arc = defaultArc();
    EXPECT_NEAR(arc.angleScale, -1.0f / 4.712389f, 1e-6f);
    EXPECT_NEAR(arc.angleBase, 0.0f - arc.angleScale * kDefaultStart, 1e-6f);
    EXPECT_NEAR(arc.halfDeadAngle, 3.14159265f / 4.0f, 1e-5f);
}

TEST(KnobValueAtPoint, DefaultArcAroundTheDial)
{
    const KnobArc arc = defaultArc();
    struct Case {
        const char* name;
        int h, v;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {"top centre", 20, 0, 0.5f, 1e-6f},
        {"left", 0, 20, 1.0f / 6.0f, 1e-5f},    // 45 degrees clockwise of the start: 1/6 of 270
        {"right", 40, 20, 5.0f / 6.0f, 1e-5f},
        {"bottom gap, left half", 15, 39, 0.0f, 0.0f},
        {"bottom gap, right half", 25, 39, 1.0f, 0.0f},
        {"just above the start", 1, 38, 0.0f, 0.01f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(knobValueAtPoint(arc, kRadius, 0.0f, 1.0f, c.h, c.v), c.expected, c.tolerance)
            << c.name;
}

TEST(KnobValueAtPoint, MonotonicClockwiseOverTheArc)
{
    const KnobArc arc = defaultArc();
    float previous = -1.0f;
    // From 220 degrees (just inside the start) down through the top to -40 (just inside the end).
    for (int degrees = 220; degrees >= -40; degrees -= 5) {
        int h = 0;
        int v = 0;
        pointAt(static_cast<float>(degrees), 200.0f, h, v);  // far out: rounding does not matter
        const float value = knobValueAtPoint(arc, kRadius, 0.0f, 1.0f, h, v);
        EXPECT_GT(value, previous) << "at " << degrees << " degrees";
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        previous = value;
    }
}

TEST(KnobValueAtPoint, CounterClockwiseArcAndOtherRange)
{
    // Start at the lower right, run counter-clockwise to the lower left, range 10 to 20.
    const KnobArc arc = makeKnobArc(-0.7853982f, 4.712389f, 10.0f, 20.0f);
    EXPECT_NEAR(knobValueAtPoint(arc, kRadius, 10.0f, 20.0f, 20, 0), 15.0f, 1e-4f);
    EXPECT_NEAR(knobValueAtPoint(arc, kRadius, 10.0f, 20.0f, 40, 20), 10.0f + 10.0f / 6.0f, 1e-4f);
    // The gap's half next to the end (lower left) gives max, the half next to the start min.
    EXPECT_EQ(knobValueAtPoint(arc, kRadius, 10.0f, 20.0f, 15, 39), 20.0f);
    EXPECT_EQ(knobValueAtPoint(arc, kRadius, 10.0f, 20.0f, 25, 39), 10.0f);
}

TEST(KnobHandlePosition, FollowsTheValueAtInset)
{
    const KnobArc arc = defaultArc();
    struct Case {
        float value;
        int h, v;
    };
    // Radius 20, inset 3: the handle runs on a circle of 17 around (20, 20).
    const Case cases[] = {
        {0.5f, 20, 3},                            // top
        {0.0f, 8, 32},                            // 225 degrees: 20 - 12.02, 20 + 12.02
        {1.0f, 32, 32},                           // -45 degrees
        {1.0f / 6.0f, 3, 20},                     // left
    };
    for (const Case& c : cases) {
        const KnobHandle p = knobHandlePosition(arc, kRadius, 3, c.value);
        EXPECT_EQ(p.h, c.h) << "value " << c.value;
        EXPECT_EQ(p.v, c.v) << "value " << c.value;
    }
}

TEST(FilmStripSourceRow, FramesOfTheStrip)
{
    struct Case {
        float value;
        int row;
    };
    // 51 frames of 39 pixels, as the editor's knobs have.
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 975},      // frame 25
        {1.0f, 1950},     // frame 50, the last
        {0.01f, 0},       // 19.5 pixels in: still frame 0
        {0.0205f, 39},    // 39.97 pixels in: frame 1
        {0.999f, 1911},   // just below 1: frame 49
        {1.5f, 1950},     // past the end: stays on the last frame
        {1e9f, 1950},
        {-0.5f, 0},       // below 0: the first frame
        {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filmStripSourceRow(c.value, 51, 39), c.row) << "value " << c.value;
}

TEST(FilmStripSourceRow, DegenerateStrips)
{
    EXPECT_EQ(filmStripSourceRow(0.7f, 1, 39), 0);
    EXPECT_EQ(filmStripSourceRow(0.7f, 0, 39), 0);
    EXPECT_EQ(filmStripSourceRow(0.7f, 51, 0), 0);
}

TEST(PositionSwitchImage, TwoAndThreePositions)
{
    struct Case {
        int positions;
        float value;
        int image;
    };
    const Case cases[] = {
        {2, 0.0f, 0}, {2, 0.5f, 0}, {2, 0.999f, 0}, {2, 1.0f, 1}, {2, 2.0f, 1}, {2, -1.0f, 0},
        {3, 0.0f, 0}, {3, 0.49f, 0}, {3, 0.5f, 1}, {3, 0.99f, 1}, {3, 1.0f, 2},
        {1, 0.0f, 0}, {1, 1.0f, 0}, {0, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionSwitchImage(c.value, c.positions), c.image)
            << c.positions << " positions, value " << c.value;
}

TEST(PositionSwitchValueAtRow, PressRows)
{
    struct Case {
        int imageHeight, positions, row;
        float value;
    };
    const Case cases[] = {
        {55, 2, 0, 0.0f}, {55, 2, 26, 0.0f}, {55, 2, 27, 1.0f}, {55, 2, 54, 1.0f},
        {61, 2, 29, 0.0f}, {61, 2, 30, 1.0f},
        {55, 2, -10, 0.0f},    // above the switch
        {55, 2, 200, 1.0f},    // below it
        {60, 3, 19, 0.0f}, {60, 3, 20, 0.5f}, {60, 3, 39, 0.5f}, {60, 3, 40, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionSwitchValueAtRow(c.row, c.imageHeight, c.positions), c.value)
            << c.positions << " positions of " << c.imageHeight << ", row " << c.row;
}

TEST(ImageIndicatorImage, NearestImage)
{
    struct Case {
        int count;
        float value;
        int image;
    };
    const Case cases[] = {
        {2, 0.0f, 0}, {2, 0.49f, 0}, {2, 0.5f, 1}, {2, 1.0f, 1},
        {5, 0.3f, 1}, {5, 0.4f, 2}, {5, 1.0f, 4}, {5, -0.3f, 0},
        {1, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageIndicatorImage(c.value, c.count), c.image)
            << c.count << " images, value " << c.value;
}
