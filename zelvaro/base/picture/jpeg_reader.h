#pragma once
// JPEG files to packed DIBs through libjpeg (decompression only).
//
// The packed DIB: 40-byte header (width, height, planes 1, 8 bits for grey
// or 24 for colour, compression 0, image bytes, 2953 pixels per metre,
// colours used 256 for grey and 0 for colour), for grey a 256-entry table
// (i, i, i, 0), then the rows bottom-up: the first scanline is the last row;
// colour samples are stored blue, green, red.

#include <cstdint>
#include <string>
#include <vector>

#include "zelvaro/base/picture/bitmap.h"

namespace zelvaro {

// The picture of the file (file-system name); empty when the file cannot be
// opened ("can't open <path>" on standard error), is no JPEG, is damaged or
// decodes to neither grey nor RGB (CMYK). A picture above the size limit
// (PictureSizeAllowed), or one whose header promises more than its data can
// hold, is refused after the header, before memory is taken for it.
// result, when given: BitmapResult::Ok, TooLarge, ShortPixels (too little
// data for the size), CannotOpen, or NoSignature for any other failure.
PackedDib LoadJpegAsDIB(const std::string& path, int* result = nullptr);
// The same from bytes in memory.
PackedDib DecodeJpegAsDIB(const uint8_t* data, size_t size, int* result = nullptr);

} // namespace zelvaro
