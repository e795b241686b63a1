#pragma once
// German texts written as UTF-8 in the source, stored as Windows-1252 bytes.
//
//   "Ungültiges Belegdatum!"_cp1252
//
// is a reference to a constant char array holding the 1252 bytes and a
// terminating NUL: it decays to const char*, and sizeof gives the byte count
// as for a plain literal. The conversion runs in the compiler; a character
// 1252 lacks, or malformed UTF-8 (a raw byte escape above 0x7F), fails the
// build. Byte escapes stay where the bytes are data (file formats, tests).
// Pieces of an adjacent-literal concatenation share one suffix, so only one of
// them needs it; the runtime conversion is in platform/text.h.

#include <cstddef>

namespace zlv {
namespace cp1252_literal {

// Code points of 0x80-0x9F, the one table of the runtime conversion too
// (platform/text.cpp); the rest of 1252 equals Latin-1. The five bytes 1252
// leaves undefined stand for their C1 controls.
inline constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The 1252 byte of a code point, or -1 when 1252 has no such character. A C1
// control in the source is refused rather than stored.
constexpr int byteOf(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp && cp > 0x9F) return 0x80 + i;
    return -1;
}

enum class Fault { None, Malformed, NotIn1252 };

template <std::size_t N>
struct Decoded {
    char bytes[N]{};
    std::size_t size = 0;  // including the terminating NUL
    Fault fault = Fault::None;
};

// Strict UTF-8 (no overlong forms, no surrogates) to 1252, text[N-1] is the NUL.
template <std::size_t N>
constexpr Decoded<N> decode(const char (&text)[N])
{
    Decoded<N> out;
    std::size_t i = 0;
    while (i + 1 < N) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        std::size_t len = 1;
        char32_t min = 0;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F; len = 2; min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F; len = 3; min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07; len = 4; min = 0x10000;
        } else {
            out.fault = Fault::Malformed;
            return out;
        }
        if (i + len >= N) {
            out.fault = Fault::Malformed;
            return out;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                out.fault = Fault::Malformed;
                return out;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.fault = Fault::Malformed;
            return out;
        }
        const int byte = byteOf(cp);
        if (byte < 0) {
            out.fault = Fault::NotIn1252;
            return out;
        }
        out.bytes[out.size++] = static_cast<char>(byte);
        i += len;
    }
    out.bytes[out.size++] = '\0';
    return out;
}

// The literal as a template argument.
template <std::size_t N>
struct Utf8 {
    char text[N]{};
    consteval Utf8(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <std::size_t N>
struct Bytes {
    char text[N]{};
};

template <Utf8 S>
struct Stored {
    static constexpr auto decoded = decode(S.text);
    static_assert(decoded.fault != Fault::Malformed,
                  "malformed UTF-8 in a _cp1252 text (a byte escape above 0x7F?)");
    static_assert(decoded.fault != Fault::NotIn1252,
                  "a _cp1252 text holds a character Windows-1252 lacks");
    static constexpr std::size_t size = decoded.size ? decoded.size : 1;
    static constexpr Bytes<size> value = [] {
        Bytes<size> b;
        for (std::size_t i = 0; i < decoded.size; ++i) b.text[i] = decoded.bytes[i];
        return b;
    }();
};

} // namespace cp1252_literal

// The same text as a variable, for the initializer lists of containers
// (std::vector<Row> rows = {{"..."_cp1252, 1}}), where clang 14 crashes on the
// suffix: zlv::cp1252<"Ungültig">.
template <cp1252_literal::Utf8 S>
inline constexpr const auto& cp1252 = cp1252_literal::Stored<S>::value.text;

inline namespace literals {
template <cp1252_literal::Utf8 S>
constexpr const auto& operator""_cp1252()
{
    return cp1252_literal::Stored<S>::value.text;
}
} // namespace literals

} // namespace zlv

using zlv::literals::operator""_cp1252;
