// Pictures whose headers promise more than the size limit, or more than their
// data can hold, are refused before memory is taken: each is read in a child
// process whose address space allows only a little more than it already uses.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "platform/temp_files.h"
#include "zelvaro/base/picture/bitmap.h"
#include "zelvaro/base/picture/dib.h"
#include "zelvaro/base/picture/jpeg_reader.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZLV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ZLV_TEST_SANITIZED 1
#endif
#endif

namespace zelvaro {
namespace {

// Runs the check in a child whose address space may grow by 64 MiB at most
// (the sanitizers reserve address space of their own: there the child runs
// without the limit). True when the child returned true; a child that ran
// out of memory dies or returns false.
bool WithinMemoryLimit(const std::function<bool()>& check)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
#ifndef ZLV_TEST_SANITIZED
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
        const rlimit cap{limit, limit};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(3);
#endif
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A real 16 x 16 colour JPEG from libjpeg whose frame header then claims
// another size.
std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height, bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(48, 200);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    // SOF0 or SOF2: length (2), precision (1), height (2), width (2), big-endian.
    for (size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8), bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8), bytes[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return bytes;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file: file header, 40-byte information header, a two-colour table
// and the given pixel data.
std::vector<uint8_t> Bmp(uint32_t width, uint32_t height, int bits, uint32_t compression,
                         const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> b(14 + 40 + 8 + pixels.size(), 0);
    std::copy(pixels.begin(), pixels.end(), b.begin() + 62);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 10, 62);
    Put32(b, 14, 40);
    Put32(b, 18, width);
    Put32(b, 22, height);
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    Put32(b, 30, compression);
    Put32(b, 46, 2);
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

TEST(PictureLimit, PicturesBeyondTheLimitOrTheirDataAreRefusedWithinLittleMemory)
{
    const std::vector<uint8_t> rle = {255, 1, 0, 0, 0, 1};
    const struct {
        const char* name;
        std::vector<uint8_t> jpeg, bmp;
        int result;
    } cases[] = {
        {"JPEG claiming 9000 x 9000", JpegClaiming(9000, 9000, false), {}, BitmapResult::TooLarge},
        {"progressive JPEG claiming 9000 x 9000", JpegClaiming(9000, 9000, true), {}, BitmapResult::TooLarge},
        {"JPEG claiming 6000 x 6000 (within the limit, not its data)", JpegClaiming(6000, 6000, false), {},
         BitmapResult::ShortPixels},
        {"progressive JPEG claiming 6000 x 6000", JpegClaiming(6000, 6000, true), {}, BitmapResult::ShortPixels},
        {"run-length BMP of 18,874,372 x 3", {}, Bmp(18'874'372, 3, 8, 1, rle), BitmapResult::TooLarge},
        {"run-length BMP of 9000 x 9000", {}, Bmp(9000, 9000, 8, 1, rle), BitmapResult::TooLarge},
        {"plain BMP 40,000 pixels wide", {}, Bmp(40'000, 1, 8, 0, {1, 2}),
         BitmapResult::TooLarge},
        {"plain BMP of 6000 x 6000", {}, Bmp(6000, 6000, 8, 0, {1, 2}), BitmapResult::ShortPixels},
    };
    const std::string folder = zlv::makeTempFolder("zlv-bild-");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "bild";
        const std::vector<uint8_t>& bytes = c.jpeg.empty() ? c.bmp : c.jpeg;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(WithinMemoryLimit([&] {
            int fromMemory = -1, fromFile = -1;
            if (!c.jpeg.empty())
                return DecodeJpegAsDIB(bytes.data(), bytes.size(), &fromMemory).empty() &&
                       LoadJpegAsDIB(path, &fromFile).empty() && fromMemory == c.result && fromFile == c.result;
            _TDIB dib;
            CDIB plain;
            return dib.ReadFile(path) == c.result && dib.IsEmpty() && !plain.Load(path);
        }));
    }
    zlv::removeTree(folder);
}

TEST(PictureLimit, AScannedPageFitsTheLimit)
{
    const struct {
        int64_t width, height;
        bool allowed;
    } cases[] = {
        {4961, 7016, true},          // A4 at 600 dpi
        {1890, 18898, true},         // an 80 mm till roll, 80 cm long, at 600 dpi
        {32767, 1220, true},         {32768, 1, false},  {1, 32768, false},
        {6324, 6325, true},          {6325, 6325, false},    // 40,000,000 pixels
        {9000, 9000, false},         {18'874'372, 3, false}, {0, 5, false}, {5, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;

    // A real JPEG of its claimed size is read as before.
    const std::vector<uint8_t> small = JpegClaiming(16, 16, true);
    int result = -1;
    const PackedDib block = DecodeJpegAsDIB(small.data(), small.size(), &result);
    EXPECT_EQ(result, BitmapResult::Ok);
    EXPECT_EQ(_TDIB(PackedDib(block)).Width(), 16);
}

} // namespace
} // namespace zelvaro
