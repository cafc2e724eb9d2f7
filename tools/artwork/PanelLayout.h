#pragma once

// Where everything sits on the panel: the editor's fixed rectangles (screens, knobs, value
// read-outs, lamps, switches, about hot spot) and the axis formulas of the three graph views,
// so that the printed labels and grid lines fall on the rows and columns the views draw.

#include <array>
#include <cmath>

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

inline constexpr int kPanelWidth = 633;
inline constexpr int kPanelHeight = 291;

inline constexpr Box kTimeScreen{40, 21, 198, 75};
inline constexpr Box kEqScreen{244, 21, 402, 75};
inline constexpr Box kDampingScreen{441, 21, 599, 75};

inline constexpr int kKnobSide = 39;
inline constexpr int kKnobFrames = 51;

struct KnobPlace {
    int resourceId;
    const char* file;
    const char* legend;
    int left;
    int top;

    constexpr Box box() const { return {left, top, left + kKnobSide, top + kKnobSide}; }
    // The value read-out above the knob: 5 pixels further left, 6 further right, 11 high.
    constexpr Box readout() const { return {left - 5, top - 11, left + kKnobSide + 6, top}; }
};

inline constexpr std::array<KnobPlace, 14> kKnobs{{
    {505, "knob_predelay.bmp", "PREDELAY", 39, 121},
    {506, "knob_density.bmp", "DENSITY", 109, 121},
    {507, "knob_high_freq.bmp", "CENTER", 185, 121},
    {508, "knob_high_gain.bmp", "GAIN", 255, 121},
    {509, "knob_high_xover.bmp", "XOVER", 340, 121},
    {510, "knob_decay_high.bmp", "DECAY", 405, 121},
    {511, "knob_mix.bmp", "MIX", 556, 121},
    {512, "knob_decay_time.bmp", "DECAY", 39, 200},
    {513, "knob_quality.bmp", "QUALITY", 109, 200},
    {514, "knob_low_freq.bmp", "CENTER", 185, 200},
    {515, "knob_low_gain.bmp", "GAIN", 255, 200},
    {516, "knob_low_xover.bmp", "XOVER", 340, 200},
    {517, "knob_decay_low.bmp", "DECAY", 405, 200},
    {518, "knob_output.bmp", "LEVEL", 556, 200},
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

inline constexpr std::array<SwitchPlace, 2> kSwitches{{
    {501, "lamp_high.bmp", {461, 127, 487, 153}, 503, "toggle_high.bmp", {492, 114, 520, 169}},
    {502, "lamp_low.bmp", {461, 206, 487, 232}, 504, "toggle_low.bmp", {492, 189, 520, 250}},
}};

inline constexpr int kPanelId = 500;
inline constexpr const char* kPanelFile = "panel.bmp";
inline constexpr int kAboutId = 519;
inline constexpr const char* kAboutFile = "about.bmp";
inline constexpr int kAboutWidth = 248;
inline constexpr int kAboutHeight = 53;
inline constexpr Box kAboutHotSpot{25, 260, 130, 289};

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
