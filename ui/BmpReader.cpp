/*
 * Turns the bytes of an uncompressed BMP into 0x00RRGGBB pixels, top row first. All checking is
 * done in one pass, parse, which fills a Layout with the size, row length, data offset and
 * palette. inspect stops there and reports only the size, while decode goes on to the pixel loop.
 * Because both use the same pass, a file that inspect accepts is also one decode accepts, and the
 * loop can index the data without further tests.
 */
#include "ui/BmpReader.h"

#include <utility>

namespace tessivane {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCompressionNone = 0;

// Little-endian fields, read only after the caller checked they lie inside the data.
std::uint32_t u16(const std::uint8_t* p) noexcept { return p[0] | (std::uint32_t{p[1]} << 8); }
// Each byte is widened to 32 unsigned bits before the shift: as a plain int, a top byte of 0x80 or
// more shifted by 24 would reach the sign bit.
std::uint32_t u32(const std::uint8_t* p) noexcept
{
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
// The same bits read as signed, so ff ff ff ff is -1; a top-down image is recognised by such a
// negative height.
std::int32_t i32(const std::uint8_t* p) noexcept { return static_cast<std::int32_t>(u32(p)); }

// The file stores blue, green, red: bytes 10 20 30 (hex) become 0x302010. A fourth palette byte is
// ignored.
constexpr std::uint32_t bgr(const std::uint8_t* p) noexcept
{
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

bool knownHeaderSize(std::uint32_t size) noexcept
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

}  // namespace

namespace {

// What the checks found: everything the pixel loop needs.
struct Layout {
    int width = 0;
    int height = 0;
    std::uint32_t bits = 0;
    bool topDown = false;
    std::uint64_t dataOffset = 0;
    // Bytes from one row to the next in the file, padding included.
    std::uint64_t rowBytes = 0;
    // Room for any 8-bit index. Entries the file does not supply stay 0, so a pixel that names one
    // comes out black.
    std::uint32_t palette[256] = {};
};

// On false the layout may be half filled (the palette is written before the last checks), so
// callers must not use it.
bool parse(const std::uint8_t* data, std::size_t size, Layout& layout) noexcept
{
    // 26 bytes are the file header plus the smallest info header, enough for the two reads that
    // follow.
    if (!data || size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint64_t dataOffset = u32(data + 10);
    const std::uint32_t headerSize = u32(data + kFileHeaderSize);
    // Once this holds, every header field read below lies inside the data.
    if (!knownHeaderSize(headerSize) || kFileHeaderSize + headerSize > size)
        return false;
    const std::uint8_t* h = data + kFileHeaderSize;

    // The two header forms: the old 12-byte core header and the 40-byte info header (with its
    // later extensions, whose extra fields an uncompressed image does not need).
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kCompressionNone;
    std::uint64_t colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    if (headerSize == 12) {
        // The core header's sizes are unsigned 16-bit values, so such an image is never top-down.
        width = u16(h + 4);
        height = u16(h + 6);
        planes = u16(h + 8);
        bits = u16(h + 10);
        paletteEntrySize = 3;
    } else {
        width = i32(h + 4);
        height = i32(h + 8);
        planes = u16(h + 12);
        bits = u16(h + 14);
        compression = u32(h + 16);
        colorsUsed = u32(h + 32);
    }
    // Negated in 64 bits, since -2147483648 has no positive counterpart in 32.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (planes != 1 || compression != kCompressionNone || width <= 0 || height <= 0 ||
        width > bmp_reader::kMaxSide || height > bmp_reader::kMaxSide)
        return false;
    if (bits != 4 && bits != 8 && bits != 24)
        return false;

    // Palette: right after the header, as many entries as used (all when 0), at most 2^bits.
    if (bits <= 8) {
        const std::uint64_t maxColors = std::uint64_t{1} << bits;
        if (colorsUsed == 0)
            colorsUsed = maxColors;
        // Also keeps the loop below inside the 256 palette entries.
        if (colorsUsed > maxColors)
            return false;
        const std::uint64_t paletteStart = kFileHeaderSize + headerSize;
        const std::uint64_t paletteEnd = paletteStart + colorsUsed * paletteEntrySize;
        // The palette must end before the pixels start. With a 40-byte header, 8 bits and a colour
        // count of 0 it ends at 14 + 40 + 256 * 4 = 1078.
        if (paletteEnd > size || paletteEnd > dataOffset)
            return false;
        for (std::uint64_t i = 0; i < colorsUsed; ++i)
            layout.palette[i] = bgr(data + paletteStart + i * paletteEntrySize);
    }

    // Pixel rows: each padded to 4 bytes, bottom row first unless the height is negative.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // Width 5 at 24 bits needs 15 bytes and is padded to (120 + 31) / 32 * 4 = 16. With both sides
    // at most kMaxSide the product is far from overflowing.
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
    // The offset is compared with size first, so that the subtraction cannot wrap around.
    if (dataOffset < kFileHeaderSize + headerSize || dataOffset > size ||
        pixelBytes > size - dataOffset)
        return false;

    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.bits = bits;
    layout.topDown = topDown;
    layout.dataOffset = dataOffset;
    layout.rowBytes = rowBytes;
    return true;
}

}  // namespace

bool bmp_reader::inspect(const std::uint8_t* data, std::size_t size, int& width, int& height) noexcept
{
    Layout layout;
    width = height = 0;
    if (!parse(data, size, layout))
        return false;
    width = layout.width;
    height = layout.height;
    return true;
}

// The image is emptied first and filled last, so it stays empty on false and also when the pixel
// buffer cannot be allocated, which throws.
bool bmp_reader::decode(const std::uint8_t* data, std::size_t size, BmpImage& image)
{
    image = BmpImage{};
    Layout layout;
    if (!parse(data, size, layout))
        return false;
    const int w = layout.width;
    const int ht = layout.height;
    const std::uint32_t* const palette = layout.palette;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(ht));
    for (int y = 0; y < ht; ++y) {
        // Bottom-up with height 3: output row 0 comes from file row 2.
        const int fileRow = layout.topDown ? y : ht - 1 - y;
        const std::uint8_t* row = data + layout.dataOffset + static_cast<std::uint64_t>(fileRow) * layout.rowBytes;
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            switch (layout.bits) {
            case 4: {
                // Two pixels share a byte, the left one in the high half: 0x3a gives index 3, then
                // 10.
                const std::uint8_t pair = row[x / 2];
                out[x] = palette[x % 2 == 0 ? pair >> 4 : pair & 0x0f];
                break;
            }
            case 8:
                out[x] = palette[row[x]];
                break;
            default:
                out[x] = bgr(row + 3 * x);
                break;
            }
        }
    }
    image.width = w;
    image.height = ht;
    image.pixels = std::move(pixels);
    return true;
}

} // namespace tessivane
