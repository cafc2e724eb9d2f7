/*
 * Turns a palette image into the bytes of an uncompressed BMP and writes them to disk. encode()
 * checks the image, then appends headers, palette and rows in file order; nothing is patched
 * afterwards, so the sizes are worked out first. write() encodes before it opens the file, so an
 * inconsistent image throws and leaves an existing file untouched, while an I/O failure is
 * reported as false.
 */
#include "tools/artwork/IndexedBmp.h"

#include <fstream>
#include <stdexcept>

namespace tessivane {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi

}  // namespace

std::vector<std::uint8_t> IndexedBmp::encode() const
{
    if ((bitsPerPixel != 8 && bitsPerPixel != 4) || width <= 0 || height <= 0 ||
        indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("IndexedBmp: inconsistent image");
    const std::uint32_t colors = 1u << bitsPerPixel;
    if (palette.size() > colors)
        throw std::invalid_argument("IndexedBmp: palette too large");
    // At 4 bits an index of 16 or more would spill into the neighbouring pixel's half of the byte.
    // An index past a short palette but below 2^bits passes and shows as black.
    for (std::uint8_t index : indices)
        if (index >= colors)
            throw std::invalid_argument("IndexedBmp: index outside the palette");

    // Rounds a row up to whole 32-bit words: 248 pixels at 4 bits are 992 bits, or 124 bytes, and
    // 633 at 8 bits are 5064 bits, or 636 bytes.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel) + 31) / 32 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    const std::uint32_t offset = 14 + 40 + colors * 4;

    std::vector<std::uint8_t> out;
    out.reserve(offset + pixelBytes);
    // File header.
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    // Info header.
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bitsPerPixel));
    put32(out, 0);  // no compression
    put32(out, pixelBytes);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, colors);
    put32(out, 0);
    // Palette.
    for (std::uint32_t k = 0; k < colors; ++k) {
        const std::uint32_t c = k < palette.size() ? palette[k] : 0;
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(0);
    }
    // Rows, bottom first.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // Starts zeroed, because the 4-bit case ORs two pixels into a byte, the left one in the
        // high half, and because the padding stays 0.
        std::vector<std::uint8_t> packedRow(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel == 8)
                packedRow[static_cast<std::size_t>(x)] = row[x];
            else
                packedRow[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? row[x] << 4 : row[x]);
        }
        out.insert(out.end(), packedRow.begin(), packedRow.end());
    }
    return out;
}

bool IndexedBmp::write(const std::string& path) const
{
    const std::vector<std::uint8_t> bytes = encode();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the state is tested only afterwards; it also covers a failed
    // open.
    file.close();
    return static_cast<bool>(file);
}

} // namespace tessivane
