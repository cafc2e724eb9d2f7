// Every bitmap has the size, pixel format, palette and number of images that the editor's
// bitmap table gives it, read from the bytes embedded in the program and loaded through
// UiBitmap as the editor loads them.

#include "tests/artwork/ArtworkBitmaps.h"
#include "ui/UiResource.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace tessivane;

namespace {

// The height is that of one image, so a file's full height is imageHeight * images: 39 * 51 = 1989
// for id 505.
struct TableRow {
    int id;
    int width;
    int imageHeight;
    int images;  // stacked from the top
    int bits;
};

constexpr TableRow kTable[] = {
    {500, 633, 291, 1, 8},  {501, 26, 26, 2, 8},  {502, 26, 26, 2, 8},  {503, 28, 55, 2, 8},
    {504, 28, 61, 2, 8},    {505, 39, 39, 51, 8}, {506, 39, 39, 51, 8}, {507, 39, 39, 51, 8},
    {508, 39, 39, 51, 8},   {509, 39, 39, 51, 8}, {510, 39, 39, 51, 8}, {511, 39, 39, 51, 8},
    {512, 39, 39, 51, 8},   {513, 39, 39, 51, 8}, {514, 39, 39, 51, 8}, {515, 39, 39, 51, 8},
    {516, 39, 39, 51, 8},   {517, 39, 39, 51, 8}, {518, 39, 39, 51, 8}, {519, 248, 53, 1, 4},
};

// Little-endian reads put together byte by byte, so neither the machine's byte order nor the
// alignment of the data matters. The bytes 36 04 00 00 (hex) give 0x436 = 1078.
std::uint32_t u16(const std::uint8_t* p) { return p[0] | std::uint32_t{p[1]} << 8; }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

TEST(ArtworkTable, EmbedsTheTwentyBitmapsAndNothingElse)
{
    const UiResourceTable& table = uiEmbeddedResources();
    // With the count fixed at twenty, finding each of the table's twenty distinct ids leaves no
    // room for another.
    ASSERT_EQ(table.count, 20);
    for (const TableRow& row : kTable)
        EXPECT_NE(uiFindResource(row.id), nullptr) << row.id;
}

TEST(ArtworkTable, EveryFileHasTheFormatOfItsTableRow)
{
    for (const TableRow& row : kTable) {
        SCOPED_TRACE(row.id);
        const UiResource* r = uiFindResource(row.id);
        ASSERT_NE(r, nullptr);
        // The two headers take 14 + 40 bytes. This must stop the test, because the reads below go
        // up to offset 49 without checking the size again.
        ASSERT_GE(r->size, 54u);
        const std::uint8_t* d = r->data;
        const std::uint32_t colours = 1u << row.bits;
        // BMP rows are padded to a multiple of four bytes: 39 pixels of 8 bits give (312 + 31) /
        // 32 * 4 = 40, and 248 pixels of 4 bits give 124.
        const std::uint32_t rowBytes = (static_cast<std::uint32_t>(row.width) * static_cast<std::uint32_t>(row.bits) + 31) / 32 * 4;
        EXPECT_EQ(d[0], 'B');
        EXPECT_EQ(d[1], 'M');
        EXPECT_EQ(u32(d + 2), r->size) << "file size field";
        EXPECT_EQ(u32(d + 14), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(static_cast<std::int32_t>(u32(d + 18)), row.width);
        // The field is signed, and a negative height would mean rows stored from the top down.
        EXPECT_EQ(static_cast<std::int32_t>(u32(d + 22)), row.imageHeight * row.images) << "positive: bottom-up rows";
        EXPECT_EQ(u16(d + 26), 1u) << "planes";
        EXPECT_EQ(u16(d + 28), static_cast<std::uint32_t>(row.bits));
        EXPECT_EQ(u32(d + 30), 0u) << "uncompressed";
        EXPECT_EQ(u32(d + 46), colours) << "palette entries";
        EXPECT_EQ(u32(d + 10), 14 + 40 + 4 * colours) << "pixels right after the palette";
        // For id 501 this is 54 + 1024 + 28 * 52 = 2534 bytes, so trailing bytes fail as well as
        // missing ones.
        EXPECT_EQ(r->size, 14 + 40 + 4 * colours + rowBytes * static_cast<std::uint32_t>(row.imageHeight * row.images));
    }
}

TEST(ArtworkTable, UiBitmapLoadsEachWithTheSizeOfItsImages)
{
    for (const TableRow& row : kTable) {
        SCOPED_TRACE(row.id);
        LoadedBitmap bitmap(row.id);
        ASSERT_TRUE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), row.width);
        EXPECT_EQ(bitmap->getHeight(), row.imageHeight * row.images);
    }
}

}  // namespace
