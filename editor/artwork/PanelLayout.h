#pragma once

// Where everything sits on the panel, as the artwork needs it: the editor's own layout table
// (editor/EditorLayout.h: screens, knobs, read-outs, lamps, switches, about hot spot and picture)
// seen as boxes, with the file name and legend of each picture, and the axis formulas of the
// three graph views, so that the printed labels and grid lines fall on the rows and columns the
// views draw.

#include "editor/EditorLayout.h"

#include <array>
#include <cmath>

namespace tessivane {

struct Box {
    int left;
    int top;
    int right;
    int bottom;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr double centerX() const { return 0.5 * (left + right); }
    constexpr double centerY() const { return 0.5 * (top + bottom); }
};

namespace layout {

constexpr Box boxOf(const UiRect& r) { return {r.left, r.top, r.right, r.bottom}; }

inline constexpr int kPanelWidth = editor_layout::kPanelWidth;
inline constexpr int kPanelHeight = editor_layout::kPanelHeight;

inline constexpr Box kTimeScreen = boxOf(editor_layout::kDecayResponseRect);
inline constexpr Box kEqScreen = boxOf(editor_layout::kEqCurveRect);
inline constexpr Box kDampingScreen = boxOf(editor_layout::kDampingRect);

inline constexpr int kKnobSide = editor_layout::kKnobSize;
inline constexpr int kKnobFrames = editor_layout::kKnobFrames;

struct KnobPlace {
    int resourceId;
    const char* file;
    const char* legend;
    int left;
    int top;

    constexpr editor_layout::KnobPlace place() const { return {0, left, top, resourceId}; }
    constexpr Box box() const { return boxOf(editor_layout::knobRect(place())); }
    // The value read-out above the knob.
    constexpr Box readout() const { return boxOf(editor_layout::displayRect(place())); }
};

// The film strip `id` with its file and legend, at the place of the editor's knob that draws it.
constexpr KnobPlace knobPicture(int id, const char* file, const char* legend)
{
    const editor_layout::KnobPlace& knob = editor_layout::knobOfStrip(id);
    return {id, file, legend, knob.left, knob.top};
}

inline constexpr std::array<KnobPlace, editor_layout::kKnobCount> kKnobs{{
    knobPicture(505, "knob_predelay.bmp", "PREDELAY"),
    knobPicture(506, "knob_density.bmp", "DENSITY"),
    knobPicture(507, "knob_high_freq.bmp", "CENTER"),
    knobPicture(508, "knob_high_gain.bmp", "GAIN"),
    knobPicture(509, "knob_high_xover.bmp", "XOVER"),
    knobPicture(510, "knob_decay_high.bmp", "DECAY"),
    knobPicture(511, "knob_mix.bmp", "MIX"),
    knobPicture(512, "knob_decay_time.bmp", "DECAY"),
    knobPicture(513, "knob_quality.bmp", "QUALITY"),
    knobPicture(514, "knob_low_freq.bmp", "CENTER"),
    knobPicture(515, "knob_low_gain.bmp", "GAIN"),
    knobPicture(516, "knob_low_xover.bmp", "XOVER"),
    knobPicture(517, "knob_decay_low.bmp", "DECAY"),
    knobPicture(518, "knob_output.bmp", "LEVEL"),
}};

// Lamps: two images of 26 x 26 (dark, lit). Switches: two images (lever up = on, down = off).
struct SwitchPlace {
    int lampId;
    const char* lampFile;
    Box lamp;
    int toggleId;
    const char* toggleFile;
    Box toggle;
};

// The band `i` of the editor's tables (0 High Band, 1 Low Band) with its files.
constexpr SwitchPlace bandPictures(int i, const char* lampFile, const char* toggleFile)
{
    const editor_layout::LampPlace& lamp = editor_layout::kLamps[i];
    const editor_layout::SwitchPlace& toggle = editor_layout::kSwitches[i];
    return {lamp.bitmap, lampFile, boxOf(lamp.rect), toggle.bitmap, toggleFile, boxOf(toggle.rect)};
}

inline constexpr std::array<SwitchPlace, 2> kSwitches{{
    bandPictures(0, "lamp_high.bmp", "toggle_high.bmp"),
    bandPictures(1, "lamp_low.bmp", "toggle_low.bmp"),
}};

inline constexpr int kPanelId = editor_layout::kPanelBitmap;
inline constexpr const char* kPanelFile = "panel.bmp";
inline constexpr int kAboutId = editor_layout::kAboutBitmap;
inline constexpr const char* kAboutFile = "about.bmp";
inline constexpr int kAboutWidth = editor_layout::kAboutPicture.width();
inline constexpr int kAboutHeight = editor_layout::kAboutPicture.height();
inline constexpr Box kAboutHotSpot = boxOf(editor_layout::kAboutHotSpot);

// Axis labels of the screens.
inline constexpr std::array<double, 10> kFrequencies{30, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
inline constexpr std::array<const char*, 10> kFrequencyLabels{"30", "60", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
inline constexpr std::array<double, 4> kGains{12, 0, -12, -24};
inline constexpr std::array<const char*, 4> kGainLabels{"12", "0", "-12", "-24"};
inline constexpr std::array<double, 5> kMultipliers{2, 1.5, 1, 0.5, 0.1};
inline constexpr std::array<const char*, 5> kMultiplierLabels{"2", "1.5", "1", "0.5", "0.1"};
inline constexpr int kTimeStepMs = 50;
inline constexpr int kTimeEndMs = 400;

// The views place a shelf centre or crossover f at left + floor((pos(f) - 0.01) * W); the
// labels take the same shift, so that a knob set to 1 kHz puts its marker on the "1k" line.
inline int frequencyColumn(const Box& screen, double hz)
{
    const double pos = std::log(0.05 * hz) * 0.14426950408889633 - 0.01;
    return screen.left + static_cast<int>(std::floor(pos * screen.width()));
}

// The equaliser's gain g is drawn at bottom - floor((24 + g) * H / 36).
inline int gainRow(const Box& screen, double db)
{
    const double pixelsPerDb = screen.height() * (1.0 / 36.0);
    return screen.bottom - static_cast<int>(std::floor((24.0 + db) * pixelsPerDb));
}

// The damping view's multiplier m (a 32-bit float there) is drawn at bottom - floor(m * H / 2).
inline int multiplierRow(const Box& screen, double multiplier)
{
    const double pixelsPerUnit = 0.5 * screen.height();
    return screen.bottom -
           static_cast<int>(std::floor(static_cast<double>(static_cast<float>(multiplier)) * pixelsPerUnit));
}

// The time-response view starts its envelope at column floor(left + t * 0.0025 * W).
inline int timeColumn(const Box& screen, double ms)
{
    return static_cast<int>(std::floor(screen.left + ms * 0.0025 * screen.width()));
}

}  // namespace layout

} // namespace tessivane
