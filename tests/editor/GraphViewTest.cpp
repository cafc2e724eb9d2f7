// The three graph views drawn on a plain image: the pixels a user sees on each screen for the
// settings that matter, labels that read over any fill, and nothing drawn outside a view
// whatever the settings.

#include "editor/DampingView.h"
#include "editor/DecayResponseView.h"
#include "editor/EqCurveView.h"
#include "editor/EditorLayout.h"
#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace tessivane;

namespace {

using editor_layout::kDampingRect;
using editor_layout::kDecayResponseRect;
using editor_layout::kEqCurveRect;

constexpr int kImageWidth = 640;
constexpr int kImageHeight = 300;
constexpr std::uint32_t kOutside = 0x112233;  // the image around the views
constexpr std::uint32_t kScreen = 0x050a14;   // the panel bitmap the views copy
constexpr std::uint32_t kFill = 0x085a78;     // (8, 90, 120)
constexpr std::uint32_t kLine = 0x10bdff;     // (16, 189, 255)
constexpr std::uint32_t kDotted = 0x0f8fcf;   // (15, 143, 207)
constexpr std::uint32_t kOrange = 0xff8000;   // (255, 128, 0)
constexpr std::uint32_t kEnvelope = 0x096688; // the fill at the default density 0.8

// A point of the picture and what it must show.
struct Expect {
    int x;
    int y;
    std::uint32_t color;
};

class GraphViewTest : public ::testing::Test {
protected:
    GraphViewTest()
        : pixels(kImageWidth * kImageHeight, kOutside),
          image{pixels.data(), kImageWidth, kImageHeight, kImageWidth},
          panelPixels(kImageWidth * kImageHeight, kScreen),
          panel(new UiBitmap(kImageWidth, kImageHeight, panelPixels.data()))
    {
    }
    ~GraphViewTest() override { panel->release(); }

    void draw(UiView& view)
    {
        UiCanvas canvas(image);
        view.draw(&canvas);
    }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kImageWidth + x)]; }
    int count(const UiRect& area, std::uint32_t color) const
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += at(x, y) == color;
        return n;
    }
    void check(const std::vector<Expect>& expects, const std::string& name) const
    {
        for (const Expect& e : expects)
            EXPECT_EQ(at(e.x, e.y), e.color) << name << " at (" << e.x << ", " << e.y << ")";
    }
    // Every pixel outside `area` still shows the image's own colour.
    void expectNothingOutside(const UiRect& area, const std::string& name) const
    {
        int drawn = 0;
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x)
                drawn += !area.containsPixel(x, y) && at(x, y) != kOutside;
        EXPECT_EQ(drawn, 0) << name << ": pixels drawn outside the view";
    }

    std::vector<std::uint32_t> pixels;
    UiPixelImage image;
    std::vector<std::uint32_t> panelPixels;
    UiBitmap* panel;
};

// ---- Equaliser curve --------------------------------------------------------------------------

TEST_F(GraphViewTest, FlatEqualiserLiesOnRow39FilledBelowWithBothMarkersOnIt)
{
    EqCurveView view(kEqCurveRect, panel);
    draw(view);
    // Centre markers at the shelves' centre columns (1 kHz and 10 kHz, shifted by the axis).
    const int lowMarker = 331;
    const int highMarker = 384;
    for (int x = kEqCurveRect.left; x < kEqCurveRect.right; ++x) {
        const bool onMarker = std::abs(x - lowMarker) <= 1 || std::abs(x - highMarker) <= 1;
        ASSERT_EQ(at(x, 39), onMarker ? kOrange : kLine) << "curve at column " << x;
        for (int y = 40; y < kEqCurveRect.bottom; ++y)
            ASSERT_EQ(at(x, y), onMarker && y == 40 ? kOrange : kFill) << x << "," << y;
        // Above the line and below the label: the screen.
        for (int y = 33; y < 38; ++y)
            ASSERT_EQ(at(x, y), kScreen) << x << "," << y;
        ASSERT_EQ(at(x, 38), onMarker ? kOrange : kScreen) << x;
    }
    EXPECT_EQ(count(kEqCurveRect, kOrange), 18);
    // The label in the top left corner, in the labels' blue, antialiased.
    EXPECT_GT(count(UiRect(kEqCurveRect.left, kEqCurveRect.top, kEqCurveRect.left + 70, kEqCurveRect.top + 12), kScreen),
              0);
    EXPECT_LT(count(UiRect(kEqCurveRect.left, kEqCurveRect.top, kEqCurveRect.left + 70, kEqCurveRect.top + 12), kScreen),
              70 * 12);
    expectNothingOutside(kEqCurveRect, "flat");
}

TEST_F(GraphViewTest, EqualiserGainsMapToTheirRowsAndLeaveTheWindowWhereTheyMust)
{
    struct Case {
        const char* name;
        float lowFreq, lowGain, highFreq, highGain;
        std::vector<Expect> expects;
    };
    const int left = kEqCurveRect.left;
    const int right = kEqCurveRect.right - 1;
    const std::vector<Case> cases = {
        // +12 dB is the top row; the high shelf lifts the right edge the same way.
        {"low +12 dB", 1500.0f, 12.0f, 10000.0f, 0.0f, {{left, 21, kLine}, {left + 1, 21, kLine}, {right, 39, kLine}}},
        {"high +12 dB", 1000.0f, 0.0f, 2000.0f, 12.0f, {{right, 21, kLine}, {left, 39, kLine}}},
        // -24 dB lands on the bottom edge, outside: the column has no curve and no fill.
        {"low -24 dB", 1500.0f, -24.0f, 10000.0f, 0.0f,
         {{left, 74, kScreen}, {left + 1, 74, kScreen}, {left, 39, kDotted}, {left + 1, 39, kScreen}, {right, 39, kLine}}},
        // A centre below the axis: the left edge only gets the shelf's tail, 0.036 of its gain.
        {"low 10 Hz -24 dB", 10.0f, -24.0f, 10000.0f, 0.0f, {{left, 41, kLine}, {left, 40, kScreen}, {left, 42, kFill}}},
    };
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kOutside);
        EqCurveView view(kEqCurveRect, panel);
        view.setLowFreq(c.lowFreq);
        view.setLowGain(c.lowGain);
        view.setHighFreq(c.highFreq);
        view.setHighGain(c.highGain);
        draw(view);
        check(c.expects, c.name);
        expectNothingOutside(kEqCurveRect, c.name);
    }
}

TEST_F(GraphViewTest, EqualiserMarkerThatWouldLeaveTheViewIsNotDrawn)
{
    EqCurveView view(kEqCurveRect, panel);
    view.setLowFreq(10.0f);  // 17 columns left of the view
    view.setLowGain(-12.0f);
    draw(view);
    EXPECT_EQ(count(UiRect(kEqCurveRect.left, kEqCurveRect.top, 360, kEqCurveRect.bottom), kOrange), 0);
    EXPECT_EQ(count(kEqCurveRect, kOrange), 9) << "only the high shelf's marker";
}

TEST_F(GraphViewTest, EqualiserEntirelyBelowTheWindowDrawsOnlyBackgroundLineMarkersAndLabel)
{
    EqCurveView view(kEqCurveRect, panel);
    view.setLowFreq(1500.0f);
    view.setLowGain(-24.0f);
    view.setHighFreq(1000.0f);
    view.setHighGain(-24.0f);
    draw(view);
    EXPECT_EQ(count(kEqCurveRect, kFill), 0);
    EXPECT_EQ(count(kEqCurveRect, kLine), 0);
    EXPECT_EQ(count(UiRect(kEqCurveRect.left, 39, kEqCurveRect.right, 40), kDotted), 79);
    // Both markers at half their gain (-12 dB, row 57) still fit.
    EXPECT_EQ(count(UiRect(kEqCurveRect.left, 56, kEqCurveRect.right, 59), kOrange), 18);
}

TEST_F(GraphViewTest, EqualiserSetterMarksDirtyOnlyForANewValue)
{
    EqCurveView view(kEqCurveRect, panel);
    const std::vector<std::pair<const char*, std::function<void(float)>>> setters = {
        {"low freq", [&](float v) { view.setLowFreq(v); }},
        {"low gain", [&](float v) { view.setLowGain(v); }},
        {"high freq", [&](float v) { view.setHighFreq(v); }},
        {"high gain", [&](float v) { view.setHighGain(v); }},
    };
    for (const auto& [name, set] : setters) {
        set(3.0f);
        view.setDirty(false);
        set(3.0f);
        EXPECT_FALSE(view.isDirty()) << name;
        set(4.0f);
        EXPECT_TRUE(view.isDirty()) << name;
    }
    EXPECT_EQ(view.getLowFreq(), 4.0f);
    EXPECT_EQ(view.getLowGain(), 4.0f);
    EXPECT_EQ(view.getHighFreq(), 4.0f);
    EXPECT_EQ(view.getHighGain(), 4.0f);
}

// ---- Damping ----------------------------------------------------------------------------------

TEST_F(GraphViewTest, DampingStepsForEveryBandCase)
{
    struct Case {
        const char* name;
        bool lowOn, highOn;
        float lowCrossover, highCrossover, lowDecay, highDecay;
        std::vector<Expect> expects;
    };
    // Crossovers 1 kHz and 10 kHz sit at columns 528 and 581; multiplier 1 on row 48.
    const std::vector<Case> cases = {
        {"both off", false, false, 1000.0f, 10000.0f, 2.0f, 0.5f,
         {{441, 48, kLine}, {598, 48, kLine}, {500, 47, kScreen}, {500, 49, kFill}, {560, 74, kFill}, {528, 30, kScreen}}},
        {"low on, x2", true, false, 1000.0f, 10000.0f, 2.0f, 0.5f,
         {{441, 21, kLine}, {527, 21, kLine}, {528, 60, kLine}, {528, 74, kLine}, {529, 48, kLine}, {560, 48, kLine},
          {560, 47, kScreen}, {500, 22, kFill}, {560, 49, kFill}, {590, 62, kFill}}},
        {"low on, x0.1", true, false, 1000.0f, 10000.0f, 0.1f, 0.5f,
         {{480, 73, kLine}, {480, 74, kFill}, {480, 72, kScreen}, {560, 48, kLine}}},
        {"high on, x0.5", false, true, 1000.0f, 10000.0f, 2.0f, 0.5f,
         {{441, 48, kLine}, {580, 48, kLine}, {581, 70, kLine}, {590, 62, kLine}, {598, 62, kLine}, {590, 61, kScreen},
          {590, 63, kFill}, {520, 30, kScreen}}},
        {"both on", true, true, 1000.0f, 10000.0f, 1.5f, 0.5f,
         {{480, 35, kLine}, {528, 60, kLine}, {550, 48, kLine}, {550, 47, kScreen}, {581, 70, kLine}, {590, 62, kLine},
          {590, 48, kScreen}}},
        // The low crossover right of the high one: the high multiplier starts at the low one.
        {"both on, crossed", true, true, 3000.0f, 1000.0f, 1.5f, 0.5f,
         {{480, 35, kLine}, {540, 35, kLine}, {540, 48, kFill}, {553, 70, kLine}, {570, 62, kLine}, {570, 48, kScreen},
          {528, 74, kFill}}},
    };
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kOutside);
        DampingView view(kDampingRect, panel);
        view.lowBandOn = c.lowOn;
        view.highBandOn = c.highOn;
        view.lowCrossover = c.lowCrossover;
        view.highCrossover = c.highCrossover;
        view.lowDecay = c.lowDecay;
        view.highDecay = c.highDecay;
        draw(view);
        check(c.expects, c.name);
        expectNothingOutside(kDampingRect, c.name);
    }
}

// ---- Time response ----------------------------------------------------------------------------

TEST_F(GraphViewTest, TimeResponseHeightsFollowTheMix)
{
    struct Case {
        const char* name;
        float mix;
        int directTop;  // first orange row of the direct bar; 75: no bar
        std::vector<Expect> expects;
    };
    // Pre-delay 20 ms: the envelope starts at column 47 and peaks at column 51.
    const std::vector<Case> cases = {
        {"dry", 0.0f, 21, {{47, 74, kLine}, {60, 74, kLine}, {120, 74, kLine}, {51, 73, kScreen}, {46, 74, kScreen}}},
        {"half", 0.5f, 21, {{47, 74, kLine}, {51, 21, kLine}, {51, 20, kOutside}, {46, 74, kScreen}}},
        {"wet", 1.0f, 75, {{47, 74, kLine}, {51, 21, kLine}}},
        {"three quarters", 0.75f, 48, {{51, 21, kLine}}},
    };
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kOutside);
        DecayResponseView view(kDecayResponseRect, panel);
        view.mix = c.mix;
        draw(view);
        check(c.expects, c.name);
        // The label, ringed in the screen's dark, lies over the bar's top 12 rows; below it the
        // bar shows in both columns.
        for (int y = kDecayResponseRect.top + 12; y < kDecayResponseRect.bottom; ++y)
            for (int x : {40, 41})
                EXPECT_EQ(at(x, y) == kOrange, y >= c.directTop) << c.name << " direct bar at " << x << "," << y;
        EXPECT_EQ(count(UiRect(42, 21, 198, 75), kOrange), 0) << c.name;
        expectNothingOutside(kDecayResponseRect, c.name);
    }
}

TEST_F(GraphViewTest, TimeResponseEndsWhereTheDecayEndsOrIsCutAtTheEdge)
{
    struct Case {
        const char* name;
        float decayTime;
        std::vector<Expect> expects;
    };
    const std::vector<Case> cases = {
        // 100 ms: down to the bottom row at column 87, then nothing.
        {"inside", 100.0f, {{87, 74, kLine}, {70, 74, kEnvelope}, {89, 74, kScreen}, {120, 74, kScreen}}},
        // 1 s: the falling line is cut at the last column, 33 rows above the bottom row.
        {"cut", 1000.0f, {{197, 41, kLine}, {197, 40, kScreen}, {197, 74, kEnvelope}}},
    };
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kOutside);
        DecayResponseView view(kDecayResponseRect, panel);
        view.decayTime = c.decayTime;
        draw(view);
        check(c.expects, c.name);
        expectNothingOutside(kDecayResponseRect, c.name);
    }
}

TEST_F(GraphViewTest, TimeResponseFillBrightensWithDensityAndIgnoresQuality)
{
    const std::vector<std::pair<float, std::uint32_t>> cases = {
        {0.0f, 0x042d3c},   // (4, 45, 60)
        {0.8f, kEnvelope},  // k = 1.14: (9, 102, 136)
        {1.0f, 0x0a759c},   // (10, 117, 156)
    };
    for (const auto& [density, color] : cases) {
        DecayResponseView view(kDecayResponseRect, panel);
        view.density = density;
        draw(view);
        EXPECT_EQ(at(70, 70), color) << "density " << density;
    }
    DecayResponseView plain(kDecayResponseRect, panel);
    draw(plain);
    const std::vector<std::uint32_t> before = pixels;
    DecayResponseView other(kDecayResponseRect, panel);
    other.quality = 0.9f;
    draw(other);
    EXPECT_EQ(pixels, before) << "quality is stored, not drawn";
}

// ---- Labels -----------------------------------------------------------------------------------

// WCAG's relative luminance of a pixel, and the contrast of two.
double luminance(std::uint32_t pixel)
{
    const auto linear = [](std::uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16 & 0xff) + 0.7152 * linear(pixel >> 8 & 0xff) + 0.0722 * linear(pixel & 0xff);
}

double contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(GraphViewTest, LabelsReadOverTheBrightestFillAtLeastFourAndAHalfToOne)
{
    // Each view at the setting that puts its brightest fill or line under the label: the longest
    // decay at full mix and density, both shelves at +12 dB, both bands on at twice the decay.
    struct Case {
        const char* name;
        UiRect rect;
        const char* text;
        int width;
        std::function<void(UiCanvas&)> draw;
    };
    const std::vector<Case> cases = {
        {"time response", kDecayResponseRect, "Time Response (ms)", 120, [&](UiCanvas& canvas) {
             DecayResponseView view(kDecayResponseRect, panel);
             view.decayTime = 10000.0f;
             view.mix = 1.0f;
             view.density = 1.0f;
             view.draw(&canvas);
         }},
        {"equaliser", kEqCurveRect, "Equalizer (Hz)", 70, [&](UiCanvas& canvas) {
             EqCurveView view(kEqCurveRect, panel);
             view.setLowFreq(1500.0f);
             view.setLowGain(12.0f);
             view.setHighFreq(1000.0f);
             view.setHighGain(12.0f);
             view.draw(&canvas);
         }},
        {"damping", kDampingRect, "Damping (Hz)", 70, [&](UiCanvas& canvas) {
             DampingView view(kDampingRect, panel);
             view.lowBandOn = view.highBandOn = true;
             view.lowDecay = view.highDecay = 2.0f;
             view.draw(&canvas);
         }},
    };
    constexpr std::uint32_t kLabel = 0x0f8fcf;  // (15, 143, 207)
    constexpr std::uint32_t kRing = 0x061019;   // (6, 16, 25), the screens' dark
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kOutside);
        {
            UiCanvas canvas(image);
            c.draw(canvas);
        }
        // Where the glyphs are: the same line in white on black, as a coverage map.
        std::vector<std::uint32_t> inkPixels(kImageWidth * kImageHeight, 0);
        UiPixelImage inkImage{inkPixels.data(), kImageWidth, kImageHeight, kImageWidth};
        {
            UiCanvas ink(inkImage);
            ink.setFont(kFont9);
            ink.setTextColor(colorWhite);
            ink.drawText(c.text, UiRect(c.rect.left, c.rect.top, c.rect.left + c.width, c.rect.top + 12), false,
                         UiTextAlign::Left);
        }
        const auto coverage = [&](int x, int y) { return (inkPixels[static_cast<std::size_t>(y * kImageWidth + x)] & 0xff) / 255.0; };
        int core = 0;
        int around = 0;
        int fillUnder = 0;  // pixels of the label's box well away from its glyphs that show fill
        double worst = 100.0;
        for (int y = c.rect.top; y < c.rect.top + 12; ++y) {
            for (int x = c.rect.left; x < c.rect.left + c.width; ++x) {
                const double ink = coverage(x, y);
                if (ink >= 0.5) {
                    // The glyphs are the label's colour laid over the ring by their coverage.
                    ++core;
                    for (int shift : {16, 8, 0}) {
                        const double expected = (kRing >> shift & 0xff) + ink * (static_cast<int>(kLabel >> shift & 0xff) -
                                                                                  static_cast<int>(kRing >> shift & 0xff));
                        EXPECT_NEAR(static_cast<double>(at(x, y) >> shift & 0xff), expected, 3.0)
                            << c.name << " glyph at " << x << "," << y;
                    }
                    continue;
                }
                if (coverage(x, y) > 0.0)
                    continue;
                bool clear = true;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx)
                        clear = clear && coverage(x + dx, y + dy) == 0.0;
                fillUnder += clear && luminance(at(x, y)) > 2.0 * luminance(kScreen);
                // A pixel right next to a glyph's ink: what the label is read against.
                bool next = false;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    next = next || coverage(x + dx, y + dy) >= 0.5;
                if (!next || !c.rect.containsPixel(x, y))
                    continue;
                ++around;
                worst = std::min(worst, contrast(kLabel, at(x, y)));
            }
        }
        EXPECT_GT(core, 100) << c.name;
        EXPECT_GT(around, 100) << c.name;
        EXPECT_GE(worst, 4.5) << c.name << ": the label's colour against the pixels next to its glyphs";
        // The setting does put the graph under the label (where the ring does not reach).
        EXPECT_GT(fillUnder, 30) << c.name;
    }
}

// ---- Any setting ------------------------------------------------------------------------------

TEST_F(GraphViewTest, NoSettingDrawsOutsideItsView)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f, -1.0f, 1e-40f};
    for (float v : values) {
        for (int member = 0; member < 5; ++member) {
            const std::string name = "value " + std::to_string(v) + ", member " + std::to_string(member);
            std::fill(pixels.begin(), pixels.end(), kOutside);
            EqCurveView eq(kEqCurveRect, panel);
            if (member == 0) eq.setLowFreq(v);
            if (member == 1) eq.setLowGain(v);
            if (member == 2) eq.setHighFreq(v);
            if (member == 3) eq.setHighGain(v);
            draw(eq);
            expectNothingOutside(kEqCurveRect, "eq " + name);

            std::fill(pixels.begin(), pixels.end(), kOutside);
            DampingView damping(kDampingRect, panel);
            damping.lowBandOn = damping.highBandOn = true;
            float* dampingMembers[] = {&damping.lowCrossover, &damping.highCrossover, &damping.lowDecay,
                                       &damping.highDecay, &damping.lowDecay};
            *dampingMembers[member] = v;
            draw(damping);
            expectNothingOutside(kDampingRect, "damping " + name);

            std::fill(pixels.begin(), pixels.end(), kOutside);
            DecayResponseView response(kDecayResponseRect, panel);
            float* responseMembers[] = {&response.predelay, &response.decayTime, &response.quality,
                                        &response.density, &response.mix};
            *responseMembers[member] = v;
            draw(response);
            expectNothingOutside(kDecayResponseRect, "time response " + name);
        }
    }
}

} // namespace
