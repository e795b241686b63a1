#include "korvax/base/stored_forms.h"

#include "korvax/base/base_file.h"
#include "korvax/base/us_strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvax {

namespace {

void putLE(unsigned char* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t getLE(const unsigned char* in, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}

std::string_view upToZero(std::string_view text)
{
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// The bytes of a string whose stored length passed the checks.
std::string readBytes(TBaseFile& stream, int32_t length)
{
    constexpr int64_t chunk = 1 << 16;
    const int64_t remaining = stream.Remaining();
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
    return std::string(upToZero(std::string_view(font.lfFaceName, sizeof font.lfFaceName)));
}

void WriteInt32(int32_t value, TBaseFile& stream)
{
    unsigned char bytes[4];
    putLE(bytes, static_cast<uint32_t>(value), 4);
    stream.Write(bytes, 4);
}

int32_t ReadInt32(TBaseFile& stream)
{
    unsigned char bytes[4];
    stream.Read(bytes, 4);
    return static_cast<int32_t>(getLE(bytes, 4));
}

void WriteString(std::string_view text, TBaseFile& stream)
{
    const std::string_view stored = upToZero(text);
    WriteInt32(static_cast<int32_t>(stored.size()), stream);
    if (!stored.empty())
        stream.Write(stored.data(), static_cast<int64_t>(stored.size()));
}

void ReadString(std::string& text, TBaseFile& stream)
{
    const int32_t length = ReadInt32(stream);
    std::string bytes = readBytes(stream, length);
    text = std::string(upToZero(bytes));
}

bool WriteStringHandle(std::string_view text, int handle)
{
    const std::string_view stored = upToZero(text);
    std::string bytes(4, '\0');
    putLE(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<uint32_t>(stored.size()), 4);
    bytes.append(stored);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(handle, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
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
    unsigned char bytes[kFontRecordStoredSize] = {};
    const TLogFont& font = record.LogFont;
    putLE(bytes + 0, record.Flags, 4);
    putLE(bytes + 4, static_cast<uint32_t>(font.lfHeight), 4);
    putLE(bytes + 8, static_cast<uint32_t>(font.lfWidth), 4);
    putLE(bytes + 12, static_cast<uint32_t>(font.lfEscapement), 4);
    putLE(bytes + 16, static_cast<uint32_t>(font.lfOrientation), 4);
    putLE(bytes + 20, static_cast<uint32_t>(font.lfWeight), 4);
    bytes[24] = font.lfItalic;
    bytes[25] = font.lfUnderline;
    bytes[26] = font.lfStrikeOut;
    bytes[27] = font.lfCharSet;
    bytes[28] = font.lfOutPrecision;
    bytes[29] = font.lfClipPrecision;
    bytes[30] = font.lfQuality;
    bytes[31] = font.lfPitchAndFamily;
    std::memcpy(bytes + 32, font.lfFaceName, 32);
    putLE(bytes + 64, static_cast<uint32_t>(record.PointSize), 4);
    putLE(bytes + 68, record.Color, 4);
    putLE(bytes + 72, record.FontType, 2);
    putLE(bytes + 74, static_cast<uint32_t>(record.SizeMin), 4);
    putLE(bytes + 78, static_cast<uint32_t>(record.SizeMax), 4);
    stream.Write(bytes, kFontRecordStoredSize);
}

void ReadFontRecord(TFontRecord& record, TBaseFile& stream)
{
    unsigned char bytes[kFontRecordStoredSize];
    stream.Read(bytes, kFontRecordStoredSize);
    TFontRecord read;
    TLogFont& font = read.LogFont;
    read.Flags = getLE(bytes + 0, 4);
    font.lfHeight = static_cast<int32_t>(getLE(bytes + 4, 4));
    font.lfWidth = static_cast<int32_t>(getLE(bytes + 8, 4));
    font.lfEscapement = static_cast<int32_t>(getLE(bytes + 12, 4));
    font.lfOrientation = static_cast<int32_t>(getLE(bytes + 16, 4));
    font.lfWeight = static_cast<int32_t>(getLE(bytes + 20, 4));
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
    read.PointSize = static_cast<int32_t>(getLE(bytes + 64, 4));
    read.Color = getLE(bytes + 68, 4);
    read.FontType = static_cast<uint16_t>(getLE(bytes + 72, 2));
    read.SizeMin = static_cast<int32_t>(getLE(bytes + 74, 4));
    read.SizeMax = static_cast<int32_t>(getLE(bytes + 78, 4));
    record = read;
}

} // namespace korvax
