// Bitmaps: our BMP reader on 4-, 8- and 24-bit files (and on damaged ones, which it must refuse
// without reading out of bounds), the embedded resource table, reference counting, and opaque
// and transparent drawing with the mask rule.

#include "ui/BmpReader.h"
#include "ui/UiBitmap.h"
#include "ui/UiCanvas.h"
#include "ui/UiResource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace tessivane;

namespace {

// The formulas of tests/ui/bitmaps/make_bitmaps.py.
std::uint32_t paletteColour(int i)
{
    // 37, 91 and 13 are odd, so in every channel the 256 indices give 256 different values and a
    // wrong index cannot pass for the right one. Index 1 gives (48, 96, 213).
    return UiColor(static_cast<std::uint8_t>((37 * i + 11) % 256),
                   static_cast<std::uint8_t>((91 * i + 5) % 256),
                   static_cast<std::uint8_t>((13 * i + 200) % 256))
        .pixel();
}
// One step right moves the index by 3 and one row down by 5, so shifted columns or rows in the
// wrong order show up. With 12 colours, pixel (5, 2) has index 25 % 12 = 1.
std::uint32_t indexedPixel(int x, int y, int colours) { return paletteColour((x * 3 + y * 5) % colours); }
std::uint32_t directPixel(int x, int y)
{
    return UiColor(static_cast<std::uint8_t>((x * 40 + 3) % 256),
                   static_cast<std::uint8_t>((y * 60 + 7) % 256),
                   static_cast<std::uint8_t>((x * y * 17 + 101) % 256))
        .pixel();
}

struct FileCase {
    int id;
    const char* name;
    int width, height;
    int colours;  // 0: direct colour
};

// The ids are the numbers in the embedded resource table. In each file the rows need padding to
// reach a multiple of four bytes: five 4-bit pixels fill 3 bytes, three 24-bit ones 9, so a reader
// that ignored the padding would slip from the second row on.
const FileCase kFiles[] = {
    {1, "4-bit, odd width", 5, 3, 16},
    {2, "8-bit, bottom-up", 7, 4, 256},
    {3, "8-bit, top-down, 12 colours", 6, 3, 12},
    {4, "8-bit, core header", 3, 2, 256},
    {5, "24-bit, padded rows", 3, 2, 0},
};

TEST(BmpReader, DecodesEveryTestFileExactly)
{
    for (const FileCase& f : kFiles) {
        const UiResource* r = uiFindResource(f.id);
        ASSERT_NE(r, nullptr) << f.name;
        BmpImage image;
        ASSERT_TRUE(bmp_reader::decode(r->data, r->size, image)) << f.name;
        ASSERT_EQ(image.width, f.width) << f.name;
        ASSERT_EQ(image.height, f.height) << f.name;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const std::uint32_t expected =
                    f.colours ? indexedPixel(x, y, f.colours) : directPixel(x, y);
                // Decoded pixels are packed without padding, top row first, whichever way the file
                // stores its rows: in the bottom-up 7 x 4 file, (6, 3) is entry 27, the last.
                ASSERT_EQ(image.pixels[static_cast<std::size_t>(y * f.width + x)], expected)
                    << f.name << " at " << x << "," << y;
            }
    }
}

TEST(BmpReader, RefusesEveryTruncationOfEveryFile)
{
    for (const FileCase& f : kFiles) {
        const UiResource* r = uiFindResource(f.id);
        ASSERT_NE(r, nullptr);
        for (std::size_t n = 0; n < r->size; ++n) {
            // A copy of exactly n bytes, so that ASan sees any read past them.
            std::vector<std::uint8_t> cut(r->data, r->data + n);
            BmpImage image;
            EXPECT_FALSE(bmp_reader::decode(cut.data(), cut.size(), image)) << f.name << ", " << n << " bytes";
            EXPECT_EQ(image.width, 0);
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}

// Writes a little-endian field into a header.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(BmpReader, RefusesInconsistentHeaders)
{
    const UiResource* r = uiFindResource(2);  // 8-bit, 40-byte header
    ASSERT_NE(r, nullptr);
    const std::vector<std::uint8_t> good(r->data, r->data + r->size);
    struct Damage {
        const char* name;
        void (*apply)(std::vector<std::uint8_t>&);
    };
    // Each entry spoils one field, at its offset from the start of the file. 0xfffffff0 is -16
    // when read as signed; 0x80000000 has no positive counterpart in 32 bits, so it cannot be
    // negated into a row count; 257 colours are one more than an 8-bit index can reach; offset 60
    // lies six bytes behind the 54 bytes of headers, where palette entries still stand.
    const Damage damages[] = {
        {"signature", [](std::vector<std::uint8_t>& b) { b[0] = 'X'; }},
        {"header size", [](std::vector<std::uint8_t>& b) { put32(b, 14, 41); }},
        {"huge width", [](std::vector<std::uint8_t>& b) { put32(b, 18, 0x7fffffff); }},
        {"zero width", [](std::vector<std::uint8_t>& b) { put32(b, 18, 0); }},
        {"negative width", [](std::vector<std::uint8_t>& b) { put32(b, 18, 0xfffffff0); }},
        {"most negative height", [](std::vector<std::uint8_t>& b) { put32(b, 22, 0x80000000); }},
        {"more rows than data", [](std::vector<std::uint8_t>& b) { put32(b, 22, 40); }},
        {"planes", [](std::vector<std::uint8_t>& b) { put16(b, 26, 2); }},
        {"16 bits", [](std::vector<std::uint8_t>& b) { put16(b, 28, 16); }},
        {"run-length compressed", [](std::vector<std::uint8_t>& b) { put32(b, 30, 1); }},
        {"too many colours", [](std::vector<std::uint8_t>& b) { put32(b, 46, 257); }},
        {"data offset past the end", [](std::vector<std::uint8_t>& b) { put32(b, 10, 0xfffffff0); }},
        {"data offset inside the palette", [](std::vector<std::uint8_t>& b) { put32(b, 10, 60); }},
    };
    BmpImage image;
    // The undamaged file has to decode first, or the refusals below would prove nothing. Each
    // round then damages a fresh copy, so a refusal is owed to that one field.
    ASSERT_TRUE(bmp_reader::decode(good.data(), good.size(), image));
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> bad = good;
        d.apply(bad);
        EXPECT_FALSE(bmp_reader::decode(bad.data(), bad.size(), image)) << d.name;
    }
    EXPECT_FALSE(bmp_reader::decode(nullptr, 100, image));
}

TEST(BmpReader, SurvivesRandomDamage)
{
    // Whatever the bytes, the reader answers without reading outside them; when it accepts, the
    // picture has the size it reports.
    std::mt19937 random(1234);
    for (const FileCase& f : kFiles) {
        const UiResource* r = uiFindResource(f.id);
        ASSERT_NE(r, nullptr);
        for (int round = 0; round < 300; ++round) {
            std::vector<std::uint8_t> bytes(r->data, r->data + r->size);
            const int flips = 1 + static_cast<int>(random() % 4);
            // The overwritten bytes lie within the first 64, which include the 54 bytes of headers
            // in a file with a 40-byte header, so the damage falls mainly on the fields that steer
            // the decoder.
            for (int i = 0; i < flips; ++i)
                bytes[random() % std::min<std::size_t>(bytes.size(), 64)] = static_cast<std::uint8_t>(random());
            bytes.resize(bytes.size() - random() % 8);
            BmpImage image;
            // Either answer is fine here, since some damage leaves a valid picture. The factors
            // are widened before multiplying, so the product is not computed in int.
            if (bmp_reader::decode(bytes.data(), bytes.size(), image))
                EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
            else
                EXPECT_TRUE(image.pixels.empty());
        }
    }
}

// ---- resources and bitmaps

TEST(UiBitmapTest, LoadsFromTheEmbeddedTableByTheLow16BitsOfItsNumber)
{
    const UiResourceTable& table = uiEmbeddedResources();
    EXPECT_EQ(table.count, 5);
    // 0x10000 | 5 is 0x10005, whose low 16 bits pick entry 5, while getResourceId() returns the
    // number uncut. Column 3 is one past the last in a width of 3, and reading there gives 0.
    UiBitmap* bitmap = new UiBitmap(0x10000 | 5);
    EXPECT_EQ(bitmap->getResourceId(), 0x10005);
    EXPECT_EQ(bitmap->getWidth(), 3);
    EXPECT_EQ(bitmap->getHeight(), 2);
    EXPECT_EQ(bitmap->pixelAt(2, 1), directPixel(2, 1));
    EXPECT_EQ(bitmap->pixelAt(3, 0), 0u);
    bitmap->release();
}

TEST(UiBitmapTest, MissingResourceGivesAnEmptyBitmapThatDrawsNothing)
{
    EXPECT_EQ(uiFindResource(999), nullptr);
    UiBitmap* bitmap = new UiBitmap(999);
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getHeight(), 0);
    EXPECT_FALSE(bitmap->isLoaded());
    std::vector<std::uint32_t> pixels(16, 0x111111);
    UiPixelImage image{pixels.data(), 4, 4, 4};
    {
        UiCanvas canvas(image);
        bitmap->draw(&canvas, {0, 0, 4, 4});
        bitmap->drawTransparent(&canvas, {0, 0, 4, 4});
        EXPECT_TRUE(canvas.getTouched().isEmpty());
    }
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(16, 0x111111));
    bitmap->draw(nullptr, {0, 0, 4, 4});
    bitmap->release();
}

TEST(UiBitmapTest, ReferenceCountDestroysAtZero)
{
    // Under ASan a bitmap freed too early or never freed shows here.
    UiBitmap* bitmap = new UiBitmap(1);
    EXPECT_EQ(bitmap->getRefCount(), 1);
    bitmap->retain();
    bitmap->retain();
    EXPECT_EQ(bitmap->getRefCount(), 3);
    bitmap->release();
    bitmap->release();
    EXPECT_EQ(bitmap->getRefCount(), 1);
    EXPECT_EQ(bitmap->getWidth(), 5);
    bitmap->release();  // destroyed
}

class BitmapDrawTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kCanvas = 0x405060;
    BitmapDrawTest() : pixels(32 * 16, kCanvas), image{pixels.data(), 32, 16, 32} {}
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * 32 + x)]; }

    // Declared before image, because image takes pixels.data() and members are initialised in this
    // order. The vector must keep its size: a reallocation would leave image with an old pointer.
    std::vector<std::uint32_t> pixels;
    UiPixelImage image;
};

TEST_F(BitmapDrawTest, OpaqueDrawCopiesTheAreaFromTheSourcePoint)
{
    UiBitmap* bitmap = new UiBitmap(2);  // 7 x 4
    {
        UiCanvas canvas(image);
        // The target is 3 x 2, so columns 4 to 6 and rows 2 to 3 are copied: canvas (12, 6) shows
        // bitmap (6, 3), its last pixel. The loop checks the whole canvas, so a stray pixel
        // anywhere fails.
        bitmap->draw(&canvas, {10, 5, 13, 7}, {4, 2});
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 10 && x < 13 && y >= 5 && y < 7;
            ASSERT_EQ(at(x, y), inside ? indexedPixel(x - 10 + 4, y - 5 + 2, 256) : kCanvas) << x << "," << y;
        }
    // A rectangle reaching past the bitmap's edge copies only what the bitmap has.
    std::fill(pixels.begin(), pixels.end(), kCanvas);
    {
        UiCanvas canvas(image);
        // From (5, 1) the 7 x 4 bitmap has 2 columns and 3 rows left, so (1, 2) is the last pixel
        // copied, and (2, 0) and (0, 3) keep the canvas colour.
        bitmap->draw(&canvas, {0, 0, 20, 10}, {5, 1});
    }
    EXPECT_EQ(at(0, 0), indexedPixel(5, 1, 256));
    EXPECT_EQ(at(1, 2), indexedPixel(6, 3, 256));
    EXPECT_EQ(at(2, 0), kCanvas);
    EXPECT_EQ(at(0, 3), kCanvas);
    bitmap->release();
}

TEST_F(BitmapDrawTest, TransparentDrawLeavesOutExactlyPureWhite)
{
    const std::uint32_t white = colorTransparent.pixel();
    const std::uint32_t nearWhite = UiColor(254, 255, 255).pixel();
    const std::uint32_t source[] = {white, nearWhite, 0x000000, UiColor(255, 255, 254).pixel(),
                                    white, 0x123456};
    UiBitmap* bitmap = new UiBitmap(3, 2, source);
    // The mask is made by the first transparent draw, so it is absent here and present afterwards.
    EXPECT_FALSE(bitmap->hasMask());
    {
        UiCanvas canvas(image);
        bitmap->drawTransparent(&canvas, {4, 4, 7, 6});
    }
    EXPECT_TRUE(bitmap->hasMask());
    EXPECT_EQ(at(4, 4), kCanvas) << "(255, 255, 255) shows the canvas";
    EXPECT_EQ(at(5, 4), nearWhite) << "(254, 255, 255) is drawn";
    EXPECT_EQ(at(6, 4), 0x000000u);
    EXPECT_EQ(at(4, 5), UiColor(255, 255, 254).pixel());
    EXPECT_EQ(at(5, 5), kCanvas);
    EXPECT_EQ(at(6, 5), 0x123456u);
    // The bitmap itself is unchanged, and opaque drawing still shows its white.
    EXPECT_EQ(bitmap->pixelAt(0, 0), white);
    {
        UiCanvas canvas(image);
        bitmap->draw(&canvas, {4, 4, 7, 6});
    }
    EXPECT_EQ(at(4, 4), white);
    bitmap->release();
}

TEST_F(BitmapDrawTest, SourcePointsFarOutsideTheBitmapCopyNothing)
{
    UiBitmap* bitmap = new UiBitmap(2);
    {
        UiCanvas canvas(image);
        bitmap->draw(&canvas, {0, 0, 32, 16}, {2000000000, 0});
        bitmap->draw(&canvas, {0, 0, 32, 16}, {-2000000000, -2000000000});
        bitmap->drawTransparent(&canvas, {0, 0, 32, 16}, {0, 2000000000});
        // The target is 4,000,000,000 wide, more than a 32-bit int holds, so a plain int
        // difference of its edges would overflow. Image column 0 would match bitmap column
        // 2,000,000,000, far past its 7 columns.
        bitmap->draw(&canvas, {-2000000000, 0, 2000000000, 16}, {0, 0});
        EXPECT_TRUE(canvas.getTouched().isEmpty()) << "every copy lies outside the bitmap or the image";
    }
    EXPECT_EQ(at(0, 0), kCanvas);
    bitmap->release();
}

TEST_F(BitmapDrawTest, TransparentDrawHonoursSourcePointAndClip)
{
    const std::uint32_t w = colorTransparent.pixel();
    // A 4 x 1 strip of two 2 x 1 frames: frame 1 is (white, red).
    const std::uint32_t strip[] = {0x00ff00, 0x0000ff, w, 0xff0000};
    UiBitmap* bitmap = new UiBitmap(4, 1, strip);
    {
        UiCanvas canvas(image);
        canvas.setClipRect({0, 0, 11, 16});
        // Frame 1 starts at x = 2. The first draw puts its white at 10 and its red at 11, where
        // the clip has ended; the second, one to the left, puts red at 10, the last column inside.
        // A mask that ignored the source point would be read from frame 0, which has no white, and
        // (10, 0) and (9, 3) would turn white.
        bitmap->drawTransparent(&canvas, {10, 0, 12, 1}, {2, 0});
        bitmap->drawTransparent(&canvas, {9, 3, 11, 4}, {2, 0});
    }
    EXPECT_EQ(at(10, 0), kCanvas);
    EXPECT_EQ(at(11, 0), kCanvas) << "clipped";
    EXPECT_EQ(at(9, 3), kCanvas);
    EXPECT_EQ(at(10, 3), 0xff0000u);
    bitmap->release();
}

}  // namespace
