#pragma once

// Our reader of Windows BMP files: uncompressed 4-, 8- and 24-bit images with a 12-, 40-, 52-,
// 56-, 108- or 124-byte header, bottom-up or top-down. The bytes come from outside, so every
// offset and size is checked; anything else, or any inconsistency, is refused.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessivane {

struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

namespace bmp_reader {
// The largest width or height accepted.
inline constexpr int kMaxSide = 16384;

// Checks `size` bytes as decode does and gives the image's size, without decoding the pixels.
bool inspect(const std::uint8_t* data, std::size_t size, int& width, int& height) noexcept;
// Decodes `size` bytes; false (and `image` empty) when they are not a BMP we read.
bool decode(const std::uint8_t* data, std::size_t size, BmpImage& image);
}  // namespace bmp_reader

} // namespace tessivane
