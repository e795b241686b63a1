#pragma once
// Receipt pictures: a scanned page (a packed DIB of 1, 4, 8 or 24 bits per
// pixel) becomes a 24-bit picture and is stored as a JPEG file, written to
// a temporary file beside the target and renamed over it, so a failed
// write never leaves half a picture in place of a good one.

#include <cstdint>
#include <string>
#include <vector>

#include "zelvaro/base/picture/bitmap.h"
#include "zelvaro/base/picture/dib.h"

namespace zelvaro::receipts {

// A 2-, 16- or 256-colour picture as a 24-bit one of the same size, each
// pixel looked up in the source's colour table (1 bit: most significant
// bit first; 4 bits: high nibble first). A 24-bit source is copied. False
// for an empty source or an index beyond the colour table.
bool ExpandTo24Bit(const CDIB& source, CDIB& target);

// The JPEG bytes of a 24-bit picture (libjpeg, baseline, the quality in
// 1..100); empty on failure.
std::vector<uint8_t> EncodeJpeg(const CDIB& picture, int quality);

// The quality receipts are stored with.
inline constexpr int kReceiptJpegQuality = 90;

// Stores a scanned page as the JPEG file (file-system name). False with the
// reason in error when the page is no picture or the file cannot be
// written; the file is then as it was.
bool StoreReceiptPicture(const PackedDib& page, const std::string& jpegPath, std::string& error);

} // namespace zelvaro::receipts
