// The toolkit where memory runs out or a control is set up without a range: drawing calls and
// the platform's first use promise not to throw (a throw would end the host), and a knob whose
// range is empty still places its handle.

#include "tests/engine/AllocationCounter.h"
#include "ui/UiCanvas.h"
#include "ui/UiControlGeometry.h"
#include "ui/platform/UiPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tessivane;

namespace {

using tessivane::testing::allocationFailurePending;
using tessivane::testing::failAllocation;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::uint32_t kBackground = 0x102030;

struct Image {
    Image() : pixels(kWidth * kHeight, kBackground), image{pixels.data(), kWidth, kHeight, kWidth} {}
    bool untouched() const
    {
        for (std::uint32_t p : pixels)
            if (p != kBackground)
                return false;
        return true;
    }
    std::vector<std::uint32_t> pixels;
    UiPixelImage image;
};

// Shapes that collect a coverage mask first (wide lines, ellipse outlines): with the mask's
// allocation failing they draw nothing and return; with it they draw.
TEST(UiFaults, ShapesWithoutMemoryForTheirMaskDrawNothing)
{
    const UiPoint triangle[] = {{2, 2}, {60, 5}, {30, 40}};
    struct Case {
        const char* name;
        void (*draw)(UiCanvas&, const UiPoint*);
    };
    const Case cases[] = {
        {"wide line", [](UiCanvas& c, const UiPoint* p) {
             c.setLineWidth(5);
             c.drawPolyline(p, 2);
         }},
        {"ellipse", [](UiCanvas& c, const UiPoint*) { c.strokeEllipse({4, 4, 50, 40}); }},
        {"arc", [](UiCanvas& c, const UiPoint* p) { c.strokeArc({4, 4, 50, 40}, p[0], p[2]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fail : {true, false}) {
            Image target;
            UiCanvas canvas(target.image);
            canvas.setFillColor(colorRed);
            canvas.setStrokeColor(colorWhite);
            if (fail)
                failAllocation(0);
            c.draw(canvas, triangle);
            const bool failed = fail && !allocationFailurePending();
            failAllocation(-1);
            if (fail) {
                ASSERT_TRUE(failed) << "the shape must have asked for its mask";
                EXPECT_TRUE(target.untouched());
            } else {
                EXPECT_FALSE(target.untouched());
            }
        }
    }
}

TEST(UiFaults, TextWithoutMemoryIsNeitherMeasuredNorDrawn)
{
    Image target;
    UiCanvas canvas(target.image);
    canvas.setTextColor(colorWhite);
    // Long enough, and not UTF-8, so that the text needs memory of its own on its way to Cairo.
    const char* text = "A text of some length \xe9\xe8 that is not UTF-8";
    failAllocation(0);
    const int width = canvas.textWidth(text);
    const bool failed = !allocationFailurePending();
    failAllocation(-1);
    ASSERT_TRUE(failed) << "measuring must have asked for memory";
    EXPECT_EQ(width, 0);
    failAllocation(0);
    canvas.drawText(text, {0, 0, kWidth, kHeight});
    failAllocation(-1);
    EXPECT_TRUE(target.untouched());
    EXPECT_GT(canvas.textWidth(text), 0);
}

TEST(UiFaults, ThePlatformsFirstUseNeedsNoMemory)
{
    failAllocation(0);
    UiPlatform& platform = UiPlatform::get();
    const bool asked = !allocationFailurePending();
    failAllocation(-1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(&platform, &UiPlatform::get());
}

// A knob over an empty value range (min equal to max), or an empty arc: the handle stays at the
// start of the arc instead of converting a NaN to a pixel position.
TEST(UiFaults, AKnobWithAnEmptyRangePlacesItsHandleAtTheStart)
{
    struct Case {
        const char* name;
        float rangeAngle, min, max, value;
    };
    const float start = 0.75f * 3.14159265f;
    for (const Case& c : {Case{"empty value range", 1.5f * 3.14159265f, 0.5f, 0.5f, 0.5f},
                          Case{"empty value range, other value", 1.5f * 3.14159265f, 0.0f, 0.0f, 1.0f},
                          Case{"empty arc", 0.0f, 0.0f, 1.0f, 0.3f}}) {
        SCOPED_TRACE(c.name);
        const ui_geometry::KnobArc arc = ui_geometry::makeKnobArc(start, c.rangeAngle, c.min, c.max);
        const ui_geometry::KnobHandle p = ui_geometry::knobHandlePosition(arc, 20.0f, 4, c.value);
        EXPECT_EQ(p.h, static_cast<int>(20.0f + std::cos(start) * 16.0f + 0.5f));
        EXPECT_EQ(p.v, static_cast<int>(20.0f - std::sin(start) * 16.0f + 0.5f));
    }
}

} // namespace
