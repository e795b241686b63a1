#pragma once
// Row converters between pixel depths and the reduction of a 24-bit packed
// DIB to 8 bits with a palette learned by NeuQuant.
//
// Pixel forms: 24 bits blue, green, red; 32 bits blue, green, red, one more
// byte; 16 bits 5-5-5 little-endian words (bits 0-4 blue, 5-9 green, 10-14
// red); 4 bits two per byte, first pixel in the high nibble; 1 bit eight per
// byte, first pixel in the most significant bit. A palette is a colour
// table of the packed DIB: blue, green, red, 0 per entry.

#include <cstdint>

#include "zelvaro/base/picture/bitmap.h"

namespace zelvaro {

void Convert24To32(uint8_t* to, const uint8_t* from, int64_t pixels);
void Convert32To24(uint8_t* to, const uint8_t* from, int64_t pixels);
void Convert24To16(uint8_t* to, const uint8_t* from, int64_t pixels);
void Convert16To24(uint8_t* to, const uint8_t* from, int64_t pixels);
void Convert24To8(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries);
void Convert8To24(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries);
void Convert8To4(uint8_t* to, const uint8_t* from, int64_t pixels);
void Convert24To4(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries);
void Convert4To24(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries);
void Convert24To1(uint8_t* to, const uint8_t* from, int64_t pixels);
void Convert1To24(uint8_t* to, const uint8_t* from, int64_t pixels);

// The index of the palette entry nearest to the colour (squared distance;
// the first of equals).
int NearestPaletteIndex(const uint8_t* palette, int entries, int red, int green, int blue);

// A new 8-bit packed DIB with the colours of the 24-bit source reduced to
// `colors` (1-256) learned ones; empty for a missing, compressed or
// non-24-bit source, or a target bit count above 8. The sample factor is
// held to 1 (every pixel) to 30 (NeuQuant's range).
PackedDib ReduceTo8Bit(const PackedDib* source, int colors, int targetBitCount, int sampleFactor);

} // namespace zelvaro
