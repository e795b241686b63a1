#pragma once
// The 10-byte extended-precision numbers of the stored type description:
// x87 double-extended, little-endian - a 64-bit significand with an explicit
// integer bit, then the sign bit and a 15-bit exponent with bias 16383.
// Encoded and decoded bit by bit, independent of the machine's long double.

#include <array>
#include <cstdint>

namespace korvax {

using ExtendedBytes = std::array<uint8_t, 10>;

ExtendedBytes EncodeExtended(long double value);
// Infinities and NaNs read as 0: a stored bound or counter is a plain number.
long double DecodeExtended(const ExtendedBytes& bytes);

} // namespace korvax
