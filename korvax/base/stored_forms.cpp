/*
 * Turns times, strings, string lists and font records into their stored bytes and back. Fixed-size
 * records are built in a local byte array at explicit offsets and pass through the stream in one
 * call, so neither struct padding nor alignment reaches the file. Strings carry their length in
 * front, and lists are a count followed by such strings. Each reader must take exactly the bytes
 * its writer put out, or everything after it in the stream is read from the wrong place.
 */
#include "korvax/base/stored_forms.h"

#include "korvax/base/base_file.h"
#include "korvax/base/us_strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvax {

namespace {

std::string_view upToZero(std::string_view text)
{
    // Both writing and reading cut at the first zero byte, so "ab\0cd" becomes "ab" either way.
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// The bytes of a string whose stored length passed the checks.
std::string readBytes(TBaseFile& stream, int32_t length)
{
    constexpr int64_t chunk = 1 << 16;
    const int64_t remaining = stream.Remaining();
    // A negative remainder means the stream cannot tell its end, so only a known one is compared.
    // Checking before the resize keeps a damaged length from asking for up to 2 GB.
    if (length < 0 || (remaining >= 0 && length > remaining))
        stream.FailRead();
    std::string bytes;
    if (remaining >= 0) {
        bytes.resize(static_cast<std::size_t>(length));
        if (length > 0)
            stream.Read(bytes.data(), length);
        return bytes;
    }
    // A stream that cannot tell its end: take the bytes piece by piece, so a
    // false length costs no more memory than the bytes really there.
    while (static_cast<int64_t>(bytes.size()) < length) {
        // A length of 100,000 is taken as 65,536 and then 34,464 bytes. If the stream ends early,
        // the read fails with at most one piece allocated beyond the bytes that arrived.
        const int64_t take = std::min<int64_t>(chunk, length - static_cast<int64_t>(bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(take));
        stream.Read(bytes.data() + at, take);
    }
    return bytes;
}

} // namespace

std::string FaceName(const TLogFont& font)
{
    // The view is given the array's full size, so the search for a zero stops at 32 bytes even
    // when there is none.
    return std::string(upToZero(std::string_view(font.lfFaceName, sizeof font.lfFaceName)));
}

void WriteTime(const zlv::SYSTEMTIME& time, TBaseFile& stream)
{
    // One write of the whole record: a body holds two times per record.
    const uint16_t parts[8] = {time.wYear, time.wMonth, time.wDayOfWeek, time.wDay,
                               time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
    unsigned char bytes[16];
    // Part i lands at byte 2 * i, so the order of the array is the stored order: the day of the
    // week at 4 comes before the day at 6. ReadTime uses the same offsets.
    for (int i = 0; i < 8; ++i)
        StoreValue(bytes + 2 * i, parts[i]);
    stream.Write(bytes, sizeof bytes);
}

zlv::SYSTEMTIME ReadTime(TBaseFile& stream)
{
    unsigned char bytes[16];
    // The values are taken as stored, without a check that they form a real date.
    stream.Read(bytes, sizeof bytes);
    zlv::SYSTEMTIME time;
    time.wYear = LoadValue<uint16_t>(bytes + 0);
    time.wMonth = LoadValue<uint16_t>(bytes + 2);
    time.wDayOfWeek = LoadValue<uint16_t>(bytes + 4);
    time.wDay = LoadValue<uint16_t>(bytes + 6);
    time.wHour = LoadValue<uint16_t>(bytes + 8);
    time.wMinute = LoadValue<uint16_t>(bytes + 10);
    time.wSecond = LoadValue<uint16_t>(bytes + 12);
    time.wMilliseconds = LoadValue<uint16_t>(bytes + 14);
    return time;
}

void WriteString(std::string_view text, TBaseFile& stream)
{
    // Cut before the length is written, so that the prefix counts just the bytes that follow:
    // "ab\0cd" is stored as 2 and "ab", six bytes in all.
    const std::string_view stored = upToZero(text);
    WriteInt32(static_cast<int32_t>(stored.size()), stream);
    if (!stored.empty())
        stream.Write(stored.data(), static_cast<int64_t>(stored.size()));
}

void ReadString(std::string& text, TBaseFile& stream)
{
    const int32_t length = ReadInt32(stream);
    // Read into a separate string, so a failure leaves text untouched. All the stored bytes are
    // consumed even if a zero cuts the text, which leaves the stream at the next value.
    std::string bytes = readBytes(stream, length);
    text = std::string(upToZero(bytes));
}

bool WriteStringHandle(std::string_view text, int handle)
{
    const std::string_view stored = upToZero(text);
    std::string bytes(4, '\0');
    StoreValue(bytes.data(), static_cast<int32_t>(stored.size()));
    bytes.append(stored);
    std::size_t done = 0;
    // write may take only part of the bytes. If 5 of 7 went out, the next call starts at 5 with
    // the 2 left.
    while (done < bytes.size()) {
        const ssize_t put = ::write(handle, bytes.data() + done, bytes.size() - done);
        // Interrupted by a signal before anything was written: the same bytes are tried again.
        if (put < 0 && errno == EINTR)
            continue;
        // Earlier rounds may already have put part of the string into the file.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void TUSStrings::WriteStream(TBaseFile& stream) const
{
    WriteInt32(Count(), stream);
    for (const std::string& text : items_)
        WriteString(text, stream);
}

void TUSStrings::ReadStream(TBaseFile& stream)
{
    // The old items go first, so a read that fails partway leaves the strings added before the bad
    // one, not the former list. A count of zero or less leaves the list empty.
    items_.clear();
    const int32_t count = ReadInt32(stream);
    // The count is not trusted for reserving: each string is checked as it is
    // read, and the first that does not fit raises.
    for (int32_t i = 0; i < count; ++i) {
        std::string text;
        ReadString(text, stream);
        Add(text);
    }
}

void WriteFontRecord(const TFontRecord& record, TBaseFile& stream)
{
    // Fields are placed one by one because the struct in memory also holds pointers and padding.
    // StoreValue takes its width from the field's type, so changing a type in TFontRecord or
    // TLogFont changes the stored form too.
    unsigned char bytes[kFontRecordStoredSize] = {};
    const TLogFont& font = record.LogFont;
    StoreValue(bytes + 0, record.Flags);
    StoreValue(bytes + 4, font.lfHeight);
    StoreValue(bytes + 8, font.lfWidth);
    StoreValue(bytes + 12, font.lfEscapement);
    StoreValue(bytes + 16, font.lfOrientation);
    StoreValue(bytes + 20, font.lfWeight);
    bytes[24] = font.lfItalic;
    bytes[25] = font.lfUnderline;
    bytes[26] = font.lfStrikeOut;
    bytes[27] = font.lfCharSet;
    bytes[28] = font.lfOutPrecision;
    bytes[29] = font.lfClipPrecision;
    bytes[30] = font.lfQuality;
    bytes[31] = font.lfPitchAndFamily;
    // All 32 bytes are copied, including whatever follows the terminator.
    std::memcpy(bytes + 32, font.lfFaceName, 32);
    StoreValue(bytes + 64, record.PointSize);
    StoreValue(bytes + 68, record.Color);
    StoreValue<uint16_t>(bytes + 72, record.FontType);
    // Follows the two bytes of FontType directly, at an offset that is not a multiple of 4;
    // StoreValue copies bytewise, so this needs no alignment.
    StoreValue(bytes + 74, record.SizeMin);
    StoreValue(bytes + 78, record.SizeMax);
    stream.Write(bytes, kFontRecordStoredSize);
}

void ReadFontRecord(TFontRecord& record, TBaseFile& stream)
{
    unsigned char bytes[kFontRecordStoredSize];
    stream.Read(bytes, kFontRecordStoredSize);
    // Filled apart from the caller's record, which changes only in the final assignment, after the
    // read has succeeded. The fields that are not stored come back with their defaults: Error is
    // 0, and DC and Style are null, whatever the record held before.
    TFontRecord read;
    TLogFont& font = read.LogFont;
    read.Flags = LoadValue<uint32_t>(bytes + 0);
    font.lfHeight = LoadValue<int32_t>(bytes + 4);
    font.lfWidth = LoadValue<int32_t>(bytes + 8);
    font.lfEscapement = LoadValue<int32_t>(bytes + 12);
    font.lfOrientation = LoadValue<int32_t>(bytes + 16);
    font.lfWeight = LoadValue<int32_t>(bytes + 20);
    font.lfItalic = bytes[24];
    font.lfUnderline = bytes[25];
    font.lfStrikeOut = bytes[26];
    font.lfCharSet = bytes[27];
    font.lfOutPrecision = bytes[28];
    font.lfClipPrecision = bytes[29];
    font.lfQuality = bytes[30];
    font.lfPitchAndFamily = bytes[31];
    std::memcpy(font.lfFaceName, bytes + 32, 32);
    // A name that fills all 32 bytes has lost its terminator (a damaged
    // record); cut it so every reader of the face name stays inside it.
    if (!std::memchr(font.lfFaceName, 0, sizeof font.lfFaceName))
        font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
    read.PointSize = LoadValue<int32_t>(bytes + 64);
    read.Color = LoadValue<uint32_t>(bytes + 68);
    read.FontType = LoadValue<uint16_t>(bytes + 72);
    read.SizeMin = LoadValue<int32_t>(bytes + 74);
    read.SizeMax = LoadValue<int32_t>(bytes + 78);
    record = read;
}

} // namespace korvax
