/*
 * Turns a scanned page into a JPEG file. StoreReceiptPicture runs the chain: the page becomes a
 * CDIB, ExpandTo24Bit brings it to 24 bits, EncodeJpeg compresses it in memory, and only a
 * finished picture is written. A failure before the write therefore leaves an earlier receipt file
 * untouched. Errors inside libjpeg jump back into Compress and reach the caller as an empty
 * result.
 */
#include "zelvaro/bookings/receipts/receipt_picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/atomic_file.h"

namespace zelvaro::receipts {
namespace {

struct ErrorManager {
    // Must stay the first member: libjpeg knows only the address of base, and ErrorExit casts it
    // back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process; the jump
// turns an error into a false from Compress.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void Silent(j_common_ptr) {}

// The compression itself; the output buffer belongs to the caller so that
// a jump back leaves nothing behind.
bool Compress(jpeg_compress_struct& info, ErrorManager& errors, const CDIB& picture, int quality,
              unsigned char*& buffer, unsigned long& size, std::vector<uint8_t>& row)
{
    // Returns 0 when called and 1 after the jump from ErrorExit. A jump runs no destructors, which
    // is why row also belongs to the caller; create no object here that owns memory.
    if (setjmp(errors.jump)) return false;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.GetWidth());
    info.image_height = static_cast<JDIMENSION>(picture.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and sets a default quality itself, so
    // jpeg_set_quality has to come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const int width = picture.GetWidth();
    // The JPEG row has no padding, while a bitmap row is filled up to a multiple of four: a width
    // of 5 takes 15 bytes here and 16 there.
    row.resize(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        // The picture's rows are counted from the top; samples are blue, green, red.
        const uint8_t* source = picture.GetRow(static_cast<int>(info.next_scanline));
        for (int x = 0; x < width; ++x) {
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

// On false the target may already be created and partly filled, so the caller must not use it.
bool ExpandTo24Bit(const CDIB& source, CDIB& target)
{
    const int bits = source.GetBitCount();
    if (source.IsEmpty() || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return false;
    if (bits == 24) return target.CopyData(source);
    if (!target.Create(source.GetWidth(), source.GetHeight(), 24)) return false;
    const int entries = CDIB::PaletteSizeFor(bits);
    for (int y = 0; y < source.GetHeight(); ++y) {
        const uint8_t* from = source.GetRow(y);
        uint8_t* to = target.GetRow(y);
        for (int x = 0; x < source.GetWidth(); ++x) {
            int index = 0;
            // Pixels are packed from the high bits down. For x = 10, one bit per pixel means byte
            // 1 shifted by 7 - 2 = 5; four bits mean the high half of byte 5, and x = 11 its low
            // half.
            if (bits == 1)
                index = (from[x >> 3] >> (7 - (x & 7))) & 1;
            else if (bits == 4)
                index = (x & 1) ? from[x >> 1] & 0x0F : from[x >> 1] >> 4;
            else
                index = from[x];
            // A colour table shorter than the indexes is a broken page.
            if (index >= entries) return false;
            // A COLORREF keeps red in its lowest byte and blue in bits 16 to 23; the shifts bring
            // it into the bitmap order blue, green, red.
            const COLORREF colour = source.GetPaletteColor(index);
            to[3 * x] = static_cast<uint8_t>(colour >> 16);
            to[3 * x + 1] = static_cast<uint8_t>(colour >> 8);
            to[3 * x + 2] = static_cast<uint8_t>(colour);
        }
    }
    return true;
}

std::vector<uint8_t> EncodeJpeg(const CDIB& picture, int quality)
{
    // Compress reads three bytes per pixel, so any other depth is refused here; an empty result
    // stands for failure throughout.
    if (picture.IsEmpty() || picture.GetBitCount() != 24 || picture.GetWidth() <= 0 || picture.GetHeight() <= 0 ||
        picture.GetWidth() > JPEG_MAX_DIMENSION || picture.GetHeight() > JPEG_MAX_DIMENSION)
        return {};
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = Silent;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row;
    // The quality is held between 1 and 100: 0 becomes 1 and 250 becomes 100.
    const bool ok = Compress(info, errors, picture, quality < 1 ? 1 : quality > 100 ? 100 : quality, buffer, size, row);
    // Runs after success and failure alike, as Compress leaves the compressor standing in both
    // cases.
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes;
    if (ok && buffer) bytes.assign(buffer, buffer + size);
    // jpeg_mem_dest allocates with malloc, so the buffer goes back through free, after the bytes
    // were copied; free accepts null if none was allocated.
    std::free(buffer);
    return bytes;
}

bool StoreReceiptPicture(const PackedDib& page, const std::string& jpegPath, std::string& error)
{
    CDIB scanned;
    CDIB picture;
    if (!scanned.CreateFromHandle(&page) || !ExpandTo24Bit(scanned, picture)) {
        error = "Die gescannte Seite ist kein lesbares Bild.";
        return false;
    }
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, kReceiptJpegQuality);
    if (jpeg.empty()) {
        error = "Das Bild konnte nicht als JPEG umgewandelt werden.";
        return false;
    }
    std::string reason;
    if (!zlv::writeFileAtomically(jpegPath, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()),
                                  &reason)) {
        error = "Der Beleg konnte nicht gespeichert werden: " + reason;
        return false;
    }
    return true;
}

} // namespace zelvaro::receipts
