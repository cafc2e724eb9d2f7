// The panel's three screens lie exactly under the graph views, and their grid lines and axis
// labels stand where the views draw the labelled values: the columns of frequencies (with the
// views' shift of a hundredth of the width) and times, the rows of gains and multipliers.

#include "tests/artwork/ArtworkBitmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessivane;

namespace {

struct Screen {
    const char* name;
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

constexpr Screen kTime{"time response", 40, 21, 198, 75};
constexpr Screen kEq{"equaliser", 244, 21, 402, 75};
constexpr Screen kDamping{"damping", 441, 21, 599, 75};

// The views' axes.
int frequencyColumn(const Screen& s, double hz)
{
    const double x = std::log(0.05 * hz) * 0.14426950408889633 - 0.01;
    return s.left + static_cast<int>(std::floor(x * s.width()));
}
int timeColumn(const Screen& s, double ms) { return static_cast<int>(std::floor(s.left + ms * 0.0025 * s.width())); }
int gainRow(const Screen& s, double db) { return s.bottom - static_cast<int>(std::floor((24 + db) * (s.height() * (1.0 / 36.0)))); }
int multiplierRow(const Screen& s, float m) { return s.bottom - static_cast<int>(std::floor(m * (0.5 * s.height()))); }

const double kFrequencies[] = {30, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
const double kGains[] = {12, 0, -12, -24};
const float kMultipliers[] = {2.0f, 1.5f, 1.0f, 0.5f, 0.1f};

// How strongly a pixel shows the views' label blue (15, 143, 207) over the dark panel.
double blueness(std::uint32_t c) { return std::max(0, blue(c) - red(c)); }

TEST(ArtworkScreen, ScreensAreDarkExactlyInsideTheViewsRectangles)
{
    LoadedBitmap panel(500);
    for (const Screen& s : {kTime, kEq, kDamping}) {
        for (int y = s.top; y < s.bottom; ++y)
            for (int x = s.left; x < s.right; ++x) {
                const std::uint32_t c = panel->pixelAt(x, y);
                ASSERT_LT(luma(c), 50.0) << s.name << " (" << x << ", " << y << ")";
                ASSERT_GE(blue(c), red(c)) << s.name << " (" << x << ", " << y << "): a blue-black screen";
            }
        // The lit lip of the recess runs just below and right of the screen.
        for (int x = s.left; x < s.right; ++x)
            EXPECT_GT(luma(panel->pixelAt(x, s.bottom)), 60.0) << s.name << " column " << x;
        for (int y = s.top; y < s.bottom; ++y)
            EXPECT_GT(luma(panel->pixelAt(s.right, y)), 60.0) << s.name << " row " << y;
    }
}

// A grid column is lighter than the screen beside it, on a row that carries no grid line.
void expectGridColumns(const UiBitmap& panel, const Screen& s, const std::vector<int>& columns, int row)
{
    for (int x : columns) {
        if (x <= s.left || x >= s.right - 1)
            continue;
        EXPECT_GT(luma(panel.pixelAt(x, row)), luma(panel.pixelAt(x - 1, row)) + 3.0) << s.name << " column " << x;
        EXPECT_GT(luma(panel.pixelAt(x, row)), luma(panel.pixelAt(x + 1, row)) + 3.0) << s.name << " column " << x;
    }
}

void expectGridRows(const UiBitmap& panel, const Screen& s, const std::vector<int>& rows, int column)
{
    for (int y : rows) {
        if (y <= s.top || y >= s.bottom - 1)
            continue;
        EXPECT_GT(luma(panel.pixelAt(column, y)), luma(panel.pixelAt(column, y - 1)) + 3.0) << s.name << " row " << y;
        EXPECT_GT(luma(panel.pixelAt(column, y)), luma(panel.pixelAt(column, y + 1)) + 3.0) << s.name << " row " << y;
    }
}

// The blue label's horizontal centre in the band of rows below the screen, near `column`.
double labelCentreBelow(const UiBitmap& panel, const Screen& s, int column)
{
    double sum = 0.0, weight = 0.0;
    for (int y = s.bottom + 2; y < s.bottom + 12; ++y)
        for (int x = column - 7; x <= column + 7; ++x) {
            const double w = blueness(panel.pixelAt(x, y));
            sum += w * (x + 0.5);
            weight += w;
        }
    return weight > 0.0 ? sum / weight : -1.0;
}

// The blue label's vertical centre in the band of columns left of the screen, near `row`.
double labelCentreLeft(const UiBitmap& panel, const Screen& s, int row)
{
    double sum = 0.0, weight = 0.0;
    for (int y = row - 5; y <= row + 5; ++y)
        for (int x = s.left - 22; x < s.left - 1; ++x) {
            const double w = blueness(panel.pixelAt(x, y));
            sum += w * (y + 0.5);
            weight += w;
        }
    return weight > 0.0 ? sum / weight : -1.0;
}

TEST(ArtworkScreen, FrequencyGridAndLabelsFollowTheViewsAxis)
{
    LoadedBitmap panel(500);
    for (const Screen& s : {kEq, kDamping}) {
        std::vector<int> columns;
        for (double f : kFrequencies)
            columns.push_back(frequencyColumn(s, f));
        expectGridColumns(*panel, s, columns, s.top + 8);
        for (std::size_t i = 0; i < columns.size(); ++i)
            EXPECT_NEAR(labelCentreBelow(*panel, s, columns[i]), columns[i] + 0.5, 1.5)
                << s.name << " label of " << kFrequencies[i] << " Hz";
    }
}

TEST(ArtworkScreen, TimeGridAndLabelsFollowTheViewsAxis)
{
    LoadedBitmap panel(500);
    std::vector<int> columns;
    for (int t = 0; t <= 400; t += 50)
        columns.push_back(timeColumn(kTime, t));
    expectGridColumns(*panel, kTime, columns, kTime.top + 30);
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_NEAR(labelCentreBelow(*panel, kTime, columns[i]), columns[i] + 0.5, 1.5) << "label of " << 50 * i << " ms";
}

TEST(ArtworkScreen, GainAndMultiplierRowsFollowTheViewsAxes)
{
    LoadedBitmap panel(500);
    std::vector<int> gainRows, multiplierRows;
    for (double g : kGains)
        gainRows.push_back(gainRow(kEq, g));
    for (float m : kMultipliers)
        multiplierRows.push_back(multiplierRow(kDamping, m));
    // Columns between the frequency lines.
    expectGridRows(*panel, kEq, gainRows, kEq.left + 15);
    expectGridRows(*panel, kDamping, multiplierRows, kDamping.left + 15);
    for (std::size_t i = 0; i < gainRows.size(); ++i)
        EXPECT_NEAR(labelCentreLeft(*panel, kEq, gainRows[i]), gainRows[i] + 0.5, 1.5) << kGains[i] << " dB";
    for (std::size_t i = 0; i < multiplierRows.size(); ++i)
        EXPECT_NEAR(labelCentreLeft(*panel, kDamping, multiplierRows[i]), multiplierRows[i] + 0.5, 1.5)
            << "multiplier " << kMultipliers[i];
}

}  // namespace
