/*
 * Copies text between 8-bit strings and fixed-size buffers, one unit at a time and without
 * allocating. The two outward copies replace what is not ASCII, while the inward one refuses it.
 */
#include "vst3/Utf16Text.h"

namespace tessivane::vst3face {

void copyToUtf16(const char* text, vst3::char16* out, std::size_t capacity) noexcept
{
    std::size_t n = 0;
    // `n + 1 < capacity` keeps one unit for the zero, and with a capacity of 0 nothing is written.
    if (text)
        for (; n + 1 < capacity && text[n]; ++n) {
            const auto c = static_cast<unsigned char>(text[n]);
            out[n] = c < 0x80 ? static_cast<vst3::char16>(c) : u'?';
        }
    for (; n < capacity; ++n)
        out[n] = 0;
}

void copyToChars(const char* text, char* out, std::size_t capacity) noexcept
{
    std::size_t n = 0;
    if (text)
        for (; n + 1 < capacity && text[n]; ++n)
            out[n] = static_cast<unsigned char>(text[n]) < 0x80 ? text[n] : '?';
    for (; n < capacity; ++n)
        out[n] = 0;
}

bool utf16ToAscii(const vst3::char16* text, std::size_t maxUnits, char* out, std::size_t capacity) noexcept
{
    if (!text || capacity == 0)
        return false;
    for (std::size_t n = 0; n < maxUnits; ++n) {
        const vst3::char16 c = text[n];
        if (c == 0) {
            out[n] = '\0';
            return true;
        }
        // Stopping here keeps out[n] in range for the zero too: a capacity of 4 takes three
        // characters.
        if (c >= 0x80 || n + 1 >= capacity)
            break;
        out[n] = static_cast<char>(c);
    }
    out[0] = '\0';
    return false;
}

} // namespace tessivane::vst3face
