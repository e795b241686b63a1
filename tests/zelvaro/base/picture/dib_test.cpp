// The in-memory DIB: creation, packed copies, BMP files, pixel access,
// rectangle copies, scaling, conversion to a palette and drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/temp_files.h"
#include "zelvaro/base/picture/dib.h"
#include "zelvaro/base/picture/dib_image.h"

namespace zelvaro {
namespace {

CDIB Eight(int width, int height, std::initializer_list<int> pixels = {})
{
    CDIB dib;
    EXPECT_TRUE(dib.Create(width, height, 8));
    std::vector<uint8_t> palette(1024);
    for (int i = 0; i < 256; ++i) {
        palette[4 * i] = static_cast<uint8_t>(i);
        palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[4 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    dib.SetPalette(palette.data());
    dib.Fill(0);
    int at = 0;
    for (int p : pixels) {
        dib.SetPixel8(at % width, at / width, p);
        ++at;
    }
    return dib;
}

std::vector<int> Row(const CDIB& dib, int y)
{
    const uint8_t* r = dib.GetRow(y);
    return std::vector<int>(r, r + dib.GetWidth());
}

TEST(Dib, CreateRowsHandlesAndFiles)
{
    CDIB one, four;
    ASSERT_TRUE(one.Create(33, 2, 1));
    ASSERT_TRUE(four.Create(9, 2, 4));
    EXPECT_EQ(one.GetRowBytes(), 8);
    EXPECT_EQ(four.GetRowBytes(), 8);
    EXPECT_EQ(one.GetPaletteSize(), 2);
    EXPECT_EQ(one.GetPackedSize(), 40u + 8 + 16);
    CDIB bad;
    EXPECT_FALSE(bad.Create(4, 4, 16));
    EXPECT_FALSE(bad.Create(0, 4, 8));

    // Row 0 is the top: the last row in memory.
    CDIB dib = Eight(3, 2, {1, 2, 3, 4, 5, 6});
    const PackedDib packed = dib.PackedCopy();
    EXPECT_EQ(packed[40 + 1024], 4); // first row in memory = bottom row
    EXPECT_EQ(Row(dib, 0), (std::vector<int>{1, 2, 3}));
    // A packed DIB is taken over as a copy; compressed and 16/32-bit ones are refused.
    CDIB copy(&packed);
    EXPECT_EQ(Row(copy, 1), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(copy.GetPaletteColor(3), MakeRgb(1, 252, 3));
    for (const auto& [offset, value] : std::vector<std::pair<int, int>>{{16, 1}, {14, 16}, {14, 32}}) {
        PackedDib changed = packed;
        changed[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
        EXPECT_FALSE(CDIB().CreateFromHandle(&changed)) << offset << "=" << value;
    }
    PackedDib cut(packed.begin(), packed.end() - 1);
    EXPECT_FALSE(CDIB().CreateFromHandle(&cut));
    // Assignment copies everything; an 8-bit packed copy of a 24-bit picture
    // takes the first width bytes of each row.
    CDIB assigned;
    assigned = dib;
    EXPECT_EQ(assigned.PackedCopy(), packed);
    CDIB colour;
    ASSERT_TRUE(colour.Create(2, 1, 24));
    colour.SetPixel24(0, 0, MakeRgb(10, 20, 30));
    const PackedDib eight = colour.GetPackedCopy(-1);
    ASSERT_EQ(eight.size(), 40u + 1024 + 4);
    EXPECT_EQ(eight[14], 8);
    EXPECT_EQ(eight[40 + 1024], 30); // blue, the first byte of the row

    // Files: format 0 is a BMP Qt reads; format 1 leaves an empty file.
    const std::string folder = zlv::makeTempFolder("zlv-dib-");
    ASSERT_TRUE(dib.Save(folder + "a.bmp", 0));
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(folder + "a.bmp")));
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, QRgb(0x01FC03));
    CDIB loaded;
    ASSERT_TRUE(loaded.Load(folder + "a.bmp"));
    EXPECT_EQ(loaded.PackedCopy(), packed);
    EXPECT_FALSE(dib.Save(folder + "b.bmp", 1));
    EXPECT_EQ(std::filesystem::file_size(folder + "b.bmp"), 0u);
    std::filesystem::resize_file(folder + "a.bmp", std::filesystem::file_size(folder + "a.bmp") - 1);
    EXPECT_FALSE(loaded.Load(folder + "a.bmp"));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_FALSE(loaded.Load(folder + "fehlt.bmp"));
    zlv::removeTree(folder);
}

TEST(Dib, PixelsPaletteAndGamma)
{
    CDIB dib;
    ASSERT_TRUE(dib.Create(3, 2, 24));
    dib.Fill(MakeRgb(1, 2, 3));
    EXPECT_EQ(dib.GetPixel24(2, 1), MakeRgb(1, 2, 3));
    dib.SetPixel24(0, 0, MakeRgb(200, 100, 50));
    EXPECT_EQ(dib.GetPixel24(0, 0), MakeRgb(200, 100, 50));
    EXPECT_EQ(dib.GetRow(0)[0], 50); // blue first
    EXPECT_EQ(dib.GetPixel24(-1, 0), 0u);
    EXPECT_EQ(dib.GetPixel24(3, 0), 0u);
    dib.CopyRow(0, 1);
    EXPECT_EQ(dib.GetPixel24(0, 1), MakeRgb(200, 100, 50));

    CDIB eight = Eight(4, 1, {7, 8, 7, 9});
    eight.ReplaceIndex(7, 1);
    EXPECT_EQ(Row(eight, 0), (std::vector<int>{1, 8, 1, 9}));
    EXPECT_EQ(eight.CountColors(), 3);
    uint8_t used[256];
    EXPECT_EQ(eight.CountColors(used), 3);
    EXPECT_EQ(used[8], 1);
    EXPECT_EQ(used[7], 0);

    // Gamma 2 darkens mid greys: 128 -> (128/255)^2 * 255 + 0.5 = 64.
    std::vector<uint8_t> rgb(768, 128);
    eight.SetGamma(2.0f, true);
    eight.SetPaletteFromRGB(rgb.data());
    EXPECT_EQ(eight.GetPaletteColor(0), MakeRgb(64, 64, 64));
    eight.SetGamma(2.0f, false);
    eight.SetPaletteFromRGB(rgb.data());
    EXPECT_EQ(eight.GetPaletteColor(0), MakeRgb(128, 128, 128));
    eight.SetPaletteFromRGB(nullptr); // nothing
}

TEST(Dib, RectanglesScalingAndConversion)
{
    // Stretching 3 pixels to 7 writes them 2, 2 and 3 times.
    CDIB source = Eight(3, 1, {1, 2, 3}), wide = Eight(7, 1);
    wide.StretchFrom({0, 0, 7, 1}, source, {0, 0, 3, 1});
    EXPECT_EQ(Row(wide, 0), (std::vector<int>{1, 1, 2, 2, 3, 3, 3}));
    // Shrinking drops pixels evenly; whole ratios enlarge.
    CDIB narrow = Eight(2, 1);
    CDIB six = Eight(6, 1, {1, 2, 3, 4, 5, 6});
    narrow.StretchFrom({0, 0, 2, 1}, six, {0, 0, 6, 1});
    EXPECT_EQ(Row(narrow, 0).size(), 2u);
    CDIB big = Eight(6, 4);
    CDIB small = Eight(2, 2, {1, 2, 3, 4});
    big.StretchFrom({0, 0, 6, 4}, small, {0, 0, 2, 2});
    EXPECT_EQ(Row(big, 0), (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(Row(big, 3), (std::vector<int>{3, 3, 3, 4, 4, 4}));
    // Enlarging cut at the picture's edge.
    CDIB edge = Eight(5, 1);
    edge.EnlargeFrom(1, 0, 3, 1, small, 0, 0, 2, 1);
    EXPECT_EQ(Row(edge, 0), (std::vector<int>{0, 1, 1, 1, 2}));

    // Copying a rectangle: negative starts shift both sides; a mask copies
    // only the indexes it marks.
    CDIB target = Eight(3, 2);
    CDIB block = Eight(3, 2, {1, 2, 3, 4, 5, 6});
    target.CopyRect(-1, 0, 3, 2, block, 0, 0);
    EXPECT_EQ(Row(target, 0), (std::vector<int>{2, 3, 0}));
    uint8_t mask[256] = {};
    mask[5] = 1;
    CDIB masked = Eight(3, 2, {9, 9, 9, 9, 9, 9});
    masked.CopyRect(0, 0, 3, 2, block, 0, 0, mask);
    EXPECT_EQ(Row(masked, 1), (std::vector<int>{9, 5, 9}));

    // A white 24-bit picture onto a palette where 5 and 9 are white: 5.
    CDIB white;
    ASSERT_TRUE(white.Create(4, 3, 24));
    white.Fill(MakeRgb(255, 255, 255));
    CDIB onto = Eight(4, 3);
    std::vector<uint8_t> palette(1024, 0);
    std::memset(&palette[4 * 5], 255, 3);
    std::memset(&palette[4 * 9], 255, 3);
    onto.SetPalette(palette.data());
    ASSERT_TRUE(onto.ConvertFrom(white));
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Row(onto, y), (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(onto.FindNearestColor(MakeRgb(250, 250, 250)), 5);
    // From a 4-bit source through its palette; other sizes are refused.
    CDIB nibbles;
    ASSERT_TRUE(nibbles.Create(4, 3, 4));
    nibbles.Fill(0x10); // pixels 1, 0, 1, 0
    std::vector<uint8_t> sixteen(64, 0);
    std::memset(&sixteen[4], 255, 3);
    nibbles.SetPalette(sixteen.data());
    ASSERT_TRUE(onto.ConvertFrom(nibbles));
    EXPECT_EQ(Row(onto, 0), (std::vector<int>{5, 0, 5, 0}));
    EXPECT_FALSE(onto.ConvertFrom(Eight(2, 2)));
}

TEST(Dib, Drawing)
{
    CDIB dib;
    ASSERT_TRUE(dib.Create(2, 2, 24));
    dib.Fill(MakeRgb(0, 0, 255));
    dib.SetPixel24(1, 0, MakeRgb(255, 0, 0)); // top right red
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        dib.Draw(painter, 3, 3, 2, 2, 0, 0);
        dib.StretchDraw(painter, {6, 0, 10, 4}, {0, 0, 2, 2});
    }
    EXPECT_EQ(canvas.pixel(4, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas.pixel(3, 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(canvas.pixel(9, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas.pixel(6, 3) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(canvas.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
} // namespace zelvaro
