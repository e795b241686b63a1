#pragma once
// The stored forms every block of the database file and every settings file
// is made of. All integers little-endian; texts are 1252 bytes without a
// terminating zero.
//
// Length-prefixed string:
//   0  4  int32 n: number of text bytes before the first zero byte
//   4  n  the bytes
// String list (TUSStrings::WriteStream / ReadStream):
//   0  4  int32 count, then count length-prefixed strings in list order
// Font record (82 bytes):
//   0  4  uint32 Flags           32 32  face name, the 32 bytes as held
//   4 20  int32 height, width,   64  4  int32 PointSize (tenths of a point)
//         escapement,            68  4  uint32 Color
//         orientation, weight    72  2  uint16 FontType
//  24  8  bytes italic, underline, strike-out, character set, output
//         precision, clip precision, quality, pitch and family
//  74  4  int32 SizeMin          78  4  int32 SizeMax
// Error, DC and Style are not stored.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "korvax/base/base_file.h"
#include "platform/win_time.h"

namespace korvax {

// --- Plain values ------------------------------------------------------------
// x86_64 is little-endian, the byte order of every stored form, so a value's
// bytes are its stored bytes.

template <class T>
void WriteValue(TBaseFile& stream, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    stream.Write(&value, static_cast<int64_t>(sizeof value));
}

template <class T>
T ReadValue(TBaseFile& stream)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    stream.Read(&value, static_cast<int64_t>(sizeof value));
    return value;
}

// The same on bytes in memory (headers read whole, records built in place).
template <class T>
void StoreValue(void* at, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(at, &value, sizeof value);
}

template <class T>
T LoadValue(const void* at)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void WriteInt32(int32_t value, TBaseFile& stream) { WriteValue(stream, value); }
inline int32_t ReadInt32(TBaseFile& stream) { return ReadValue<int32_t>(stream); }

// Raises the stream's own read exception unless `count` more bytes remain, so
// that nothing is allocated or looped over for a size the stream cannot hold.
inline void RequireRemaining(TBaseFile& stream, int64_t count)
{
    if (count < 0 || stream.Remaining() < count)
        stream.FailRead();
}

// A stored int32 count of items that each take at least `minimumEach`
// bytes: a negative count, or one the stream cannot hold, raises the
// stream's read exception.
inline int32_t ReadCount(TBaseFile& stream, int64_t minimumEach)
{
    const int32_t count = ReadValue<int32_t>(stream);
    if (count < 0)
        stream.FailRead();
    RequireRemaining(stream, static_cast<int64_t>(count) * minimumEach);
    return count;
}

// Time record (16 bytes): the eight uint16 of a SYSTEMTIME in their order
// (year, month, day of week, day, hour, minute, second, milliseconds).
void WriteTime(const zlv::SYSTEMTIME& time, TBaseFile& stream);
zlv::SYSTEMTIME ReadTime(TBaseFile& stream);

// The font held inside a TFontRecord, field for field as the stored form has it.
struct TLogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

// The record the font chooser is filled from and returns.
struct TFontRecord {
    uint32_t Flags = 0;
    uint32_t Error = 0;     // not stored
    void* DC = nullptr;     // not stored
    TLogFont LogFont;
    int32_t PointSize = 0;  // tenths of a point
    uint32_t Color = 0;     // colour reference 0x00BBGGRR
    const char* Style = nullptr;  // not stored
    uint16_t FontType = 0;
    int32_t SizeMin = 0;
    int32_t SizeMax = 0;
};

constexpr int kFontRecordStoredSize = 82;

// The face name up to its first zero byte, never past the 32 bytes (a read
// record keeps the stored bytes, which need not hold a terminator).
std::string FaceName(const TLogFont& font);

void WriteString(std::string_view text, TBaseFile& stream);
// Replaces the text. A negative length, or one longer than what remains in
// the stream, raises the stream's read exception before anything is taken;
// the text then keeps its old value. A zero byte among the stored bytes ends
// the text there.
void ReadString(std::string& text, TBaseFile& stream);
// The same form written straight to a descriptor; true when every byte went out.
bool WriteStringHandle(std::string_view text, int handle);

void WriteFontRecord(const TFontRecord& record, TBaseFile& stream);
// Raises the stream's read exception when fewer than 82 bytes remain; the
// record then keeps its old value.
void ReadFontRecord(TFontRecord& record, TBaseFile& stream);

} // namespace korvax
