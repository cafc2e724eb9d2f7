// The canvas's pixel rules on a small image: exact fills, lines without their end point,
// outlines, raster modes, clipping, and one-line text placed in its rectangle.

#include "ui/UiCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tessivane;

namespace {

// Draws with a UiCanvas straight into an array of 64 by 48 pixels and reads that same array back
// to see which pixels were touched. Every pixel starts as the background colour, so a pixel counts
// as drawn once it differs from it. Tests with several cases refill the array between them, and
// where pen, mode or clip must start afresh they also build a new canvas. The expected numbers
// come from the shape's own coordinates, so they spell out which edges a shape includes.
constexpr std::uint32_t kBackground = 0x203040;

class CanvasTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    // The image points into the vector's storage, so the vector must never be resized once the
    // fixture exists. Rows follow each other without padding, which at() relies on.
    CanvasTest() : pixels(kWidth * kHeight, kBackground), image{pixels.data(), kWidth, kHeight, kWidth} {}

    // There is no range check: x must be 0 to 63 and y 0 to 47. A too large x silently reads the
    // next row, as at(64, 0) is the same element as at(0, 1).
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }

    // Every pixel that differs from the background.
    std::vector<UiPoint> changed() const
    {
        // Points are collected row by row from the left, so two drawings give equal vectors
        // exactly when they touched the same pixels. Colours are not part of the result.
        std::vector<UiPoint> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(x, y) != kBackground)
                    out.push_back({x, y});
        return out;
    }

    // The bounding box (right, bottom exclusive) of pixels of which `pick` holds.
    template <class Pick>
    UiRect boundsOf(Pick pick) const
    {
        // Starts empty and grows by a 1 by 1 box for each match. With no match it stays empty,
        // which callers test with isEmpty().
        UiRect r;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pick(at(x, y)))
                    r = r.unite({x, y, x + 1, y + 1});
        return r;
    }

    // Must stay declared before the image: members are initialised in declaration order, and the
    // image takes its pointer from this vector.
    std::vector<std::uint32_t> pixels;
    UiPixelImage image;
};

TEST_F(CanvasTest, FillRectCoversLeftPlusOneToRightExclusive)
{
    UiCanvas canvas(image);
    canvas.setFillColor(colorRed);
    canvas.fillRect({10, 10, 20, 20});
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // For the rectangle 10 to 20 the fill covers columns and rows 11 to 19, so 9 * 9 = 81
            // pixels. The left and top lines are left free as well as the right and bottom ones.
            const bool inside = x >= 11 && x <= 19 && y >= 11 && y <= 19;
            ASSERT_EQ(at(x, y), inside ? colorRed.pixel() : kBackground) << x << "," << y;
        }
    EXPECT_EQ(changed().size(), 81u);
}

TEST_F(CanvasTest, FillRectSitsInsideTheOutlineOfTheSameRectangle)
{
    UiCanvas canvas(image);
    canvas.setStrokeColor(colorBlue);
    canvas.setFillColor(colorRed);
    // The outline goes first on purpose: a fill that reached columns or rows 10 or 20 would paint
    // over the blue and show up below.
    canvas.strokeRect({10, 10, 20, 20});
    canvas.fillRect({10, 10, 20, 20});
    for (int y = 10; y <= 20; ++y)
        for (int x = 10; x <= 20; ++x) {
            const bool edge = x == 10 || x == 20 || y == 10 || y == 20;
            ASSERT_EQ(at(x, y), edge ? colorBlue.pixel() : colorRed.pixel()) << x << "," << y;
        }
    // The outline is closed and covers 4 * 10 pixels, nothing else.
    EXPECT_EQ(changed().size(), 121u);
}

struct LineCase {
    const char* name;
    UiPoint from, to;
};

TEST_F(CanvasTest, LinesLeaveTheirEndPointOut)
{
    // Both directions of each axis are here because leaving out the end point depends on the
    // direction: the leftwards line paints column 30 and omits column 5.
    const LineCase cases[] = {
        {"horizontal", {5, 5}, {30, 5}},   {"leftwards", {30, 8}, {5, 8}},
        {"vertical", {40, 2}, {40, 30}},   {"upwards", {42, 30}, {42, 2}},
        {"diagonal", {2, 10}, {22, 30}},   {"shallow", {3, 40}, {50, 33}},
        {"steep", {55, 2}, {60, 40}},      {"one pixel", {7, 44}, {8, 44}},
    };
    for (const LineCase& c : cases) {
        // The cases share one pixel array, so the previous line has to go before pixels are
        // counted.
        std::fill(pixels.begin(), pixels.end(), kBackground);
        {
            UiCanvas canvas(image);
            canvas.setStrokeColor(colorYellow);
            canvas.moveTo(c.from);
            canvas.lineTo(c.to);
            // The pen still moves to the unpainted end point, so a following lineTo starts there
            // and paints it.
            EXPECT_EQ(canvas.getPenPosition(), c.to) << c.name;
        }
        // A line has one pixel per step along its longer axis. The shallow case moves 47 across
        // and 7 up, which makes 47 pixels, with the start counted and the end not.
        const int length = std::max(std::abs(c.to.h - c.from.h), std::abs(c.to.v - c.from.v));
        EXPECT_EQ(static_cast<int>(changed().size()), length) << c.name;
        EXPECT_EQ(at(c.from.h, c.from.v), colorYellow.pixel()) << c.name;
        EXPECT_EQ(at(c.to.h, c.to.v), kBackground) << c.name;
    }
}

TEST_F(CanvasTest, FarAwayEndPointsDrawTheVisiblePartOnly)
{
    // Graph curves can run far off the window: the visible part is what a short line through
    // the same points draws, and it costs no walk over the invisible pixels.
    struct FarCase {
        const char* name;
        UiPoint farFrom, farTo, nearFrom, nearTo;
    };
    // The near lines end one pixel beyond the image, at column 64, row 48 or row -1, because the
    // end point itself is not drawn. The far row spans 4000000000, more than a 32-bit int can
    // hold, so differences of coordinates need a wider type.
    const FarCase cases[] = {
        {"row", {-2000000000, 10}, {2000000000, 10}, {0, 10}, {64, 10}},
        {"diagonal", {-1000000, -1000000}, {1000000, 1000000}, {0, 0}, {48, 48}},
        {"backwards column", {30, 2000000000}, {30, -2000000000}, {30, 47}, {30, -1}},
    };
    for (const FarCase& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kBackground);
        {
            UiCanvas canvas(image);
            canvas.moveTo(c.nearFrom);
            canvas.lineTo(c.nearTo);
        }
        const std::vector<UiPoint> near = changed();
        std::fill(pixels.begin(), pixels.end(), kBackground);
        {
            UiCanvas canvas(image);
            canvas.moveTo(c.farFrom);
            canvas.lineTo(c.farTo);
        }
        // Without this check two empty drawings would compare as equal and the case would pass for
        // nothing.
        EXPECT_FALSE(near.empty()) << c.name;
        EXPECT_EQ(changed(), near) << c.name;
    }
    // Shapes of huge boxes finish too and stay in the image.
    UiCanvas canvas(image);
    // The last case's column at x = 30 is still in the image, so the check at the end looks at
    // (10, 10), away from it. That these calls return at all is part of the test.
    canvas.strokeEllipse({-2000000000, -2000000000, 2000000000, 2000000000});
    canvas.fillEllipse({-2000000000, -2000000000, 2000000000, 2000000000});
    canvas.fillPie({-2000000000, -2000000000, 2000000000, 2000000000}, {0, 0}, {10, 10});
    const UiPoint far[] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
    canvas.fillPolygon(far, 3);
    EXPECT_EQ(at(10, 10), 0u) << "inside the filled ellipse (black fill)";
}

TEST_F(CanvasTest, PolylineDrawsEachJointOnceAndLeavesTheLastPointOut)
{
    // In the xor mode a pixel drawn twice would come back: every pixel must flip exactly once.
    const UiPoint path[] = {{5, 5}, {25, 5}, {25, 20}, {10, 20}};
    UiCanvas canvas(image);
    canvas.setStrokeColor(colorBlack);
    canvas.setDrawMode(UiDrawMode::Xor);
    canvas.drawPolyline(path, 4);
    // A black pen in this mode inverts the pixel: 0x203040 becomes 0xdfcfbf. The mask keeps the
    // unused top byte zero.
    const std::uint32_t inverted = ~kBackground & 0xffffff;
    EXPECT_EQ(at(5, 5), inverted);
    EXPECT_EQ(at(25, 5), inverted);
    EXPECT_EQ(at(25, 20), inverted);
    EXPECT_EQ(at(10, 20), kBackground);
    // Each segment paints its start and leaves its end to the next one, giving 20 + 15 + 15 = 50
    // pixels. A joint painted twice would flip back to the background and lower the count.
    EXPECT_EQ(changed().size(), 20u + 15u + 15u);
}

TEST_F(CanvasTest, PolylineOfManyPointsDrawsLikeOneOfFew)
{
    // More points than the canvas holds without allocating take the other path: same pixels.
    std::vector<UiPoint> zigzag;
    // Points run from column 2 to 46 and alternate between rows 10 and 16, so each of the 44
    // segments is steep and stays in the image.
    for (int i = 0; i < 45; ++i)
        zigzag.push_back({i + 2, 10 + (i % 2) * 6});
    {
        UiCanvas canvas(image);
        canvas.drawPolyline(zigzag.data(), static_cast<int>(zigzag.size()));
    }
    const std::vector<UiPoint> many = changed();
    std::fill(pixels.begin(), pixels.end(), kBackground);
    {
        UiCanvas canvas(image);
        // Pieces hold up to 21 points but advance by 20, so neighbours share a point: 0 to 20, 20
        // to 40, 40 to 44. Without the shared point the segment between two pieces would be
        // missing. The condition ensures that a piece has at least two points.
        for (std::size_t i = 0; i + 1 < zigzag.size(); i += 20) {
            const std::size_t n = std::min<std::size_t>(21, zigzag.size() - i);
            canvas.drawPolyline(zigzag.data() + i, static_cast<int>(n));
        }
    }
    EXPECT_EQ(changed(), many);
}

TEST_F(CanvasTest, RasterModesMixPenAndPixel)
{
    struct ModeCase {
        const char* name;
        UiDrawMode mode;
        UiColor pen;
        std::uint32_t expected;
    };
    // Worked out per bit, the or case gives 0x2ff055 and the mixed case 0xd03fea. The third mode
    // is the complement of pen xor pixel, which is why black inverts and white changes nothing.
    const ModeCase cases[] = {
        {"copy", UiDrawMode::Copy, UiColor(0x0f, 0xf0, 0x55), 0x0ff055},
        {"or", UiDrawMode::Or, UiColor(0x0f, 0xf0, 0x55), 0x203040 | 0x0ff055},
        {"not xor, black pen inverts", UiDrawMode::Xor, colorBlack, ~0x203040u & 0xffffff},
        {"not xor, white pen keeps", UiDrawMode::Xor, colorWhite, 0x203040},
        {"not xor, mixed", UiDrawMode::Xor, UiColor(0x0f, 0xf0, 0x55), ~(0x203040u ^ 0x0ff055u) & 0xffffff},
    };
    for (const ModeCase& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kBackground);
        UiCanvas canvas(image);
        canvas.setDrawMode(c.mode);
        canvas.setStrokeColor(c.pen);
        // The line covers columns 3 to 12 of row 3 and the polygon lies well below it, so neither
        // shape mixes with the other's pixels. That matters in modes that depend on what is
        // already there.
        canvas.moveTo({3, 3});
        canvas.lineTo({13, 3});
        canvas.setFillColor(c.pen);
        const UiPoint square[] = {{20, 20}, {30, 20}, {30, 30}, {20, 30}};
        canvas.fillPolygon(square, 4);
        EXPECT_EQ(at(5, 3), c.expected) << c.name << " (line)";
        EXPECT_EQ(at(25, 25), c.expected) << c.name << " (polygon)";
    }
}

TEST_F(CanvasTest, FillRectAndPointsCopyWhateverTheMode)
{
    UiCanvas canvas(image);
    canvas.setDrawMode(UiDrawMode::Xor);
    canvas.setFillColor(UiColor(1, 2, 3));
    // The fill covers 1 to 3 in both directions, so (2, 2) is inside. Had the mode applied, that
    // pixel would be 0xdecdbc instead of the plain 0x010203.
    canvas.fillRect({0, 0, 4, 4});
    canvas.drawPoint({10, 10}, UiColor(4, 5, 6));
    EXPECT_EQ(at(2, 2), 0x010203u);
    EXPECT_EQ(at(10, 10), 0x040506u);
}

TEST_F(CanvasTest, FourthColourByteNeverReachesThePixels)
{
    UiCanvas canvas(image);
    // The comparisons below use whole 32-bit pixels, so a fourth byte that got through would show
    // in the top byte. The values 10, 20, 30 read as 0x0a141e.
    canvas.setStrokeColor(UiColor(10, 20, 30, 0xff));
    canvas.setFillColor(UiColor(40, 50, 60, 0x80));
    canvas.moveTo({0, 0});
    canvas.lineTo({5, 0});
    // Covers columns 1 to 4 of rows 2 to 4, which leaves the line in row 0 alone.
    canvas.fillRect({0, 1, 5, 5});
    canvas.drawPoint({8, 8}, UiColor(70, 80, 90, 0x7f));
    EXPECT_EQ(at(1, 0), 0x0a141eu);
    EXPECT_EQ(at(2, 3), 0x28323cu);
    EXPECT_EQ(at(8, 8), 0x46505au);
    // Equality ignores the fourth byte too, so colours that look the same compare as equal.
    EXPECT_EQ(UiColor(1, 2, 3, 4), UiColor(1, 2, 3, 9));
}

TEST_F(CanvasTest, PolygonFillsWithoutOutlineTopAndLeftEdgesIn)
{
    UiCanvas canvas(image);
    canvas.setStrokeColor(colorBlue);  // must not show
    canvas.setFillColor(colorGreen);
    const UiPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    canvas.fillPolygon(square, 4);
    // Unlike fillRect, the polygon includes its left column and top row: 10 to 19 each way, or 100
    // pixels where fillRect would paint 81 for the same corners.
    EXPECT_EQ(boundsOf([](std::uint32_t p) { return p == colorGreen.pixel(); }),
              UiRect(10, 10, 20, 20));
    EXPECT_EQ(changed().size(), 100u);
    // A triangle: rows shrink towards the apex and stay inside the hull.
    std::fill(pixels.begin(), pixels.end(), kBackground);
    const UiPoint triangle[] = {{30, 5}, {50, 25}, {30, 25}};
    canvas.fillPolygon(triangle, 3);
    // Row y holds y - 5 pixels, from none in the apex row 5 to 19 in row 24. Row 25, the base, is
    // left out like the bottom of the square.
    for (int y = 5; y < 25; ++y) {
        int count = 0;
        for (int x = 0; x < kWidth; ++x)
            if (at(x, y) == colorGreen.pixel()) {
                EXPECT_GE(x, 30);
                // The slanted side is at 30 + (y - 5). One more column is tolerated here, while
                // the count below fixes the row's width.
                EXPECT_LT(x, 30 + (y - 5) + 1);
                ++count;
            }
        EXPECT_EQ(count, y - 5) << "row " << y;
    }
    // Fewer than three points draw nothing.
    std::fill(pixels.begin(), pixels.end(), kBackground);
    // Passes only the first two corners of the square, an edge without any area.
    canvas.fillPolygon(square, 2);
    EXPECT_TRUE(changed().empty());
}

TEST_F(CanvasTest, ClipLimitsEveryShapeAndIgnoresTheOffset)
{
    UiCanvas canvas(image);
    // A new canvas reports this constant as its clip, and resetClipRect brings the same value
    // back.
    EXPECT_EQ(canvas.getClipRect(), UiCanvas::kNoFrameClip);
    canvas.setClipRect({5, 5, 15, 12});
    canvas.setFillColor(colorRed);
    // Covers the whole clip by itself, so the bounds below must equal the clip. The line, the
    // point at (20, 20) and the text can then only enlarge them, by painting outside.
    canvas.fillRect({0, 0, 40, 40});
    canvas.setStrokeColor(colorRed);
    canvas.moveTo({0, 8});
    canvas.lineTo({60, 8});
    canvas.drawPoint({20, 20}, colorRed);
    canvas.setFont(kFont12);
    canvas.drawText("Clipped text", {0, 0, 60, 30});
    const UiRect drawn = boundsOf([](std::uint32_t p) { return p != kBackground; });
    EXPECT_EQ(drawn, UiRect(5, 5, 15, 12));

    // The offset moves the shapes, not the clip.
    std::fill(pixels.begin(), pixels.end(), kBackground);
    canvas.setOffset({10, 0});
    // Shifted by 10 this is the box 0 to 40 across, which still covers the clip. If the clip moved
    // as well, the drawn part would begin at column 15 instead of 5.
    canvas.fillRect({-10, 0, 30, 30});
    EXPECT_EQ(boundsOf([](std::uint32_t p) { return p != kBackground; }), UiRect(5, 5, 15, 12));

    canvas.resetClipRect();
    EXPECT_EQ(canvas.getClipRect(), UiCanvas::kNoFrameClip);
    // The offset outlives the clip reset, so it is taken back separately before the next fill.
    canvas.setOffset({0, 0});
    // Starts at -1 because a fill begins one pixel right of and below its corner. From 0 it would
    // miss the first column and row.
    canvas.fillRect({-1, -1, 100, 100});  // beyond the image: clipped to it
    EXPECT_EQ(changed().size(), static_cast<std::size_t>(kWidth * kHeight));
}

TEST_F(CanvasTest, EllipsesStayInTheirBoxesAndFillWithoutOutline)
{
    UiCanvas canvas(image);
    canvas.setStrokeColor(colorWhite);
    // The box centre is (20, 17), so the mirror of x is 40 - x and the mirror of y is 34 - y in
    // the loops below.
    canvas.strokeEllipse({10, 10, 30, 24});
    // The outline spans left..right and top..bottom inclusive, touching all four sides.
    EXPECT_EQ(boundsOf([](std::uint32_t p) { return p == 0xffffff; }), UiRect(10, 10, 31, 25));
    // Mirror symmetric about both axes of the box.
    for (int y = 10; y <= 24; ++y)
        for (int x = 10; x <= 30; ++x) {
            ASSERT_EQ(at(x, y), at(40 - x, y)) << x << "," << y;
            ASSERT_EQ(at(x, y), at(x, 34 - y)) << x << "," << y;
        }
    EXPECT_EQ(at(20, 17), kBackground);  // hollow

    std::fill(pixels.begin(), pixels.end(), kBackground);
    canvas.setFillColor(colorGreen);
    canvas.fillEllipse({10, 10, 30, 24});
    // The fill starts one pixel in from the left and top of the box but reaches column 30 and row
    // 24, the box's right and bottom lines.
    EXPECT_EQ(boundsOf([](std::uint32_t p) { return p != kBackground; }), UiRect(11, 11, 31, 25));
    EXPECT_EQ(at(20, 17), colorGreen.pixel());
    // The stroke colour is still white, so an outline drawn along with the fill would be found
    // here.
    EXPECT_TRUE(boundsOf([](std::uint32_t p) { return p == 0xffffff; }).isEmpty());
}

TEST_F(CanvasTest, ArcsAndPiesRunCounterClockwiseBetweenTheirRadials)
{
    // Box centre (20, 20): from the right radial counter-clockwise to the top one is the
    // upper-right quarter.
    UiCanvas canvas(image);
    // The radial points lie 20 from the centre, beyond the circle of radius 10; the arc starts
    // where the direction to them crosses the circle, at (30, 20). The pen is the canvas's initial
    // white.
    canvas.strokeArc({10, 10, 30, 30}, {40, 20}, {20, 0});
    const UiRect arc = boundsOf([](std::uint32_t p) { return p != kBackground; });
    EXPECT_GE(arc.left, 20);
    EXPECT_LE(arc.bottom, 21);
    EXPECT_EQ(at(30, 20), 0xffffffu);  // where the arc starts
    EXPECT_EQ(at(20, 10), 0xffffffu);  // where it ends

    // The other way round: three quarters, leaving the upper-right out.
    std::fill(pixels.begin(), pixels.end(), kBackground);
    // Swapping the two points draws the complement, so the order of the radials matters.
    canvas.strokeArc({10, 10, 30, 30}, {20, 0}, {40, 20});
    EXPECT_EQ(at(10, 20), 0xffffffu);
    EXPECT_EQ(at(20, 30), 0xffffffu);
    // Lies on the circle at 45 degrees, since 10 * 0.707 is about 7: the middle of the quarter
    // left out.
    EXPECT_EQ(at(27, 13), kBackground);

    std::fill(pixels.begin(), pixels.end(), kBackground);
    canvas.setFillColor(colorRed);
    // Counter-clockwise from the left radial passes the bottom before it reaches the right one.
    canvas.fillPie({10, 10, 31, 31}, {0, 20}, {40, 20});  // lower half
    const UiRect pie = boundsOf([](std::uint32_t p) { return p == colorRed.pixel(); });
    EXPECT_GE(pie.top, 20);
    EXPECT_GE(pie.left, 11);
    EXPECT_LE(pie.right, 31);
    EXPECT_EQ(at(20, 25), colorRed.pixel());
    EXPECT_EQ(at(20, 15), kBackground);
}

TEST_F(CanvasTest, DottedAndWidePens)
{
    UiCanvas canvas(image);
    canvas.setLineStyle(UiLineStyle::Dotted);
    canvas.moveTo({0, 2});
    canvas.lineTo({20, 2});
    int on = 0;
    for (int x = 0; x < 20; ++x)
        if (at(x, 2) != kBackground) {
            // The line starts at column 0, so an even column is also an even distance from the
            // start. Every second pixel of 20 makes the 10 counted below.
            EXPECT_EQ(x % 2, 0) << x;
            ++on;
        }
    EXPECT_EQ(on, 10);

    // A wide pen covers its width across the line, once even in the xor mode.
    std::fill(pixels.begin(), pixels.end(), kBackground);
    // Style, width and mode belong to the canvas and stay set, so the dotted style must be undone
    // before the wide line.
    canvas.setLineStyle(UiLineStyle::Solid);
    canvas.setLineWidth(3);
    canvas.setStrokeColor(colorBlack);
    canvas.setDrawMode(UiDrawMode::Xor);
    canvas.moveTo({10, 20});
    canvas.lineTo({40, 20});
    const std::uint32_t inverted = ~kBackground & 0xffffff;
    // The pen of width 3 reaches one row to each side of row 20. A pixel painted twice would be
    // back at the background and fail.
    for (int x = 11; x < 40; ++x)
        for (int y = 19; y <= 21; ++y)
            ASSERT_EQ(at(x, y), inverted) << x << "," << y;
    EXPECT_EQ(at(25, 18), kBackground);
    EXPECT_EQ(at(25, 22), kBackground);
}

// ---- text

struct AlignCase {
    const char* name;
    UiTextAlign align;
};

TEST_F(CanvasTest, TextLandsInsideItsRectangleWithTheAskedAlignment)
{
    const UiRect box{4, 10, 60, 30};
    const AlignCase cases[] = {{"left", UiTextAlign::Left}, {"center", UiTextAlign::Center},
                               {"right", UiTextAlign::Right}};
    int width = 0;
    for (const AlignCase& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kBackground);
        UiCanvas canvas(image);
        canvas.setFont(kFont12);
        canvas.setTextColor(colorWhite);
        width = canvas.textWidth("0.50");
        // Stops the whole test, because without a usable font the later checks would only repeat
        // the same failure.
        ASSERT_GT(width, 10) << "no font: is fonts-liberation installed?";
        ASSERT_LT(width, 40);
        // The false argument asks for text without a painted background, so only glyph pixels
        // count as ink.
        canvas.drawText("0.50", box, false, c.align);
        const UiRect ink = boundsOf([](std::uint32_t p) { return p != kBackground; });
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        EXPECT_GE(ink.left, box.left) << c.name;
        EXPECT_LE(ink.right, box.right) << c.name;
        // Vertically centred: the ink's middle within two pixels of the box's.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (box.top + box.bottom) / 2.0, 2.5) << c.name;
        switch (c.align) {
        case UiTextAlign::Left:
            // With the next check this allows ink to start at column 5, 6 or 7 for a box that
            // begins at 4: a small margin plus the glyph's own side bearing.
            EXPECT_LE(ink.left, box.left + 3) << c.name;
            EXPECT_GE(ink.left, box.left + 1) << c.name;
            break;
        case UiTextAlign::Center:
            EXPECT_NEAR((ink.left + ink.right) / 2.0, (box.left + box.right) / 2.0, 2.0) << c.name;
            break;
        case UiTextAlign::Right:
            EXPECT_GE(ink.right, box.right - 3) << c.name;
            break;
        }
    }
}

TEST_F(CanvasTest, TextIsClippedToItsRectangleAndOpaqueTextPaintsItsBackground)
{
    UiCanvas canvas(image);
    canvas.setFont(kFont18);
    canvas.setTextColor(colorWhite);
    const UiRect box{10, 10, 30, 20};  // too small for the text
    canvas.drawText("Wide text 10.00", box, false, UiTextAlign::Left);
    const UiRect ink = boundsOf([](std::uint32_t p) { return p != kBackground; });
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left, box.left);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.right, box.right);
    EXPECT_LE(ink.bottom, box.bottom);

    std::fill(pixels.begin(), pixels.end(), kBackground);
    canvas.setFont(kFont9);
    // The fill colour is what opaque text paints behind its glyphs.
    canvas.setFillColor(colorBlue);
    canvas.drawText("10.00", {0, 0, 64, 30}, true, UiTextAlign::Center);
    const UiRect back = boundsOf([](std::uint32_t p) { return p == colorBlue.pixel(); });
    EXPECT_FALSE(back.isEmpty());
    // The painted background is as large as the text, not as the 64 by 30 rectangle. Glyph pixels
    // no longer count as blue, but the bounds only need blue along the four sides.
    EXPECT_EQ(back.width(), canvas.textWidth("10.00"));
    EXPECT_EQ(back.height(), canvas.lineHeight());
    // Font sizes are em sizes: a line of the 9-pixel font is a little higher.
    EXPECT_GE(canvas.lineHeight(), 9);
    EXPECT_LE(canvas.lineHeight(), 11);
}

TEST_F(CanvasTest, FontTableLookups)
{
    UiCanvas canvas(image);
    // An id outside the font table falls back to the bold 12-pixel font.
    canvas.setFont(static_cast<UiFontId>(9));
    EXPECT_EQ(canvas.getFont(), kFontBold12);
    EXPECT_EQ(canvas.getFontSize(), 12);
    // Measured while the bold font is still selected, for the comparison with the plain one of the
    // same size.
    const int boldWidth = canvas.textWidth("Decay Time");
    canvas.setFont(kFont12);
    EXPECT_LT(canvas.textWidth("Decay Time"), boldWidth) << "font 0 is the bold one";
    // Size 0 means the font's own size from the table; another size, such as 20 below, replaces
    // it.
    canvas.setFont(kFont9, 0);
    EXPECT_EQ(canvas.getFontSize(), 9);
    canvas.setFont(kFont9, 20);
    EXPECT_EQ(canvas.getFontSize(), 20);
    const int big = canvas.textWidth("10.00");
    canvas.setFont(kFont9);
    EXPECT_GT(big, canvas.textWidth("10.00"));
    // Empty and null texts both measure 0, so callers need no check of their own.
    EXPECT_EQ(canvas.textWidth(""), 0);
    EXPECT_EQ(canvas.textWidth(nullptr), 0);
    // Single-byte texts that are not UTF-8 still measure and draw.
    EXPECT_GT(canvas.textWidth("20\xb0"), canvas.textWidth("20"));
}

}  // namespace
