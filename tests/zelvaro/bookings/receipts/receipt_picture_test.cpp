// Scanned pages to receipt JPEGs: 1-, 4-, 8- and 24-bit pages expanded
// through their colour tables, encoded with libjpeg and read back with the
// program's JPEG reader.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/temp_files.h"
#include "zelvaro/base/picture/dib.h"
#include "zelvaro/base/picture/jpeg_reader.h"
#include "zelvaro/bookings/receipts/receipt_picture.h"

namespace {

using namespace zelvaro;
using namespace zelvaro::receipts;

// A page of the bit count: left half colour index 1 (or red), right half
// index 0 (or blue), with a palette of two distinct colours first.
CDIB TestPage(int bits, int width, int height)
{
    CDIB dib;
    EXPECT_TRUE(dib.Create(width, height, bits));
    if (bits <= 8) {
        std::vector<uint8_t> palette(4 * CDIB::PaletteSizeFor(bits), 0);
        // Entry 0 blue, entry 1 red (blue, green, red, 0).
        palette[0] = 255;
        palette[4 + 2] = 255;
        dib.SetPalette(palette.data());
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dib.GetRow(y);
        std::fill(row, row + dib.GetRowBytes(), 0);
        for (int x = 0; x < width / 2; ++x) {
            if (bits == 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            else if (bits == 4) row[x >> 1] |= (x & 1) ? 0x01 : 0x10;
            else if (bits == 8) row[x] = 1;
        }
        if (bits == 24)
            for (int x = 0; x < width; ++x) dib.SetPixel24(x, y, x < width / 2 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255));
    }
    return dib;
}

TEST(ReceiptPicture, ExpandsEveryDepthThroughItsColourTable)
{
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const CDIB page = TestPage(bits, 21, 3);   // an odd width crosses byte and nibble edges
        CDIB full;
        ASSERT_TRUE(ExpandTo24Bit(page, full));
        EXPECT_EQ(full.GetBitCount(), 24);
        EXPECT_EQ(full.GetWidth(), 21);
        EXPECT_EQ(full.GetHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 21; ++x)
                EXPECT_EQ(full.GetPixel24(x, y), x < 10 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255)) << x << "," << y;
    }
    CDIB empty, out;
    EXPECT_FALSE(ExpandTo24Bit(empty, out));
}

TEST(ReceiptPicture, StoredAs24BitJpeg)
{
    const std::string folder = zlv::makeTempFolder("zlv-beleg-");
    ASSERT_FALSE(folder.empty());
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const std::string path = folder + "/page" + std::to_string(bits) + ".jpg";
        std::string error;
        ASSERT_TRUE(StoreReceiptPicture(TestPage(bits, 64, 48).PackedCopy(), path, error)) << error;
        const PackedDib back = LoadJpegAsDIB(path);
        CDIB picture;
        ASSERT_TRUE(picture.CreateFromHandle(&back));
        EXPECT_EQ(picture.GetBitCount(), 24);
        EXPECT_EQ(picture.GetWidth(), 64);
        EXPECT_EQ(picture.GetHeight(), 48);
        // Lossy, but the halves keep their colours.
        const COLORREF left = picture.GetPixel24(10, 20), right = picture.GetPixel24(50, 20);
        EXPECT_GT(left & 0xFF, 200u);
        EXPECT_LT((left >> 16) & 0xFF, 60u);
        EXPECT_GT((right >> 16) & 0xFF, 200u);
        EXPECT_LT(right & 0xFF, 60u);
    }
    // No picture: nothing written, the old file stays.
    const std::string kept = folder + "/kept.jpg";
    ASSERT_TRUE(zlv::writeFileAtomically(kept, "old"));
    std::string error;
    EXPECT_FALSE(StoreReceiptPicture(PackedDib{1, 2, 3}, kept, error));
    EXPECT_FALSE(error.empty());
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(kept, bytes));
    EXPECT_EQ(bytes, "old");
    // A folder that does not exist: reported.
    error.clear();
    EXPECT_FALSE(StoreReceiptPicture(TestPage(24, 8, 8).PackedCopy(), folder + "/missing/x.jpg", error));
    EXPECT_FALSE(error.empty());
    zlv::removeTree(folder);
}

} // namespace
