#pragma once
// Builds expected stored forms byte by byte, independent of the writers under
// test, and moves bytes in and out of memory streams.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "korvax/base/mem_file.h"

namespace korvax::test {

class TestBytes {
public:
    TestBytes& i32(int32_t value) { return put(&value, 4); }
    TestBytes& u32(uint32_t value) { return put(&value, 4); }
    TestBytes& i16(int16_t value) { return put(&value, 2); }
    TestBytes& u8(uint8_t value) { return put(&value, 1); }
    TestBytes& f64(double value) { return put(&value, 8); }
    TestBytes& raw(std::string_view bytes) { return put(bytes.data(), bytes.size()); }
    // Length-prefixed string.
    TestBytes& str(std::string_view text)
    {
        i32(static_cast<int32_t>(text.size()));
        return raw(text);
    }
    // A string list: count, then the strings.
    template <class... Texts>
    TestBytes& list(Texts... texts)
    {
        i32(static_cast<int32_t>(sizeof...(texts)));
        (str(texts), ...);
        return *this;
    }
    // The 82-byte font record of a default print font: scalable "Arial",
    // height for a 96 dpi screen, black, font type 0x6000.
    TestBytes& font(int32_t points, bool bold)
    {
        const int32_t height = -((points * 96 + 36) / 72);
        u32(0x30103).i32(height).i32(0).i32(0).i32(0).i32(bold ? 700 : 0);
        u8(0).u8(0).u8(0).u8(0).u8(11).u8(0).u8(6).u8(0);
        char face[32] = {};
        std::memcpy(face, "Arial", 5);
        put(face, 32);
        i32(points * 10).u32(0);
        const uint16_t fontType = 0x6000;
        put(&fontType, 2);
        return i32(0).i32(0);
    }
    TestBytes& append(const TestBytes& other) { return raw(other.bytes_); }

    const std::string& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    TestBytes& put(const void* data, std::size_t size)
    {
        bytes_.append(static_cast<const char*>(data), size);
        return *this;
    }
    std::string bytes_;
};

// A memory stream holding the bytes, positioned at the start.
inline void Fill(TMemFile& stream, std::string_view bytes)
{
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SeekToBegin();
}

// Everything written to the stream so far.
inline std::string Contents(TMemFile& stream)
{
    return std::string(stream.Data(), static_cast<std::size_t>(stream.Length()));
}

} // namespace korvax::test
