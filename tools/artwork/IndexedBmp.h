#pragma once

// Writes a palette image as a Windows BMP: 14-byte file header, 40-byte info header, a palette
// of 2^bits entries (B, G, R, 0), uncompressed bottom-up rows padded to 4 bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace tessivane {

struct IndexedBmp {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;                  // 8 or 4
    std::vector<std::uint32_t> palette;    // 0x00RRGGBB; padded with black to 2^bits
    std::vector<std::uint8_t> indices;     // rows top to bottom

    std::vector<std::uint8_t> encode() const;
    // False when the file cannot be written.
    bool write(const std::string& path) const;
};

} // namespace tessivane
