/*
 * Turns hex text into bytes and back, so that binary results can be compared and printed as
 * readable strings.
 */
#pragma once
// Hex texts for test vectors.

#include <cstdint>
#include <string>
#include <vector>

namespace korvax::test {

inline std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // Digits are taken in pairs, and a single digit left at the end is ignored: "abc" gives one
    // byte, 0xab.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string ToHex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) { return ToHex(bytes.data(), bytes.size()); }

} // namespace korvax::test
