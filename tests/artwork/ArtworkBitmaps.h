#pragma once

// The editor's bitmaps as the tests load them: from the table embedded in the test program,
// through UiBitmap, with the places the editor puts them at.

#include "ui/UiBitmap.h"

#include <cstdint>

using namespace tessivane;

// Holds one reference to a bitmap loaded from the embedded resources.
class LoadedBitmap {
public:
    explicit LoadedBitmap(int id) : bitmap(new UiBitmap(id)) {}
    ~LoadedBitmap() { bitmap->release(); }
    LoadedBitmap(const LoadedBitmap&) = delete;
    LoadedBitmap& operator=(const LoadedBitmap&) = delete;

    const UiBitmap& operator*() const { return *bitmap; }
    const UiBitmap* operator->() const { return bitmap; }

private:
    UiBitmap* bitmap;
};

struct Place {
    int id;
    const char* name;
    int left;
    int top;
    int width;
    int height;  // of one image
};

// The editor's layout: knobs (51 images of 39 x 39), lamps (dark, lit), switches (on, off).
inline constexpr Place kKnobPlaces[] = {
    {505, "Predelay", 39, 121, 39, 39},   {506, "Density", 109, 121, 39, 39},
    {507, "High Freq", 185, 121, 39, 39}, {508, "High Gain", 255, 121, 39, 39},
    {509, "High XOver", 340, 121, 39, 39}, {510, "Decay High", 405, 121, 39, 39},
    {511, "Mix", 556, 121, 39, 39},       {512, "Decay Time", 39, 200, 39, 39},
    {513, "Quality", 109, 200, 39, 39},   {514, "Low Freq", 185, 200, 39, 39},
    {515, "Low Gain", 255, 200, 39, 39},  {516, "Low XOver", 340, 200, 39, 39},
    {517, "Decay Low", 405, 200, 39, 39}, {518, "Output", 556, 200, 39, 39},
};
inline constexpr Place kLampPlaces[] = {
    {501, "High Band lamp", 461, 127, 26, 26},
    {502, "Low Band lamp", 461, 206, 26, 26},
};
inline constexpr Place kSwitchPlaces[] = {
    {503, "High Band switch", 492, 114, 28, 55},
    {504, "Low Band switch", 492, 189, 28, 61},
};

inline int red(std::uint32_t c) { return static_cast<int>(c >> 16 & 0xff); }
inline int green(std::uint32_t c) { return static_cast<int>(c >> 8 & 0xff); }
inline int blue(std::uint32_t c) { return static_cast<int>(c & 0xff); }
inline double luma(std::uint32_t c) { return 0.299 * red(c) + 0.587 * green(c) + 0.114 * blue(c); }
