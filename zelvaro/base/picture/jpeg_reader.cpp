#include "zelvaro/base/picture/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace zelvaro {

namespace {

// A picture larger than this is refused: a JPEG header can promise sizes
// (65,500 x 65,500) far beyond what a company logo needs.
constexpr uint64_t kMaxImageBytes = uint64_t{256} << 20;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The library's message goes out as usual; control returns to the reader.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->output_message)(info);
    std::longjmp(manager->jump, 1);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Decodes from a source the caller has set on the decompressor; the block is
// a member of the caller so that a jump back leaves nothing behind.
PackedDib Decode(jpeg_decompress_struct& info, ErrorManager& errors, PackedDib& block)
{
    if (setjmp(errors.jump)) {
        block.clear();
        return {};
    }
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    const bool grey = info.out_color_space == JCS_GRAYSCALE && components == 1;
    const bool rgb = info.out_color_space == JCS_RGB && components == 3;
    if (!grey && !rgb) {
        jpeg_abort_decompress(&info);
        return {};
    }
    const uint32_t width = info.output_width, height = info.output_height;
    const int bits = grey ? 8 : 24;
    const uint64_t rowBytes = ((static_cast<uint64_t>(bits) * width + 31) >> 5) << 2;
    const uint64_t imageBytes = rowBytes * height;
    const uint32_t tableBytes = grey ? 1024 : 0;
    if (width == 0 || height == 0 || imageBytes > kMaxImageBytes) {
        jpeg_abort_decompress(&info);
        return {};
    }
    block.assign(40 + tableBytes + imageBytes, 0);
    uint8_t* h = block.data();
    Put32(h, 40);
    Put32(h + 4, width);
    Put32(h + 8, height);
    h[12] = 1;
    h[14] = static_cast<uint8_t>(bits);
    Put32(h + 20, static_cast<uint32_t>(imageBytes));
    Put32(h + 24, 2953);
    Put32(h + 28, 2953);
    Put32(h + 32, grey ? 256 : 0);
    for (uint32_t i = 0; grey && i < 256; ++i) std::memset(h + 40 + 4 * i, static_cast<int>(i), 3);
    uint8_t* rows = h + 40 + tableBytes;
    JSAMPARRAY buffer =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * components, 1);
    while (info.output_scanline < info.output_height) {
        const uint32_t line = info.output_scanline;
        if (jpeg_read_scanlines(&info, buffer, 1) != 1) break;
        uint8_t* row = rows + (height - 1 - line) * rowBytes;
        if (grey) {
            std::memcpy(row, buffer[0], width);
        } else {
            for (uint32_t x = 0; x < width; ++x) {
                row[3 * x] = buffer[0][3 * x + 2];
                row[3 * x + 1] = buffer[0][3 * x + 1];
                row[3 * x + 2] = buffer[0][3 * x];
            }
        }
    }
    jpeg_finish_decompress(&info);
    return std::move(block);
}

PackedDib Run(void (*setSource)(jpeg_decompress_struct&, void*), void* source)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    PackedDib block;
    PackedDib result;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    setSource(info, source);
    result = Decode(info, errors, block);
    jpeg_destroy_decompress(&info);
    return result;
}

} // namespace

PackedDib LoadJpegAsDIB(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "can't open %s\n", path.c_str());
        return {};
    }
    PackedDib result = Run([](jpeg_decompress_struct& info, void* f) { jpeg_stdio_src(&info, static_cast<std::FILE*>(f)); },
                           file);
    std::fclose(file);
    return result;
}

PackedDib DecodeJpegAsDIB(const uint8_t* data, size_t size)
{
    struct Memory {
        const uint8_t* data;
        size_t size;
    } memory{data, size};
    if (!data || size == 0) return {};
    return Run(
        [](jpeg_decompress_struct& info, void* m) {
            auto* mem = static_cast<Memory*>(m);
            jpeg_mem_src(&info, mem->data, static_cast<unsigned long>(mem->size));
        },
        &memory);
}

} // namespace zelvaro
