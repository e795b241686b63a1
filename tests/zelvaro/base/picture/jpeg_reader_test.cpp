// JPEG files to packed DIBs, against Qt's own decoder of the same files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <jpeglib.h>

#include "platform/temp_files.h"
#include "zelvaro/base/picture/jpeg_reader.h"

namespace zelvaro {
namespace {

// Both decoders are given these same bytes, so the loss from encoding does not count as a
// difference between them.
QByteArray Encode(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 95));
    return bytes;
}

// A CMYK JPEG written with libjpeg itself.
std::vector<uint8_t> CmykJpeg()
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which already reports its
    // errors through info.err.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null, libjpeg allocates the buffer itself and sets out and size when compression
    // finishes.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 4;
    info.image_height = 2;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults are chosen from in_color_space, so that field has to be set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One row is 4 pixels of 4 components, so 16 bytes.
    std::vector<uint8_t> row(16, 90);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied after jpeg_finish_compress, which completes the buffer. Destroying info
    // does not release the buffer, so it is freed separately.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

TEST(Jpeg, GreyAndColourAgreeWithQt)
{
    struct Case {
        const char* name;
        QImage::Format format;
        int width, height, bits;
        // Row length rounded up to a multiple of 4: 10 bytes become 12, 10 * 3 = 30 become 32, and
        // 33 * 3 = 99 become 100.
        int64_t rowBytes;
    };
    const Case cases[] = {
        {"grey 10 x 10", QImage::Format_Grayscale8, 10, 10, 8, 12},
        {"colour 10 x 10", QImage::Format_RGB32, 10, 10, 24, 32},
        {"colour 33 x 7", QImage::Format_RGB32, 33, 7, 24, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.width, c.height, c.format);
        // The factors keep each channel within 0 to 255 at these sizes: x = 32 gives 224 and 40, y
        // = 6 gives 180.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) image.setPixel(x, y, c.bits == 8 ? qRgb(x * 20, x * 20, x * 20) : qRgb(x * 7, y * 30, 200 - x * 5));
        const QByteArray file = Encode(image);
        QImage qt;
        ASSERT_TRUE(qt.loadFromData(file, "JPG"));

        const PackedDib block = DecodeJpegAsDIB(reinterpret_cast<const uint8_t*>(file.data()), static_cast<size_t>(file.size()));
        ASSERT_FALSE(block.empty());
        // The DIB gets its own copy, because the raw header in block is still read below.
        _TDIB dib{PackedDib(block)};
        ASSERT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.Width(), c.width);
        EXPECT_EQ(dib.Height(), c.height);
        EXPECT_EQ(dib.BitCount(), c.bits);
        EXPECT_EQ(dib.RowBytes(), c.rowBytes);
        EXPECT_EQ(dib.Colors(), c.bits == 8 ? 256 : 0);
        uint32_t resolution = 0;
        // Offset 24 of the 40-byte header holds the horizontal pixels per metre; memcpy reads it
        // whatever the alignment.
        std::memcpy(&resolution, block.data() + 24, 4);
        EXPECT_EQ(resolution, 2953u);
        if (c.bits == 8) {
            for (int i = 0; i < 256; ++i) {
                // Entry i is expected to be grey of level i, so its three colour bytes add up to 3
                // * i, for example 300 for entry 100.
                ASSERT_EQ(dib.ColorTable()[4 * i] + dib.ColorTable()[4 * i + 1] + dib.ColorTable()[4 * i + 2], 3 * i);
            }
        }
        // The first scanline is the last row; colours blue, green, red.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // With 10 rows of 12 bytes, picture row 0 starts at byte 9 * 12 = 108 of the
                // pixels.
                const uint8_t* row = dib.Bits() + (c.height - 1 - y) * dib.RowBytes();
                const QRgb q = qt.pixel(x, y);
                if (c.bits == 8) {
                    // The pixel is a palette index, but it can be compared as a grey level because
                    // the table is a plain ramp. The margin of 2 allows for rounding that differs
                    // between decoders.
                    EXPECT_NEAR(row[x], qGray(q), 2) << x << "," << y;
                } else {
                    EXPECT_NEAR(row[3 * x], qBlue(q), 2) << x << "," << y;
                    EXPECT_NEAR(row[3 * x + 1], qGreen(q), 2) << x << "," << y;
                    EXPECT_NEAR(row[3 * x + 2], qRed(q), 2) << x << "," << y;
                }
            }
    }
}

TEST(Jpeg, FilesThatGiveNoPicture)
{
    const QByteArray good = Encode(QImage(8, 8, QImage::Format_RGB32));
    const std::vector<uint8_t> cmyk = CmykJpeg();
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"no JPEG", {'B', 'M', 1, 2, 3}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"CMYK", cmyk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty case may pass a null pointer together with size 0.
        EXPECT_TRUE(DecodeJpegAsDIB(c.bytes.data(), c.bytes.size()).empty());
    }
    // Through a file; a missing file is named on standard error.
    const std::string folder = zlv::makeTempFolder("zlv-jpeg-");
    const std::string path = folder + "logo.jpg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(path, std::ios::binary).write(good.data(), good.size());
    EXPECT_EQ(_TDIB(LoadJpegAsDIB(path)).Width(), 8);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadJpegAsDIB(folder + "fehlt.jpg").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open " + folder + "fehlt.jpg\n");
    zlv::removeTree(folder);
}

} // namespace
} // namespace zelvaro
