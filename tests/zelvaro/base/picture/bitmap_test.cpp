// BMP reading and writing: fixture files built here for every header form,
// bit count and run-length code, read into the packed DIB, written back and
// read by Qt's own BMP reader as the outside oracle.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/temp_files.h"
#include "zelvaro/base/picture/bitmap.h"

namespace zelvaro {
namespace {

// Low byte first, as BMP files store numbers; bits above the lowest 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Negative sizes cast to unsigned come out in two's complement, as the header's signed fields
// expect.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Needs four readable bytes. Only the top byte is cast, because shifting it by 24 as an int could
// run into the sign bit.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// What a fixture file holds.
struct Fixture {
    // The size decides the header form in Build: 12 gives the short core form, any other size a
    // cut of the longer one.
    int headerSize = 40;
    int width = 5, height = 3, bitCount = 8;
    int compression = 0;
    uint32_t colorsUsed = 0;      // written into the header (when it reaches that far)
    int paletteEntries = -1;      // -1: 2^bits below 16 bits, else none
    std::vector<uint8_t> masks;   // bit-field masks after the header
    std::vector<uint8_t> pixels;  // file pixel data; empty: built from Index/Rgb
};

// Shortens the case tables; paletteEntries and pixels keep their defaults and are set afterwards
// where a test needs them.
Fixture F(int headerSize, int width, int height, int bitCount, int compression = 0, uint32_t colorsUsed = 0,
          std::vector<uint8_t> masks = {})
{
    Fixture f;
    f.headerSize = headerSize;
    f.width = width;
    f.height = height;
    f.bitCount = bitCount;
    f.compression = compression;
    f.colorsUsed = colorsUsed;
    f.masks = std::move(masks);
    return f;
}

// An explicit count wins, then the header's colours used, then the full range of the bit count: 8
// bits give 256, or 17 when 17 are used. From 16 bits up the default is 0, and since Index takes a
// remainder by this count, it may be called only for pictures with a palette.
int PaletteEntries(const Fixture& f)
{
    if (f.paletteEntries >= 0) return f.paletteEntries;
    if (f.colorsUsed) return static_cast<int>(f.colorsUsed);
    return f.bitCount < 16 ? 1 << f.bitCount : 0;
}

// Palette entry i: distinct colours.
uint32_t PaletteColour(int i) { return static_cast<uint32_t>(((i * 37) & 0xFF) << 16 | ((i * 91) & 0xFF) << 8 | ((255 - i * 13) & 0xFF)); }
// Pixel of row y counted from the bottom (file order).
int Index(const Fixture& f, int x, int y) { return (x * 7 + y * 3 + 1) % PaletteEntries(f); }
// Gives neighbouring pixels different colours so that swapped rows, columns or channels show up.
// Pixel (4, 2) has red 160, green 100 and blue 120, thus 0xA06478.
uint32_t Rgb(int x, int y) { return static_cast<uint32_t>((x * 40 & 0xFF) << 16 | (y * 50 & 0xFF) << 8 | ((x + y) * 20 & 0xFF)); }
// 16-bit pixels use full or empty channels only, so every scaling agrees.
uint32_t Rgb16(int x, int y) { return ((x + y) % 2 ? 0xFF0000u : 0) | (x % 3 ? 0x00FF00u : 0) | (y % 2 ? 0x0000FFu : 0); }

// Builds uncompressed pixel data, bottom row first. Each row is padded with zeros to a multiple of
// four bytes, so five 8-bit pixels take 8 bytes.
std::vector<uint8_t> Rows(const Fixture& f)
{
    const int64_t rowBytes = TBitmap_Base::RowBytesFor(f.width, f.bitCount);
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes * f.height), 0);
    for (int y = 0; y < f.height; ++y) {
        uint8_t* r = rows.data() + y * rowBytes;
        for (int x = 0; x < f.width; ++x) {
            switch (f.bitCount) {
            // The leftmost pixel sits in the highest bit. Bits are only ORed in, which relies on
            // the rows starting as zeros.
            case 1: r[x / 8] |= static_cast<uint8_t>(Index(f, x, y) << (7 - x % 8)); break;
            // Even columns go into the high half of the byte, odd ones into the low half.
            case 4: r[x / 2] |= static_cast<uint8_t>(Index(f, x, y) << (x % 2 ? 0 : 4)); break;
            case 8: r[x] = static_cast<uint8_t>(Index(f, x, y)); break;
            case 16: {
                const uint32_t c = Rgb16(x, y);
                // The presence of masks alone selects 5-6-5 bits; their values are not looked at,
                // so a fixture with other masks would get pixels that do not match them.
                const bool r565 = !f.masks.empty();
                // Green keeps six bits with masks and five without, which also moves red up by
                // one: full red is 0xF800 here and 0x7C00 in the other branch.
                const uint32_t v = r565 ? ((c >> 16 & 0xFF) >> 3) << 11 | ((c >> 8 & 0xFF) >> 2) << 5 | (c & 0xFF) >> 3
                                        : ((c >> 16 & 0xFF) >> 3) << 10 | ((c >> 8 & 0xFF) >> 3) << 5 | (c & 0xFF) >> 3;
                r[2 * x] = static_cast<uint8_t>(v);
                r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 24:
            case 32: {
                const uint32_t c = Rgb(x, y);
                uint8_t* p = r + x * (f.bitCount / 8);
                // Blue comes first in the file. At 32 bits the fourth byte stays zero.
                p[0] = static_cast<uint8_t>(c);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c >> 16);
                break;
            }
            }
        }
    }
    return rows;
}

// Puts a whole BMP file together: 14 bytes of file header, then picture header, masks, palette and
// pixels. The parts are built first because the file header in front needs their sizes.
std::vector<uint8_t> Build(const Fixture& f)
{
    std::vector<uint8_t> header;
    // The core header has 16-bit width and height and ends after the bit count, so compression and
    // colours used cannot be stored in it.
    if (f.headerSize == 12) {
        Put32(header, 12);
        Put16(header, static_cast<uint32_t>(f.width));
        Put16(header, static_cast<uint32_t>(f.height));
        Put16(header, 1);
        Put16(header, static_cast<uint32_t>(f.bitCount));
    } else {
        std::vector<uint8_t> full;
        Put32(full, static_cast<uint32_t>(f.headerSize));
        Put32(full, static_cast<uint32_t>(f.width));
        Put32(full, static_cast<uint32_t>(f.height));
        Put16(full, 1);
        Put16(full, static_cast<uint32_t>(f.bitCount));
        Put32(full, static_cast<uint32_t>(f.compression));
        Put32(full, 0);
        Put32(full, 2835);
        Put32(full, 2835);
        Put32(full, f.colorsUsed);
        Put32(full, 0);
        // All longer forms share the same leading fields, so one 64-byte header is filled and cut
        // to size: 16 bytes end after the bit count, 36 after colours used. A headerSize above 64
        // would copy past its end.
        full.resize(64, 0);
        header.assign(full.begin(), full.begin() + f.headerSize);
    }
    std::vector<uint8_t> palette;
    for (int i = 0; i < PaletteEntries(f); ++i) {
        const uint32_t c = PaletteColour(i);
        palette.push_back(static_cast<uint8_t>(c));
        palette.push_back(static_cast<uint8_t>(c >> 8));
        palette.push_back(static_cast<uint8_t>(c >> 16));
        // Core palettes have three bytes a colour, the others a fourth one that is zero.
        if (f.headerSize != 12) palette.push_back(0);
    }
    const std::vector<uint8_t> pixels = f.pixels.empty() ? Rows(f) : f.pixels;
    // Where the pixels start, counted from the beginning of the file. For a 5 x 3 picture with 8
    // bits and a 40-byte header this is 14 + 40 + 1024 = 1078.
    const uint32_t offset = static_cast<uint32_t>(14 + header.size() + f.masks.size() + palette.size());
    std::vector<uint8_t> file = {'B', 'M'};
    Put32(file, static_cast<uint32_t>(offset + pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), f.masks.begin(), f.masks.end());
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// The colour of a pixel of the packed DIB (y from the bottom), 0xRRGGBB.
uint32_t ColourAt(const TBitmap_Base& dib, int x, int y)
{
    // The block keeps the file's order, so row 0 is the bottom row and no turning is needed here.
    const uint8_t* r = dib.Bits() + y * dib.RowBytes();
    auto palette = [&](int i) {
        const uint8_t* e = dib.ColorTable() + 4 * i;
        return static_cast<uint32_t>(e[2] << 16 | e[1] << 8 | e[0]);
    };
    switch (dib.BitCount()) {
    case 1: return palette(r[x / 8] >> (7 - x % 8) & 1);
    case 4: return palette(r[x / 2] >> (x % 2 ? 0 : 4) & 15);
    case 8: return palette(r[x]);
    case 16: {
        const uint32_t v = r[2 * x] | r[2 * x + 1] << 8;
        // The masks are asked for only when the block has bit fields. A first mask of 0xF800 means
        // 5-6-5, anything else is read as 5-5-5.
        const bool r565 = dib.HasBitFields() && Get32(dib.Masks()) == 0xF800;
        const uint32_t red = r565 ? v >> 11 & 31 : v >> 10 & 31, green = r565 ? v >> 5 & 63 : v >> 5 & 31,
                       blue = v & 31;
        // Channels widened by shifting, as Qt does.
        return red << 3 << 16 | (r565 ? green << 2 : green << 3) << 8 | blue << 3;
    }
    default: {
        const uint8_t* p = r + x * (dib.BitCount() / 8);
        return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
    }
    }
}

// What ColourAt must return for a fixture pixel. Below 16 bits it is the palette colour, at 24 and
// 32 bits the exact one.
uint32_t Expected(const Fixture& f, int x, int y)
{
    if (f.bitCount < 16) return PaletteColour(Index(f, x, y));
    if (f.bitCount != 16) return Rgb(x, y);
    const uint32_t c = Rgb16(x, y);
    // A full channel loses its low bits in 16-bit storage: five bits come back as 31 << 3 = 0xF8,
    // the six green bits of 5-6-5 as 63 << 2 = 0xFC. Empty channels stay 0.
    return (c & 0xFF0000 ? 0xF80000u : 0) | (c & 0x00FF00 ? (f.masks.empty() ? 0x00F800u : 0x00FC00u) : 0) |
           (c & 0x0000FF ? 0xF8u : 0);
}

// Qt's colour of a pixel (y from the bottom); false when Qt cannot read it.
bool QtColours(const std::vector<uint8_t>& file, const Fixture& f, std::vector<uint32_t>& out)
{
    QImage image;
    if (!image.loadFromData(QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())),
                            "BMP"))
        return false;
    // A different size counts as unreadable, which also keeps the pixel calls below inside the
    // image.
    if (image.width() != f.width || image.height() != f.height) return false;
    out.clear();
    // Qt counts rows from the top, hence the turned y. The order, bottom row first and x rising,
    // must be the one in which the tests collect their own colours, as the two lists are compared
    // whole. The mask drops Qt's alpha byte.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) out.push_back(image.pixel(x, f.height - 1 - y) & 0xFFFFFF);
    return true;
}

// The stream lives only for this call, so the picture must hold its own copy of what it read.
int ReadMemory(_TDIB& dib, const std::vector<uint8_t>& file, const std::string& options = "")
{
    MemoryPictureStream stream(file);
    return dib.ReadStream(stream, options);
}

TEST(Bitmap, EveryHeaderAndBitCountReadsWritesAndAgreesWithQt)
{
    // Red 0xF800, green 0x07E0 and blue 0x001F as 32-bit values, low byte first.
    const std::vector<uint8_t> masks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    struct Case {
        const char* name;
        Fixture f;
        // False for header sizes on which Qt is not asked about the original file; there only the
        // rewritten file is compared with Qt.
        bool qtReadsOriginal;
    };
    const Case cases[] = {
        {"core 1 bit", F(12, 9, 3, 1), true},
        {"core 4 bit", F(12, 5, 4, 4), true},
        {"core 8 bit", F(12, 5, 2, 8), true},
        {"core 24 bit", F(12, 3, 3, 24), true},
        {"win 1 bit", F(40, 13, 3, 1), true},
        {"win 4 bit odd width", F(40, 7, 3, 4), true},
        {"win 8 bit", F(40, 5, 3, 8), true},
        {"win 8 bit 17 colours", F(40, 5, 3, 8, 0, 17), true},
        {"win 16 bit 555", F(40, 5, 3, 16), true},
        {"win 16 bit 565 fields", F(40, 5, 3, 16, 3, 0, masks565), true},
        {"win 24 bit width 1", F(40, 1, 2, 24), true},
        {"win 24 bit width 5", F(40, 5, 2, 24), true},
        {"win 32 bit", F(40, 4, 3, 32), true},
        {"short header 16", F(16, 5, 3, 8), false},
        {"header 20", F(20, 5, 3, 4), false},
        {"header 36", F(36, 5, 3, 8, 0, 0), false},
        {"os/2 header 42", F(42, 6, 2, 8), false},
        {"os/2 header 64", F(64, 6, 2, 24), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = Build(c.f);
        _TDIB dib;
        ASSERT_EQ(ReadMemory(dib, file), BitmapResult::Ok);
        ASSERT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.Width(), c.f.width);
        EXPECT_EQ(dib.Height(), c.f.height);
        // The block always carries a 40-byte header and four-byte colours.
        const uint8_t* block = dib.GetHandle()->data();
        EXPECT_EQ(Get32(block), 40u);
        // The colour count at offset 32 is filled in even when the file left it 0 or its header
        // was too short to hold it.
        EXPECT_EQ(static_cast<int>(Get32(block + 32)), dib.Colors());
        // Compression in the block is 3 with bit fields and 0 otherwise.
        EXPECT_EQ(Get32(block + 16), c.f.compression == 3 ? 3u : 0u);
        EXPECT_EQ(dib.RowBytes() * dib.Height(), dib.ImageBytes());
        std::vector<uint32_t> mine;
        for (int y = 0; y < c.f.height; ++y)
            for (int x = 0; x < c.f.width; ++x) {
                mine.push_back(ColourAt(dib, x, y));
                // Checked against the fixture's formula first, so a later mismatch with Qt points
                // to the file and not to the reader.
                EXPECT_EQ(mine.back(), Expected(c.f, x, y)) << x << "," << y;
            }
        std::vector<uint32_t> qt;
        if (c.qtReadsOriginal) {
            ASSERT_TRUE(QtColours(file, c.f, qt));
            EXPECT_EQ(qt, mine);
        }
        // Written back as a BMP file, Qt reads the same colours.
        MemoryPictureStream out;
        ASSERT_EQ(dib.WriteBmp(out, dib.GetHandle()), BitmapResult::Ok);
        // The rewritten file has the full 40-byte header, so Qt has to read it in every case, also
        // where it was not asked about the original.
        ASSERT_TRUE(QtColours(out.Bytes(), c.f, qt));
        EXPECT_EQ(qt, mine);
        // And this reader reads its own output into the same block.
        _TDIB again;
        ASSERT_EQ(ReadMemory(again, out.Bytes()), BitmapResult::Ok);
        // Compares whole blocks, so header fields, palette and row padding must survive the round
        // trip as well as the colours.
        EXPECT_EQ(*again.GetHandle(), *dib.GetHandle());
    }
    // Row bytes of a 24-bit picture: width 1 gives 4, width 5 gives 16.
    EXPECT_EQ(TBitmap_Base::RowBytesFor(1, 24), 4);
    EXPECT_EQ(TBitmap_Base::RowBytesFor(5, 24), 16);
    // The smallest bit count that holds the colours: 17 no longer fit into 4 bits and need 8, and
    // 65537 are one too many for 16.
    EXPECT_EQ(TBitmap_Base::BitCountForColors(2), 1);
    EXPECT_EQ(TBitmap_Base::BitCountForColors(17), 8);
    EXPECT_EQ(TBitmap_Base::BitCountForColors(65537), 24);
}

TEST(Bitmap, ColourTablesMasksAndOptions)
{
    // 8 bits without colours used: 256 entries; with 17: 17.
    _TDIB dib;
    // The same object is read into several times here; each read must replace the former picture
    // completely.
    ASSERT_EQ(ReadMemory(dib, Build(F(40, 2, 2, 8))), BitmapResult::Ok);
    EXPECT_EQ(dib.Colors(), 256);
    // A core header's three-byte entries become four-byte ones.
    ASSERT_EQ(ReadMemory(dib, Build(F(12, 9, 1, 1))), BitmapResult::Ok);
    EXPECT_EQ(dib.Colors(), 2);
    EXPECT_EQ(dib.ColorTable()[3], 0);
    // Entry 1 starts at byte 4 although it stood at byte 3 in the file, blue first in both.
    EXPECT_EQ(dib.ColorTable()[4] | dib.ColorTable()[5] << 8 | dib.ColorTable()[6] << 16, static_cast<int>(PaletteColour(1)));
    // The masks stay right after the header.
    const std::vector<uint8_t> masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    ASSERT_EQ(ReadMemory(dib, Build(F(40, 3, 2, 16, 3, 0, masks))), BitmapResult::Ok);
    ASSERT_NE(dib.Masks(), nullptr);
    EXPECT_EQ(std::memcmp(dib.Masks(), masks.data(), 12), 0);
    // Header, masks and pixels only: a 16-bit picture has no colour table in between.
    EXPECT_EQ(dib.BlockBytes(), 40 + 12 + dib.ImageBytes());

    // "inv" swaps the two colours of a 1-bit picture, "invb" inverts the pixels.
    _TDIB plain, inverted, bitsInverted;
    // Eight pixels fill the first byte exactly, so the check of "invb" can compare it whole
    // without padding bits. The pixels alternate from 1, so 0xAA must become 0x55.
    const std::vector<uint8_t> file = Build(F(40, 8, 1, 1));
    ASSERT_EQ(ReadMemory(plain, file), BitmapResult::Ok);
    // The option must be found behind another word and a comma, and in capitals.
    ASSERT_EQ(ReadMemory(inverted, file, "x, INV"), BitmapResult::Ok);
    ASSERT_EQ(ReadMemory(bitsInverted, file, "invb"), BitmapResult::Ok);
    // Colour 0 of the plain picture has to turn up as colour 1 of the inverted one.
    EXPECT_EQ(std::memcmp(plain.ColorTable(), inverted.ColorTable() + 4, 4), 0);
    EXPECT_EQ(bitsInverted.Bits()[0], static_cast<uint8_t>(~plain.Bits()[0]));
}

// Codes come in pairs: a count and a value for a run, or 0 and a command, where 0 ends the row, 1
// ends the picture, 2 moves on by the next two bytes and 3 or more announces that many literal
// pixels. In 4-bit data the value holds two pixels used in turn, high half first: 5, 0x12 gives 1
// 2 1 2 1. The turn starts afresh with each run, whatever the column.
TEST(Bitmap, RunLengthCodes)
{
    struct Case {
        const char* name;
        int width, height, bitCount, compression;
        std::vector<uint8_t> data;
        // Pixels no code reaches are expected as 0, whether a move skipped them or the data ended
        // early.
        std::vector<std::vector<int>> rows; // pixel indexes, bottom row first
        bool qt = false; // Qt leaves pixels a code skips undefined: compared only without skips
    };
    // In the first case two runs of two fill the bottom row with 5 5 6 6. The second row takes
    // three literal pixels 1 2 3, whose odd length needs a padding byte 0, and a run of one 4. In
    // the third a move of one to the right leaves column 0 empty before a run of three 9.
    const Case cases[] = {
        {"rle8 runs, absolute, end of line, delta",
         4, 3, 8, 1,
         {2, 5, 2, 6, 0, 0, 0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 0, 2, 1, 0, 3, 9, 0, 1},
         {{5, 5, 6, 6}, {1, 2, 3, 4}, {0, 9, 9, 9}}},
        {"rle8 end of picture in the second row", 3, 3, 8, 1, {3, 7, 0, 0, 1, 8, 0, 1, 5, 5}, {{7, 7, 7}, {8, 0, 0}, {0, 0, 0}}},
        {"rle8 run past the row is cut at the picture", 2, 1, 8, 1, {255, 4, 0, 1}, {{4, 4}}},
        {"rle8 without end code", 2, 2, 8, 1, {2, 3}, {{3, 3}, {0, 0}}},
        {"rle4 runs, absolute, delta", 5, 2, 4, 2,
         {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 1, 0x70, 0, 1},
         {{1, 2, 1, 2, 1}, {3, 4, 5, 0, 7}}},
        {"rle4 odd start", 4, 1, 4, 2, {1, 0x20, 3, 0x56, 0, 1}, {{2, 5, 6, 5}}, true},
        {"rle8 runs and absolute runs only", 4, 2, 8, 1, {2, 5, 2, 6, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1},
         {{5, 5, 6, 6}, {1, 2, 3, 4}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = F(40, c.width, c.height, c.bitCount, c.compression);
        // Replaces the computed rows; the palette is still built for the full bit count, so each
        // index in the data has a colour.
        f.pixels = c.data;
        const std::vector<uint8_t> file = Build(f);
        _TDIB dib;
        ASSERT_EQ(ReadMemory(dib, file), BitmapResult::Ok);
        EXPECT_EQ(Get32(dib.GetHandle()->data() + 16), 0u); // stored decoded
        std::vector<uint32_t> mine;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* r = dib.Bits() + y * dib.RowBytes();
                // The index is read straight from the pixels, so a wrong decoding is not mistaken
                // for a wrong palette.
                const int index = c.bitCount == 8 ? r[x] : r[x / 2] >> (x % 2 ? 0 : 4) & 15;
                EXPECT_EQ(index, c.rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) << x << "," << y;
                mine.push_back(ColourAt(dib, x, y));
            }
        // Qt decodes the same file to the same colours.
        std::vector<uint32_t> qt;
        if (c.qt) {
            ASSERT_TRUE(QtColours(file, f, qt));
            EXPECT_EQ(qt, mine);
        }
    }
}

TEST(Bitmap, FaultyFilesGiveTheirResult)
{
    // Overwrites bytes at a file offset in a copy, leaving the original as it was. The bytes must
    // fit inside the file, since nothing grows. With the 14-byte file header the width is at 18,
    // height at 22, planes at 26, bit count at 28, compression at 30 and colours used at 46.
    auto with = [](std::vector<uint8_t> file, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    // Three rows of 8 bytes, 24 pixel bytes in all. A width patched to 10000 would need 30000, so
    // the reader has to report them missing.
    const std::vector<uint8_t> good = Build(F(40, 5, 3, 8));
    std::vector<uint8_t> shortened = good;
    shortened.pop_back();
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int result;
        // Kept apart from the result because headers of 108 and 124 bytes give Ok and yet no
        // picture: a caller must ask IsEmpty as well.
        bool empty;
    };
    const Case cases[] = {
        {"no signature", with(good, 0, {'X', 'M'}), BitmapResult::NoSignature, true},
        {"empty file", {}, BitmapResult::NoSignature, true},
        {"zero width", with(good, 18, {0, 0, 0, 0}), BitmapResult::ZeroSize, true},
        {"top-down rows", with(good, 22, {0xFD, 0xFF, 0xFF, 0xFF}), BitmapResult::ZeroSize, true},
        {"two planes", with(good, 26, {2, 0}), BitmapResult::BadPlanes, true},
        {"bit count 7", with(good, 28, {7, 0}), BitmapResult::BadBitCount, true},
        {"compression 4", with(good, 30, {4, 0, 0, 0}), BitmapResult::BadCompression, true},
        {"one pixel byte short", shortened, BitmapResult::ShortPixels, true},
        {"huge width in a small file", with(good, 18, {0xFF, 0xFF, 0xFF, 0x7F}), BitmapResult::TooLarge, true},
        {"wide picture in a small file", with(good, 18, {0x10, 0x27, 0, 0}), BitmapResult::ShortPixels, true},
        {"huge rle picture", with(with(good, 30, {1, 0, 0, 0}), 18, {0xFF, 0xFF, 0xFF, 0x3F}), BitmapResult::TooLarge, true},
        {"colours used beyond the file", with(good, 46, {0xFF, 0xFF, 0xFF, 0x0F}), BitmapResult::ShortPixels, true},
        {"header 108", with(good, 14, {108}), BitmapResult::Ok, true},
        {"header 124", with(good, 14, {124}), BitmapResult::Ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _TDIB dib;
        EXPECT_EQ(ReadMemory(dib, c.file), c.result);
        EXPECT_EQ(dib.IsEmpty(), c.empty);
    }
    _TDIB none;
    MemoryPictureStream out;
    // An object without a picture must answer each call with a result code; flipping gives
    // NoMemory here, not NoBlock.
    EXPECT_EQ(none.WriteBmp(out, nullptr), BitmapResult::NoBlock);
    EXPECT_EQ(none.ReadFile("/nonexistent/logo.bmp"), BitmapResult::CannotOpen);
    EXPECT_EQ(none.FlipVertical(), BitmapResult::NoMemory);
}

TEST(Bitmap, BitmapArraysByIndex)
{
    // Two entries, each: "BA", size, offset of the next (0 at the last),
    // the screen size (2 x 16 bits), then a whole BMP file.
    const std::vector<uint8_t> first = Build(F(12, 9, 1, 1)), second = Build(F(12, 4, 2, 8));
    std::vector<uint8_t> file;
    auto entry = [&](const std::vector<uint8_t>& bmp, uint32_t next) {
        file.push_back('B');
        file.push_back('A');
        // 14 is the length of this entry's own header: two letters, two 32-bit numbers and two
        // 16-bit ones.
        Put32(file, 14);
        Put32(file, next);
        Put16(file, 0);
        Put16(file, 0);
        // The embedded file's offsets count from the array's start.
        std::vector<uint8_t> moved = bmp;
        // Taken after the entry header has been added, so it is the place where the embedded file
        // begins: 14 for the first entry.
        const uint32_t shift = static_cast<uint32_t>(file.size());
        // The pixel offset stands at byte 10 of a BMP file. The first picture's pixels start at 14
        // + 12 + 6 = 32, which becomes 46 here.
        const uint32_t offset = Get32(moved.data() + 10) + shift;
        for (int i = 0; i < 4; ++i) moved[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
        file.insert(file.end(), moved.begin(), moved.end());
    };
    // The second entry begins right behind the first: 14 + 36 = 50.
    entry(first, static_cast<uint32_t>(14 + first.size()));
    entry(second, 0);
    // Entries count from 0, and without an option the first is read. The two widths differ so that
    // they tell which one it was.
    for (const auto& [options, width] : std::vector<std::pair<std::string, int>>{{"", 9}, {"index=1", 4}}) {
        SCOPED_TRACE(options);
        _TDIB dib;
        ASSERT_EQ(ReadMemory(dib, file, options), BitmapResult::Ok);
        EXPECT_EQ(dib.Width(), width);
    }
    _TDIB dib;
    EXPECT_EQ(ReadMemory(dib, file, "index=2"), BitmapResult::NoSuchArrayEntry);
}

TEST(Bitmap, FlipMirrorAttachAndFiles)
{
    for (int bits : {1, 4, 8, 24}) {
        // The widths cover full and partly filled last bytes: at 1 bit, 8 fills its byte and 9
        // leaves seven bits over; at 4 bits, odd widths leave half a byte.
        for (int width : {1, 3, 8, 9, 13}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
            const Fixture f = F(40, width, 3, bits);
            _TDIB dib, mirrored;
            ASSERT_EQ(ReadMemory(dib, Build(f)), BitmapResult::Ok);
            // The copy needs pixels of its own, otherwise mirroring it would change the picture it
            // is compared with.
            mirrored = dib;
            ASSERT_EQ(mirrored.MirrorHorizontal(), BitmapResult::Ok);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) EXPECT_EQ(ColourAt(mirrored, x, y), ColourAt(dib, width - 1 - x, y));
            ASSERT_EQ(mirrored.MirrorHorizontal(), BitmapResult::Ok);
            EXPECT_EQ(*mirrored.GetHandle(), *dib.GetHandle()); // padding bits kept
            _TDIB flipped = dib;
            ASSERT_EQ(flipped.FlipVertical(), BitmapResult::Ok);
            // With three rows, 0 and 2 change places and the middle one stays.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) EXPECT_EQ(ColourAt(flipped, x, y), ColourAt(dib, x, 2 - y));
        }
    }
    // A made picture is zero-filled with its header; attaching checks the block.
    _TDIB made(3, 2, 4);
    ASSERT_FALSE(made.IsEmpty());
    // Header 40, sixteen colours of four bytes, and two rows of 4: three 4-bit pixels need two
    // bytes, padded to four.
    EXPECT_EQ(made.BlockBytes(), 40 + 16 * 4 + 8);
    EXPECT_EQ(Get32(made.GetHandle()->data() + 24), 2953u);
    PackedDib block = *made.GetHandle();
    EXPECT_FALSE(_TDIB(block).IsEmpty());
    // One byte less than the header calls for must be refused, leaving the object empty.
    PackedDib cut(block.begin(), block.end() - 1);
    EXPECT_TRUE(_TDIB(cut).IsEmpty());
    PackedDib other = block;
    // Changes the header size from 40 to 12; a block is accepted only with the 40-byte form,
    // although files may have the other.
    other[0] = 12;
    EXPECT_TRUE(_TDIB(other).IsEmpty());

    // Through a file.
    const std::string folder = zlv::makeTempFolder("zlv-bmp-");
    const std::string path = folder + "logo.bmp";
    {
        FilePictureStream out(path, true);
        ASSERT_TRUE(out.IsOpen());
        _TDIB source;
        ASSERT_EQ(ReadMemory(source, Build(F(40, 5, 3, 24))), BitmapResult::Ok);
        ASSERT_EQ(source.WriteBmp(out, source.GetHandle()), BitmapResult::Ok);
        // Closing is checked so that a failed write shows here, before the file is read back.
        ASSERT_TRUE(out.Close());
    }
    _TDIB fromFile(path);
    EXPECT_EQ(fromFile.Width(), 5);
    // The top right pixel is the last one in the file, so it comes out right only if all rows
    // arrived.
    EXPECT_EQ(ColourAt(fromFile, 4, 2), Rgb(4, 2));
    zlv::removeTree(folder);
}

} // namespace
} // namespace zelvaro
