/*
 * Decodes JPEG data into a bottom-up packed DIB with libjpeg. The two public functions differ only
 * in the source they install; both go through Run, which owns the decompressor and the buffers,
 * and then Decode, which checks the header, builds the block and fills its rows. A library error
 * does not return through the calls but jumps to the last setjmp made, and the outcome travels in
 * ErrorManager. Run destroys the decompressor on every path out.
 */
#include "zelvaro/base/picture/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include <jpeglib.h>

namespace zelvaro {

namespace {

// Huffman-coded data spend at least one bit on every 8 x 8 block of the
// full-resolution component, so a file shorter than that cannot fill the
// size its header claims. (Arithmetic coding has no such floor.)
uint64_t LeastHuffmanBytes(uint64_t width, uint64_t height) { return (width + 7) / 8 * ((height + 7) / 8) / 8; }

// base has to stay the first member: libjpeg only knows the jpeg_error_mgr, and ErrorExit casts
// that pointer back to the whole structure.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int result = BitmapResult::NoSignature;   // of the decoding, a BitmapResult code
};

// The library's message goes out as usual; control returns to the reader.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->output_message)(info);
    // libjpeg does not expect error_exit to return. The value 1 makes the matching setjmp take its
    // failure branch.
    std::longjmp(manager->jump, 1);
}

void Put32(uint8_t* p, uint32_t v)
{
    // Lowest byte first whatever the machine's order: 2953 (0x0B89) is stored as 89 0B 00 00.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Decodes from a source the caller has set on the decompressor; the block is
// a member of the caller so that a jump back leaves nothing behind.
PackedDib Decode(jpeg_decompress_struct& info, ErrorManager& errors, PackedDib& block, uint64_t available)
{
    // Stays NoSignature until a line below sets it, so an error jump out of the library reports
    // that code.
    int& result = errors.result;
    // Replaces the jump target set in Run, so errors from here on land in this frame, and rows
    // decoded so far are dropped.
    if (setjmp(errors.jump)) {
        block.clear();
        return {};
    }
    jpeg_read_header(&info, TRUE);
    // Before the decompressor takes memory for the picture.
    if (!PictureSizeAllowed(info.image_width, info.image_height)) {
        result = BitmapResult::TooLarge;
        return {};
    }
    // A header claiming 8000 x 8000 pixels has 1000 x 1000 blocks and needs at least 125000 bytes.
    if (!info.arith_code && available < LeastHuffmanBytes(info.image_width, info.image_height)) {
        result = BitmapResult::ShortPixels;
        return {};
    }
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
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which gives 16
    // bytes, one of them padding.
    const uint64_t rowBytes = ((static_cast<uint64_t>(bits) * width + 31) >> 5) << 2;
    const uint64_t imageBytes = rowBytes * height;
    const uint32_t tableBytes = grey ? 1024 : 0;
    // Checked again because the block is sized from the output dimensions, not from those in the
    // header.
    if (!PictureSizeAllowed(width, height)) {
        jpeg_abort_decompress(&info);
        result = BitmapResult::TooLarge;
        return {};
    }
    // The zero fill also supplies the compression field, the high bytes of the 16-bit fields, the
    // row padding and the fourth byte of each table entry, none of which is written below.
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
    // The line buffer belongs to the decompressor's image pool, so it needs no release here, even
    // after an error jump.
    JSAMPARRAY buffer =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * components, 1);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline.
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
    // Set only after the finish, which can itself raise an error.
    result = BitmapResult::Ok;
    return std::move(block);
}

PackedDib Run(void (*setSource)(jpeg_decompress_struct&, void*), void* source, uint64_t available, int& result)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    // The defaults come first because they would overwrite error_exit. Both precede the creation
    // of the decompressor, which can already fail.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    // Declared ahead of setjmp so that a jump back does not skip their destructors.
    PackedDib block;
    PackedDib picture;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        result = BitmapResult::NoSignature;
        return {};
    }
    jpeg_create_decompress(&info);
    setSource(info, source);
    picture = Decode(info, errors, block, available);
    jpeg_destroy_decompress(&info);
    result = errors.result;
    return picture;
}

} // namespace

PackedDib LoadJpegAsDIB(const std::string& path, int* result)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "can't open %s\n", path.c_str());
        if (result) *result = BitmapResult::CannotOpen;
        return {};
    }
    struct stat info{};
    // If the size cannot be read it counts as 0, and Decode then refuses a Huffman-coded picture
    // of 8 blocks or more as ShortPixels.
    const uint64_t available = ::fstat(fileno(file), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    int outcome = BitmapResult::NoSignature;
    PackedDib picture = Run(
        [](jpeg_decompress_struct& info, void* f) { jpeg_stdio_src(&info, static_cast<std::FILE*>(f)); }, file,
        available, outcome);
    // The source reads through this handle during Run, and libjpeg does not close it.
    std::fclose(file);
    if (result) *result = outcome;
    return picture;
}

PackedDib DecodeJpegAsDIB(const uint8_t* data, size_t size, int* result)
{
    struct Memory {
        const uint8_t* data;
        size_t size;
    } memory{data, size};
    int outcome = BitmapResult::NoSignature;
    PackedDib picture;
    // Null or empty data never reach the library and are reported as NoSignature.
    if (data && size > 0)
        picture = Run(
            [](jpeg_decompress_struct& info, void* m) {
                auto* mem = static_cast<Memory*>(m);
                jpeg_mem_src(&info, mem->data, static_cast<unsigned long>(mem->size));
            },
            &memory, size, outcome);
    if (result) *result = outcome;
    return picture;
}

} // namespace zelvaro
