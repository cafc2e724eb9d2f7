#pragma once

namespace tessivane {

// The fixed font table. An id outside 0 to 7 means font 0.
enum UiFontId : int {
    kFontBold12 = 0,
    kFont18 = 1,
    kFont14 = 2,
    kFont12 = 3,
    kFont11 = 4,
    kFont10 = 5,
    kFont9 = 6,  // the editor's value displays
    kFontSymbol13 = 7,
};

struct UiFontInfo {
    const char* face;  // fontconfig resolves "Arial" to Liberation Sans
    int size;          // pixels: the em size (a line is about 1.15 times as high)
    int weight;        // 400 normal, 700 bold
    bool decorative;   // the symbol face: decorative family, default pitch
};

inline constexpr int kFontCount = 8;

inline constexpr UiFontInfo kFontTable[kFontCount] = {
    {"Arial", 12, 700, false},
    {"Arial", 18, 400, false},
    {"Arial", 14, 400, false},
    {"Arial", 12, 400, false},
    {"Arial", 11, 400, false},
    {"Arial", 10, 400, false},
    {"Arial", 9, 400, false},
    {"Symbol", 13, 400, true},
};

constexpr const UiFontInfo& fontInfo(int id) noexcept
{
    return kFontTable[id >= 0 && id < kFontCount ? id : 0];
}

} // namespace tessivane
