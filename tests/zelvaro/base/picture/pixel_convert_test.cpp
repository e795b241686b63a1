// Row converters and the reduction of 24-bit pictures to 8 bits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "zelvaro/base/picture/pixel_convert.h"

namespace zelvaro {
namespace {

using Bytes = std::vector<uint8_t>;

// The calls share one output buffer, so each check looks just at the bytes its own call should
// have written.
TEST(PixelConvert, Converters)
{
    // Palette: black, white, red, blue (blue, green, red, 0 entries).
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    // The filler 0xEE shows which bytes a converter leaves alone.
    Bytes out(16, 0xEE);

    // Grey 128 becomes a set bit and 127 a clear one. The first pixel takes the highest bit, and
    // the unused bits must be cleared, hence 0x80 exactly.
    Convert24To1(out.data(), Bytes{128, 128, 128, 127, 127, 127}.data(), 2);
    EXPECT_EQ(out[0], 0x80);
    // 0xA0 is 1010 0000 in binary: white, black, white, without a palette.
    Convert1To24(out.data(), Bytes{0xA0}.data(), 3);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 9), (Bytes{255, 255, 255, 0, 0, 0, 255, 255, 255}));

    // The bytes form 0x7FFF, low byte first, so each 5-bit channel is 31. It is shifted up to 31 *
    // 8 = 248 and not stretched to 255.
    Convert16To24(out.data(), Bytes{0xFF, 0x7F}.data(), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{248, 248, 248}));
    Convert24To16(out.data(), Bytes{0x08, 0x10, 0xF8}.data(), 1); // blue 1, green 2, red 31
    EXPECT_EQ(out[0] | out[1] << 8, 31 << 10 | 2 << 5 | 1);

    // Index 200 does not fit in 4 bits and becomes 15; keeping its low bits would give 8. The odd
    // third pixel fills the high half of the second byte, with zero below it.
    Convert8To4(out.data(), Bytes{3, 200, 7}.data(), 3);
    EXPECT_EQ(out[0], 0x3F);
    EXPECT_EQ(out[1], 0x70);

    // Earlier calls wrote over the filler. It is restored to show that the fourth byte of each
    // 32-bit pixel is not touched.
    std::fill(out.begin(), out.end(), 0xEE);
    Convert24To32(out.data(), Bytes{1, 2, 3, 4, 5, 6}.data(), 2);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    Convert32To24(out.data(), Bytes{1, 2, 3, 9, 4, 5, 6, 9}.data(), 2);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{1, 2, 3, 4, 5, 6}));

    // Nearest entries: dark grey to black, pink to red, navy to blue.
    const Bytes colours = {30, 30, 30, 100, 80, 250, 200, 0, 0};
    Convert24To8(out.data(), colours.data(), 3, palette.data(), 4);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{0, 2, 3}));
    // The same indexes 0, 2 and 3, now two to a byte. The low half of the second byte belongs to
    // no pixel and is masked out.
    Convert24To4(out.data(), colours.data(), 3, palette.data(), 4);
    EXPECT_EQ(out[0], 0x02);
    EXPECT_EQ(out[1] & 0xF0, 0x30);
    // The last argument is the number of palette entries. Index 9 lies beyond the 4 given and must
    // come out black.
    Convert8To24(out.data(), Bytes{1, 3, 9}.data(), 3, palette.data(), 4);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 9), (Bytes{255, 255, 255, 255, 0, 0, 0, 0, 0})); // 9: no entry
    // The high half comes first: 2 is red, then 1 is white.
    Convert4To24(out.data(), Bytes{0x21}.data(), 2, palette.data(), 4);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0, 0, 255, 255, 255, 255}));
}

// Builds a 24-bit block from a function that returns 0xRRGGBB. Here y counts rows in memory, so y
// = 0 is the bottom row of the picture.
PackedDib Picture24(int width, int height, auto colour)
{
    _TDIB dib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = dib.Bits() + y * dib.RowBytes() + 3 * x;
            // Blue is stored first: 0xFF0000 becomes the bytes 0, 0, 255.
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
        }
    // Returns a copy of the block, since dib ends with this function.
    return *dib.GetHandle();
}

TEST(PixelConvert, ReduceTo8Bit)
{
    // Refused: nothing, 8 bits, compressed, a target above 8 bits.
    const PackedDib gradient = Picture24(61, 47, [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x + y) * 2); });
    EXPECT_TRUE(ReduceTo8Bit(nullptr, 16, 8, 1).empty());
    EXPECT_TRUE(ReduceTo8Bit(_TDIB(4, 4, 8).GetHandle(), 16, 8, 1).empty());
    // A copy is changed because gradient is needed intact further down. Byte 16 is the lowest byte
    // of the header's compression field.
    PackedDib compressed = gradient;
    compressed[16] = 1;
    EXPECT_TRUE(ReduceTo8Bit(&compressed, 16, 8, 1).empty());
    EXPECT_TRUE(ReduceTo8Bit(&gradient, 16, 24, 1).empty());

    // Four colours with 16 entries: each pixel finds an entry close to its
    // colour; entries 16-255 stay zero, the header says 256 colours.
    const uint32_t four[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Blocks of 10 x 15 pixels: at x = 35, y = 20 the index is (3 + 1) % 4 = 0, red.
    const PackedDib blocks = Picture24(40, 30, [&](int x, int y) { return four[(x / 10 + y / 15) % 4]; });
    for (int factor : {1, 10, 30}) {
        SCOPED_TRACE(factor);
        const PackedDib reduced = ReduceTo8Bit(&blocks, 16, 8, factor);
        ASSERT_FALSE(reduced.empty());
        _TDIB dib{PackedDib(reduced)};
        ASSERT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.BitCount(), 8);
        EXPECT_EQ(dib.Colors(), 256);
        EXPECT_EQ(dib.Width(), 40);
        for (int i = 16 * 4; i < 1024; ++i) EXPECT_EQ(dib.ColorTable()[i], 0) << i;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Both pictures are walked in memory order, so no row has to be flipped. The index
                // picks a 4-byte table entry, blue first.
                const uint8_t* e = dib.ColorTable() + 4 * dib.Bits()[y * dib.RowBytes() + x];
                const uint32_t c = four[(x / 10 + y / 15) % 4];
                const int d = std::abs(e[2] - int(c >> 16 & 255)) + std::abs(e[1] - int(c >> 8 & 255)) +
                              std::abs(e[0] - int(c & 255));
                // The limit is for the three channels together, so 16 each on average.
                ASSERT_LT(d, 48) << x << "," << y;
            }
    }
    // A gradient with 256 colours stays close on average; a tiny picture
    // (fewer than 100 samples) learns all the same.
    const PackedDib reduced = ReduceTo8Bit(&gradient, 256, 8, 1);
    _TDIB dib{PackedDib(reduced)}, source{PackedDib(gradient)};
    long error = 0;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) {
            // Each picture needs its own row length: 61 pixels take 64 bytes at 8 bits and 184 at
            // 24 bits.
            const uint8_t* e = dib.ColorTable() + 4 * dib.Bits()[y * dib.RowBytes() + x];
            const uint8_t* p = source.Bits() + y * source.RowBytes() + 3 * x;
            error += std::abs(e[0] - p[0]) + std::abs(e[1] - p[1]) + std::abs(e[2] - p[2]);
        }
    // The whole-number division drops the fraction, so the total error may reach just under 32 *
    // 2867 = 91,744.
    EXPECT_LT(error / (61 * 47), 32); // about 8 per channel
    const PackedDib tiny = Picture24(3, 2, [](int x, int) { return uint32_t(x * 100); });
    EXPECT_FALSE(ReduceTo8Bit(&tiny, 8, 8, 1).empty());
}

} // namespace
} // namespace zelvaro
