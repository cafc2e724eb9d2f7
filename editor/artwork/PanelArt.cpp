/*
 * Paints the panel background: brushed metal is computed pixel by pixel in physical size, then
 * Cairo draws edges, screws, screens, frames, knob seats and legends over it in panel coordinates.
 * Grid lines and their labels are built from the same lists of columns and rows, so they stay
 * aligned. Moving parts are left out; the knob and lamp strips crop this picture as their
 * background, so whatever is drawn at a part's place shows up in its cells.
 */
#include "editor/artwork/PanelArt.h"

#include "editor/artwork/Branding.h"
#include "editor/artwork/CairoImage.h"
#include "editor/artwork/Colors.h"
#include "editor/artwork/KnobArt.h"
#include "editor/artwork/Lettering.h"
#include "editor/artwork/PanelLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace tessivane {

namespace {

using layout::kPanelHeight;
using layout::kPanelWidth;

constexpr TextStyle kTitleStyle{10.0, true, 1.0};
constexpr TextStyle kNameStyle{9.0, false, 1.0};
constexpr TextStyle kAxisStyle{8.0, false, 0.0};
constexpr TextStyle kLegendStyle{8.0, true, 1.0};
constexpr TextStyle kProductStyle{20.0, false, 1.0};
constexpr TextStyle kTaglineStyle{7.5, true, 2.0};

struct Group {
    const char* title;
    Box frame;
};

// drawProductName takes its right edge from the entry at index 5, so OUTPUT has to stay last.
constexpr std::array<Group, 6> kGroups{{
    {"TIME RESPONSE", {25, 100, 164, 256}},
    {"HIGH SHELF", {171, 100, 309, 174}},
    {"LOW SHELF", {171, 182, 309, 256}},
    {"HIGH DAMPING", {316, 100, 541, 174}},
    {"LOW DAMPING", {316, 182, 541, 256}},
    {"OUTPUT", {547, 100, 607, 256}},
}};

// The band holding the screens and their labels.
constexpr Box kBay{18, 8, 615, 92};

std::uint32_t pack(double r, double g, double b)
{
    // Clamps before rounding so that a channel cannot spill into its neighbour's bits. The top
    // colour 47, 49, 53 packs to 0x2f3135.
    auto v = [](double c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 255.0))); };
    return v(r) << 16 | v(g) << 8 | v(b);
}

// Dark charcoal, a few percent lighter at the top, brushed vertically: every column has its
// own slight shade, drifting slowly along its length, with a fine grain on top.
// At another scale the grain is drawn per physical pixel (finer), the light and the slow drift
// follow the panel's coordinates.
RgbImage brushedMetal(UiScale scale)
{
    const int width = scale.toPhysical(kPanelWidth);
    const int height = scale.toPhysical(kPanelHeight);
    const double f = scale.factor();
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the first row to 1 in the last. At a larger scale the last physical rows
        // lie past panel row kPanelHeight - 1 (at factor 2, by half a row), so t is held at 1.
        const double t = scale.isOne() ? static_cast<double>(y) / (kPanelHeight - 1) : std::min(1.0, y / f / (kPanelHeight - 1));
        // The exponent makes the panel darken faster near the top: halfway down, light is already
        // 0.57, and red has gone from 47 to about 39.5.
        const double light = std::pow(t, 0.8);
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::uint32_t>(x);
            const double along = scale.isOne() ? y : y / f;
            // The fixed row 7 gives a column one constant shade, while the last term changes from
            // pixel to pixel. The weights add up to 3, so a channel moves by at most 3 levels, and
            // all three move by the same amount, which keeps the metal free of coloured specks.
            const double brush = 1.4 * paint::hashNoise(ux, 7, 1) + 1.1 * paint::smoothNoise(ux, along, 19.0, 2) +
                                 0.5 * paint::hashNoise(ux, static_cast<std::uint32_t>(y), 3);
            const double r = colors::kPanelTop.r + (colors::kPanelBottom.r - colors::kPanelTop.r) * light + brush;
            const double g = colors::kPanelTop.g + (colors::kPanelBottom.g - colors::kPanelTop.g) * light + brush;
            const double b = colors::kPanelTop.b + (colors::kPanelBottom.b - colors::kPanelTop.b) * light + brush;
            image.at(x, y) = pack(r, g, b);
        }
    }
    return image;
}

// A line one pixel wide along a pixel row or column, covering the pixels from end to end.
void hairline(cairo_t* cr, int x0, int y0, int x1, int y1, const Rgb& c, double alpha = 1.0)
{
    // The + 1 counts both end pixels: from 3 to 5 covers 3, 4 and 5. A filled rectangle on whole
    // coordinates stays sharp at 1x, where a stroke would need half-pixel offsets.
    cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1);
    paint::source(cr, c, alpha);
    cairo_fill(cr);
}

void fillBox(cairo_t* cr, const Box& b, const Rgb& c, double alpha = 1.0)
{
    cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
    paint::source(cr, c, alpha);
    cairo_fill(cr);
}

// An engraved line: a dark groove with a light lip one pixel below and to the right.
void engravedRect(cairo_t* cr, const Box& b, double radius, double gapFrom = 0, double gapTo = 0)
{
    // The light lip goes first, one pixel down and right, so that the dark groove drawn second
    // lies over it where they meet.
    for (int pass = 0; pass < 2; ++pass) {
        const double o = pass == 0 ? 1.0 : 0.0;
        cairo_save(cr);
        if (gapTo > gapFrom) {
            // Leave the top edge open where the title sits.
            cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
            cairo_rectangle(cr, gapFrom, b.top - 3 + o, gapTo - gapFrom, 6);
            // Even-odd keeps the panel area but cuts out the smaller rectangle inside it, so the
            // stroke misses the title. The restore at the end of the pass drops the clip;
            // otherwise the second pass would be clipped by both gaps.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
        }
        // The half pixels put the stroke on pixel centres, so at 1x it fills one row or column
        // instead of half-covering two.
        paint::roundedRect(cr, b.left + 0.5 + o, b.top + 0.5 + o, b.right - 0.5 + o, b.bottom - 0.5 + o, radius);
        cairo_set_line_width(cr, 1.0);
        if (pass == 0)
            paint::source(cr, colors::kEngraveLight, 0.55);
        else
            paint::source(cr, colors::kEngraveDark, 0.9);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// Light on the top and left, dark at the bottom and right. The lines overlap in the corners, and
// the dark ones, drawn later, dominate there.
void drawEdges(cairo_t* cr)
{
    hairline(cr, 0, 0, kPanelWidth - 1, 0, colors::kEdgeLight, 0.9);
    hairline(cr, 0, 1, kPanelWidth - 1, 1, colors::kEdgeLight, 0.25);
    hairline(cr, 0, 0, 0, kPanelHeight - 1, colors::kEdgeLight, 0.35);
    hairline(cr, 0, kPanelHeight - 1, kPanelWidth - 1, kPanelHeight - 1, colors::kEdgeDark, 0.95);
    hairline(cr, kPanelWidth - 1, 0, kPanelWidth - 1, kPanelHeight - 1, colors::kEdgeDark, 0.7);
}

void drawScrew(cairo_t* cr, double cx, double cy, double slotDegrees)
{
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx, cy + 1.0, 3.0, cx, cy + 1.0, 6.0);
    paint::stop(shadow, 0.0, {0, 0, 0}, 0.5);
    paint::stop(shadow, 1.0, {0, 0, 0}, 0.0);
    cairo_arc(cr, cx, cy + 1.0, 6.0, 0, 2 * M_PI);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    cairo_pattern_t* head = cairo_pattern_create_radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, 4.2);
    paint::stop(head, 0.0, {150, 153, 158});
    paint::stop(head, 1.0, {58, 60, 64});
    cairo_arc(cr, cx, cy, 4.2, 0, 2 * M_PI);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);

    const double a = paint::radians(slotDegrees);
    cairo_set_line_width(cr, 1.1);
    // The sine is added below the centre line, so the slot turns clockwise on screen, unlike the
    // knob's pointer. It reaches 3.2 from the centre in a head of radius 4.2.
    cairo_move_to(cr, cx - 3.2 * std::cos(a), cy - 3.2 * std::sin(a));
    cairo_line_to(cr, cx + 3.2 * std::cos(a), cy + 3.2 * std::sin(a));
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.06, 0.9);
    cairo_stroke(cr);
}

void drawBay(cairo_t* cr)
{
    paint::roundedRect(cr, kBay.left, kBay.top, kBay.right, kBay.bottom, 5.0);
    paint::source(cr, colors::kBayFill, 0.55);
    cairo_fill(cr);
    // Recessed: the shadow edge above and left, the lit edge below and right.
    cairo_save(cr);
    paint::roundedRect(cr, kBay.left + 0.5, kBay.top + 0.5, kBay.right - 0.5, kBay.bottom - 0.5, 5.0);
    cairo_set_line_width(cr, 1.0);
    // The gradient runs from top to bottom only, so both sides change alike: dark down to 55
    // percent of the height, y = 54.2, then towards light.
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, kBay.top, 0, kBay.bottom);
    paint::stop(edge, 0.0, colors::kEngraveDark, 0.95);
    paint::stop(edge, 0.55, colors::kEngraveDark, 0.6);
    paint::stop(edge, 1.0, colors::kEngraveLight, 0.7);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    cairo_restore(cr);
}

void drawScreen(cairo_t* cr, const Box& s, const std::vector<int>& columns, const std::vector<int>& rows)
{
    // The screen's light spills faintly onto the bezel around it.
    for (int d = 6; d >= 3; --d) {
        // The four rectangles overlap, so the glow grows towards the screen: 2.2 percent in the
        // outermost ring, about 8.5 percent where all four lie.
        paint::roundedRect(cr, s.left - d, s.top - d, s.right + d, s.bottom + d, d);
        paint::source(cr, colors::kViewLabel, 0.022);
        cairo_fill(cr);
    }
    // Recess: a soft shadow and a dark edge above and left, a light edge below and right.
    hairline(cr, s.left - 2, s.top - 2, s.right, s.top - 2, colors::kRecessDark, 0.35);
    hairline(cr, s.left - 2, s.top - 1, s.left - 2, s.bottom, colors::kRecessDark, 0.35);
    hairline(cr, s.left - 1, s.top - 1, s.right, s.top - 1, colors::kRecessDark);
    hairline(cr, s.left - 1, s.top, s.left - 1, s.bottom, colors::kRecessDark);
    hairline(cr, s.left, s.bottom, s.right, s.bottom, colors::kRecessLight);
    hairline(cr, s.right, s.top, s.right, s.bottom - 1, colors::kRecessLight);

    // Covers the part of the glow that fell inside the screen, so it must come before the grid.
    fillBox(cr, s, colors::kScreen);
    // The grid, on exactly the rows and columns of the labelled values.
    for (int x : columns)
        if (x > s.left && x < s.right - 1)
            hairline(cr, x, s.top, x, s.bottom - 1, colors::kScreenGrid);
    // As with the columns, a value on the screen's outermost pixels gets no line, only the label
    // that drawScreens adds, since the edge is already marked there.
    for (int y : rows)
        if (y > s.top && y < s.bottom - 1)
            hairline(cr, s.left, y, s.right - 1, y, colors::kScreenGrid);
    // The glass sits a little below the bezel: a faint shade along the top and left inside.
    hairline(cr, s.left, s.top, s.right - 1, s.top, {0, 0, 0}, 0.35);
    hairline(cr, s.left, s.top + 1, s.left, s.bottom - 1, {0, 0, 0}, 0.25);
}

// Digits centred on a pixel row: the baseline that puts their middle on the row's centre.
double baselineOnRow(int row) { return row + 4.0; }

void drawScreens(cairo_t* cr)
{
    using namespace layout;
    // Each list keeps the order of its value table, because the labels below are looked up by the
    // same index.
    std::vector<int> frequencyColumnsEq, frequencyColumnsDamping, timeColumns, gainRows, multiplierRows;
    for (double f : kFrequencies) {
        frequencyColumnsEq.push_back(frequencyColumn(kEqScreen, f));
        frequencyColumnsDamping.push_back(frequencyColumn(kDampingScreen, f));
    }
    // The end value is included if a step lands on it, and entry i stands for i * kTimeStepMs,
    // which the label text relies on.
    for (int t = 0; t <= kTimeEndMs; t += kTimeStepMs)
        timeColumns.push_back(timeColumn(kTimeScreen, t));
    for (double g : kGains)
        gainRows.push_back(gainRow(kEqScreen, g));
    for (double m : kMultipliers)
        multiplierRows.push_back(multiplierRow(kDampingScreen, m));

    drawScreen(cr, kTimeScreen, timeColumns, {});
    drawScreen(cr, kEqScreen, frequencyColumnsEq, gainRows);
    drawScreen(cr, kDampingScreen, frequencyColumnsDamping, multiplierRows);

    // Labels in the views' blue: below each screen at the label's column, on the left at its row.
    paint::source(cr, colors::kViewLabel);
    // One baseline for all three screens, taken from the time screen, so their bottoms must agree
    // for the labels to sit alike.
    const double below = kTimeScreen.bottom + 10.0;
    for (std::size_t i = 0; i < timeColumns.size(); ++i) {
        const std::string text = std::to_string(static_cast<int>(i) * kTimeStepMs);
        lettering::draw(cr, text.c_str(), timeColumns[i] + 0.5, below, kAxisStyle, TextAlign::Center);
    }
    for (std::size_t i = 0; i < kFrequencies.size(); ++i) {
        lettering::draw(cr, kFrequencyLabels[i], frequencyColumnsEq[i] + 0.5, below, kAxisStyle, TextAlign::Center);
        lettering::draw(cr, kFrequencyLabels[i], frequencyColumnsDamping[i] + 0.5, below, kAxisStyle, TextAlign::Center);
    }
    for (std::size_t i = 0; i < kGains.size(); ++i)
        lettering::draw(cr, kGainLabels[i], kEqScreen.left - 5.0, baselineOnRow(gainRows[i]), kAxisStyle, TextAlign::Right);
    for (std::size_t i = 0; i < kMultipliers.size(); ++i)
        lettering::draw(cr, kMultiplierLabels[i], kDampingScreen.left - 5.0, baselineOnRow(multiplierRows[i]), kAxisStyle,
                        TextAlign::Right);
}

void drawGroups(cairo_t* cr)
{
    for (const Group& group : kGroups) {
        const double width = lettering::width(cr, group.title, kTitleStyle);
        // Rounded in the same way as in lettering::draw, so the gap fits the text as drawn. A
        // title 80 wide centred on 94.5 starts at 54.5, rounded to 55, and the gap runs from 50 to
        // 140.
        const double left = std::round(group.frame.centerX() - 0.5 * width);
        engravedRect(cr, group.frame, 3.0, left - 5.0, left + width + 5.0);
        paint::source(cr, colors::kTitle);
        lettering::draw(cr, group.title, left, group.frame.top + 4.0, kTitleStyle);
    }
}

void drawReadout(cairo_t* cr, const Box& r)
{
    // A pale strip set into the panel: shaded above and left, lit below.
    hairline(cr, r.left - 1, r.top - 1, r.right - 1, r.top - 1, {0, 0, 0}, 0.55);
    hairline(cr, r.left - 1, r.top, r.left - 1, r.bottom - 1, {0, 0, 0}, 0.4);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
    paint::stop(fill, 0.0, colors::kReadout);
    paint::stop(fill, 1.0, {186, 191, 194});
    cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // This line and the three after it share the corners out between them, so no corner pixel is
    // painted twice, which would show with the translucent ones.
    hairline(cr, r.left, r.top, r.right - 1, r.top, colors::kReadoutTop);
    hairline(cr, r.left, r.top + 1, r.left, r.bottom - 1, colors::kReadoutTop, 0.6);
    hairline(cr, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, colors::kReadoutBottom);
    hairline(cr, r.right - 1, r.top + 1, r.right - 1, r.bottom - 2, colors::kReadoutBottom, 0.7);
}

void drawKnobParts(cairo_t* cr)
{
    for (const layout::KnobPlace& knob : layout::kKnobs) {
        const Box box = knob.box();
        // The seat only; the knob itself comes from the strips. It has to be here before they are
        // made, as each frame starts from these pixels.
        knob_art::drawSeat(cr, box.centerX(), box.centerY());
        drawReadout(cr, knob.readout());
        paint::source(cr, colors::kKnobName);
        lettering::draw(cr, knob.legend, box.centerX(), box.bottom + 10.0, kNameStyle, TextAlign::Center);
    }
}

void drawSwitchLegends(cairo_t* cr)
{
    for (const layout::SwitchPlace& s : layout::kSwitches) {
        const double x = s.toggle.right + 2.0;
        paint::source(cr, colors::kKnobName);
        lettering::draw(cr, "ON", x, s.toggle.top + 9.0, kLegendStyle);
        lettering::draw(cr, "OFF", x, s.toggle.bottom - 2.0, kLegendStyle);
    }
}

void drawProductName(cairo_t* cr)
{
    const double right = kGroups[5].frame.right;
    const double baseline = 282.0;
    paint::source(cr, colors::kProductName);
    // Right-aligned, so the returned left edge depends on the name's width; the tagline ends 10 to
    // the left of it and follows when the name or its size changes.
    const double nameLeft = lettering::draw(cr, branding::kProduct, right, baseline, kProductStyle, TextAlign::Right);
    paint::source(cr, colors::kViewLabel);
    lettering::draw(cr, "STEREO REVERB", nameLeft - 10.0, baseline - 1.0, kTaglineStyle, TextAlign::Right);
}

}  // namespace

RgbImage panel_art::paint(UiScale scale)
{
    CairoImage canvas(brushedMetal(scale));
    cairo_t* cr = canvas.context();
    // The metal already has physical size, so the scale is set only once it is in the canvas. From
    // here on the painters work in panel coordinates.
    if (!scale.isOne())
        cairo_scale(cr, scale.factor(), scale.factor());
    drawEdges(cr);
    drawScrew(cr, 7.5, 7.5, 30);
    drawScrew(cr, kPanelWidth - 7.5, 7.5, 120);
    drawScrew(cr, 7.5, kPanelHeight - 7.5, 75);
    drawScrew(cr, kPanelWidth - 7.5, kPanelHeight - 7.5, 160);
    // Goes before the screens, which the translucent bay would otherwise tint.
    drawBay(cr);
    drawScreens(cr);
    drawGroups(cr);
    drawKnobParts(cr);
    drawSwitchLegends(cr);
    branding::drawWordmark(cr, layout::kAboutHotSpot);
    drawProductName(cr);
    return canvas.image();
}

} // namespace tessivane
