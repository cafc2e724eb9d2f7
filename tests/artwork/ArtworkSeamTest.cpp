// The knob, lamp and switch images sit on the panel without a seam: around the part that
// changes, every image carries exactly the panel's pixels at its control's place. And each
// shows what its control means: the knob's pointer turns from seven o'clock over the top to
// five o'clock, the lamp's second image is the lit one, the switch's first has the lever up.

#include "tests/artwork/ArtworkBitmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tessivane;

namespace {

// Pixels of image `image` of `place` for which `outside` holds must equal the panel's; returns
// how many differ (reporting the first).
int seamFaults(const UiBitmap& panel, const UiBitmap& strip, const Place& place, int image,
               const std::function<bool(int, int)>& outside)
{
    int faults = 0;
    for (int y = 0; y < place.height; ++y)
        for (int x = 0; x < place.width; ++x) {
            if (!outside(x, y))
                continue;
            const std::uint32_t own = strip.pixelAt(x, image * place.height + y);
            const std::uint32_t behind = panel.pixelAt(place.left + x, place.top + y);
            if (own != behind && faults++ == 0)
                ADD_FAILURE() << place.name << " image " << image << " pixel (" << x << ", " << y << ") is " << std::hex
                              << own << ", the panel has " << behind;
        }
    return faults;
}

// How many pixels of the image differ from the panel at its place within the rows [from, to).
int changedPixels(const UiBitmap& panel, const UiBitmap& strip, const Place& place, int image, int from, int to)
{
    int changed = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < place.width; ++x)
            changed += strip.pixelAt(x, image * place.height + y) != panel.pixelAt(place.left + x, place.top + y);
    return changed;
}

TEST(ArtworkSeam, KnobFramesCarryThePanelOutsideTheKnob)
{
    LoadedBitmap panel(500);
    for (const Place& knob : kKnobPlaces) {
        LoadedBitmap strip(knob.id);
        ASSERT_EQ(strip->getHeight(), 51 * knob.height) << knob.name;
        // Outside a circle of radius 15 around the centre: the corners and the scale's ends.
        const auto outside = [](int x, int y) { return std::hypot(x + 0.5 - 19.5, y + 0.5 - 19.5) > 15.0; };
        for (int frame = 0; frame < 51; ++frame)
            EXPECT_EQ(seamFaults(*panel, *strip, knob, frame, outside), 0) << knob.name << " frame " << frame;
    }
}

// The direction of the brightest pixel on a ring around the knob's centre, in degrees
// counter-clockwise from three o'clock, in (-180, 180].
double pointerDirection(const UiBitmap& strip, int frame)
{
    double best = -1.0;
    double direction = 0.0;
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 39; ++x) {
            const double dx = x + 0.5 - 19.5;
            const double dy = 19.5 - (y + 0.5);
            const double r = std::hypot(dx, dy);
            if (r < 5.0 || r > 9.0)
                continue;
            const double l = luma(strip.pixelAt(x, frame * 39 + y));
            if (l > best) {
                best = l;
                direction = std::atan2(dy, dx) * 180.0 / M_PI;
            }
        }
    return direction;
}

double angleBetween(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

TEST(ArtworkSeam, KnobPointerTurnsClockwiseFromSevenToFiveOClock)
{
    for (const Place& knob : kKnobPlaces) {
        LoadedBitmap strip(knob.id);
        for (int frame = 0; frame < 51; ++frame) {
            const double expected = 225.0 - 270.0 * frame / 50.0;
            EXPECT_LT(angleBetween(pointerDirection(*strip, frame), expected), 12.0)
                << knob.name << " frame " << frame << " points at " << pointerDirection(*strip, frame)
                << " degrees, expected " << expected;
        }
    }
}

TEST(ArtworkSeam, LampsCarryThePanelAroundTheBezelAndLightUpRed)
{
    LoadedBitmap panel(500);
    for (const Place& lamp : kLampPlaces) {
        LoadedBitmap strip(lamp.id);
        const auto outside = [](int x, int y) { return std::hypot(x + 0.5 - 13.0, y + 0.5 - 13.0) > 14.0; };
        for (int image = 0; image < 2; ++image)
            EXPECT_EQ(seamFaults(*panel, *strip, lamp, image, outside), 0) << lamp.name << " image " << image;

        // The lens: dim red first, bright red second.
        double dark[3] = {}, lit[3] = {};
        for (int y = 10; y < 16; ++y)
            for (int x = 10; x < 16; ++x) {
                const std::uint32_t d = strip->pixelAt(x, y), l = strip->pixelAt(x, 26 + y);
                dark[0] += red(d), dark[1] += green(d), dark[2] += blue(d);
                lit[0] += red(l), lit[1] += green(l), lit[2] += blue(l);
            }
        EXPECT_GT(lit[0], 2.0 * lit[1]) << lamp.name << ": the lit lens is red";
        EXPECT_GT(lit[0], 2.0 * lit[2]) << lamp.name;
        EXPECT_GT(dark[0], dark[1]) << lamp.name << ": the dark lens is a dim red";
        EXPECT_GT(lit[0], 2.0 * dark[0]) << lamp.name << ": the second image is the lit one";
    }
}

TEST(ArtworkSeam, SwitchesCarryThePanelAtTheSidesAndShowOnAsLeverUp)
{
    LoadedBitmap panel(500);
    for (const Place& toggle : kSwitchPlaces) {
        LoadedBitmap strip(toggle.id);
        const auto sides = [&](int x, int) { return x < 3 || x >= toggle.width - 2; };
        for (int image = 0; image < 2; ++image)
            EXPECT_EQ(seamFaults(*panel, *strip, toggle, image, sides), 0) << toggle.name << " image " << image;

        // The lever leaves the half it does not point to untouched.
        const int middle = toggle.height / 2;
        EXPECT_GT(changedPixels(*panel, *strip, toggle, 0, 0, middle - 12), 40) << toggle.name << ": on = lever up";
        EXPECT_EQ(changedPixels(*panel, *strip, toggle, 0, middle + 13, toggle.height), 0) << toggle.name;
        EXPECT_EQ(changedPixels(*panel, *strip, toggle, 1, 0, middle - 11), 0) << toggle.name;
        EXPECT_GT(changedPixels(*panel, *strip, toggle, 1, middle + 13, toggle.height), 40) << toggle.name << ": off = lever down";
    }
}

}  // namespace
