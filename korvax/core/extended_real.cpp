/*
 * Converts a long double to the ten stored bytes and back by arithmetic on sign, exponent and
 * significand, so the machine's own layout of the type does not matter. The two directions are not
 * fully symmetrical: encoding writes infinities and NaNs as such, while decoding turns them into
 * 0.
 */
#include "korvax/core/extended_real.h"

#include <cmath>

namespace korvax {

namespace {

constexpr int kBias = 16383;

} // namespace

ExtendedBytes EncodeExtended(long double value)
{
    ExtendedBytes bytes{};
    uint64_t significand = 0;
    uint16_t signAndExponent = 0;
    // A test for less than zero would miss negative zero, which keeps its sign bit here.
    if (std::signbit(value))
        signAndExponent = 0x8000;
    const long double magnitude = std::fabs(value);
    if (std::isnan(magnitude)) {
        signAndExponent |= 0x7FFF;
        significand = 0xC000000000000000ULL;
    } else if (std::isinf(magnitude)) {
        signAndExponent |= 0x7FFF;
        significand = 0x8000000000000000ULL;
    } else if (magnitude != 0) {
        int exponent = 0;
        // magnitude = fraction * 2^exponent with fraction in [0.5, 1).
        const long double fraction = std::frexp(magnitude, &exponent);
        // The format counts from [1, 2), frexp from [0.5, 1), hence the -1. For 1.0 frexp gives
        // 0.5 and exponent 1, so biased is 16383 and scaled is 2^63, the integer bit alone.
        int biased = exponent - 1 + kBias;
        long double scaled = std::ldexp(fraction, 64);   // integer bit at bit 63
        if (biased <= 0) {
            // Denormal: exponent field 0 stands for 2^(1 - bias).
            scaled = std::ldexp(scaled, biased - 1);
            biased = 0;
        }
        // The fraction is below 1, so scaled is below 2^64 and fits. Bits below the integer are
        // cut off, not rounded.
        significand = static_cast<uint64_t>(scaled);
        signAndExponent |= static_cast<uint16_t>(biased);
    }
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(significand >> (8 * i));
    bytes[8] = static_cast<uint8_t>(signAndExponent);
    bytes[9] = static_cast<uint8_t>(signAndExponent >> 8);
    return bytes;
}

long double DecodeExtended(const ExtendedBytes& bytes)
{
    uint64_t significand = 0;
    for (int i = 0; i < 8; ++i)
        significand |= static_cast<uint64_t>(bytes[static_cast<size_t>(i)]) << (8 * i);
    const uint16_t signAndExponent = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int biased = signAndExponent & 0x7FFF;
    if (biased == 0x7FFF)
        return 0;
    const int exponent = (biased == 0 ? 1 : biased) - kBias;
    // The significand is read as an integer, 2^63 times too large, hence the -63: for 1.0 it is
    // 2^63 * 2^(0 - 63).
    const long double magnitude = std::ldexp(static_cast<long double>(significand), exponent - 63);
    return negative ? -magnitude : magnitude;
}

} // namespace korvax
