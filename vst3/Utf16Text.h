#pragma once

// Texts between our ASCII strings and VST 3's UTF-16 buffers, always bounded. [thread-safe]

#include "vst3/Vst3Base.h"

#include <cstddef>

namespace tessivane::vst3face {

/// Writes `text` into `out` (`capacity` units), zero-filling the rest: the host may compare
/// whole records. A longer text is cut so that the zero fits; a byte outside ASCII becomes '?'.
void copyToUtf16(const char* text, vst3::char16* out, std::size_t capacity) noexcept;

/// The same into an 8-bit buffer of `capacity` bytes.
void copyToChars(const char* text, char* out, std::size_t capacity) noexcept;

/// Reads the host's UTF-16 `text`, looking at no more than `maxUnits` units, into `out`
/// (`capacity` bytes with the zero). False when the text has no zero within `maxUnits`, does
/// not fit, or holds a character outside ASCII.
bool utf16ToAscii(const vst3::char16* text, std::size_t maxUnits, char* out, std::size_t capacity) noexcept;

} // namespace tessivane::vst3face
