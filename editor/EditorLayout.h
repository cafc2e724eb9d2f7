#pragma once

// The panel's layout: where every control and view of the editor sits, which bitmap it draws
// from and which parameter it stands for. Creation order is table order. The bitmap generator
// (tools/artwork, with the painters of editor/artwork) draws the panel from this same table.

#include "core/ParameterIndex.h"
#include "ui/UiRect.h"

namespace tessivane {

namespace editor_layout {

// Parameters by index, as every format numbers them.
using tessivane::kOutput;
using tessivane::kMix;
using tessivane::kQuality;
using tessivane::kDensity;
using tessivane::kPredelay;
using tessivane::kDecayTime;
using tessivane::kDecayLow;
using tessivane::kDecayHigh;
using tessivane::kLowXOver;
using tessivane::kHighXOver;
using tessivane::kLowBand;
using tessivane::kHighBand;
using tessivane::kLowFreq;
using tessivane::kLowGain;
using tessivane::kHighFreq;
using tessivane::kHighGain;
using tessivane::kNumParameters;

// Tags of the controls that stand for no parameter index of their own.
enum Tag : int {
    kHighBandSwitchTag = 16,
    kLowBandSwitchTag = 17,
    kHighBandLampTag = 18,
    kLowBandLampTag = 19,
    kAboutTag = 20,
};

// Bitmap resources.
enum Resource : int {
    kPanelBitmap = 500,
    kHighLampBitmap = 501,
    kLowLampBitmap = 502,
    kHighSwitchBitmap = 503,
    kLowSwitchBitmap = 504,
    kAboutBitmap = 519,
    kFirstControlBitmap = 501,
    kLastBitmap = 519,
};
inline constexpr int kControlBitmapCount = kLastBitmap - kFirstControlBitmap + 1;

// The panel picture (resource 500); the editor takes its size from the bitmap itself.
inline constexpr int kPanelWidth = 633;
inline constexpr int kPanelHeight = 291;

inline constexpr int kKnobCount = 14;
inline constexpr int kKnobSize = 39;
inline constexpr int kKnobFrames = 51;
inline constexpr int kDisplayWidth = 50;
inline constexpr int kDisplayHeight = 11;
inline constexpr int kLampImageHeight = 26;

struct KnobPlace {
    int parameter;
    int left;
    int top;
    int strip;  // film-strip resource
};

// Knobs, in creation order; each one's value display sits right above it, from 5 pixels left of
// the knob to 6 pixels right of it.
inline constexpr KnobPlace kKnobs[kKnobCount] = {
    {kPredelay, 39, 121, 505},
    {kDecayTime, 39, 200, 512},
    {kDensity, 109, 121, 506},
    {kQuality, 109, 200, 513},
    {kLowFreq, 185, 200, 514},
    {kLowGain, 255, 200, 515},
    {kHighFreq, 185, 121, 507},
    {kHighGain, 255, 121, 508},
    {kLowXOver, 340, 200, 516},
    {kDecayLow, 405, 200, 517},
    {kHighXOver, 340, 121, 509},
    {kDecayHigh, 405, 121, 510},
    {kMix, 556, 121, 511},
    {kOutput, 556, 200, 518},
};

constexpr UiRect knobRect(const KnobPlace& knob) noexcept
{
    return {knob.left, knob.top, knob.left + kKnobSize, knob.top + kKnobSize};
}

constexpr UiRect displayRect(const KnobPlace& knob) noexcept
{
    return {knob.left - 5, knob.top - kDisplayHeight, knob.left - 5 + kDisplayWidth, knob.top};
}

// The knob that draws from film strip `strip`; the first knob for an unknown strip.
constexpr const KnobPlace& knobOfStrip(int strip) noexcept
{
    for (const KnobPlace& knob : kKnobs)
        if (knob.strip == strip)
            return knob;
    return kKnobs[0];
}

struct SwitchPlace {
    int parameter;  // the band it switches (inverted: position 0, lever up, is on)
    int tag;
    UiRect rect;
    int bitmap;
    int imageHeight;
};

// High Band first, then Low Band; likewise the lamps.
inline constexpr SwitchPlace kSwitches[2] = {
    {kHighBand, kHighBandSwitchTag, {492, 114, 520, 169}, kHighSwitchBitmap, 55},
    {kLowBand, kLowBandSwitchTag, {492, 189, 520, 250}, kLowSwitchBitmap, 61},
};

struct LampPlace {
    int parameter;
    int tag;
    UiRect rect;
    int bitmap;
};

inline constexpr LampPlace kLamps[2] = {
    {kHighBand, kHighBandLampTag, {461, 127, 487, 153}, kHighLampBitmap},
    {kLowBand, kLowBandLampTag, {461, 206, 487, 232}, kLowLampBitmap},
};

// The three screens along the top.
inline constexpr UiRect kDecayResponseRect{40, 21, 198, 75};
inline constexpr UiRect kEqCurveRect{244, 21, 402, 75};
inline constexpr UiRect kDampingRect{441, 21, 599, 75};

// The maker's logo opens the about picture over the lower left of the panel.
inline constexpr UiRect kAboutHotSpot{25, 260, 130, 289};
inline constexpr UiRect kAboutPicture{15, 235, 263, 288};

} // namespace editor_layout

} // namespace tessivane
