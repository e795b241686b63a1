// The stored form of a data field and of its type description, byte for
// byte, with the 10-byte extended numbers.

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korvax/base/exceptions.h"
#include "korvax/base/mem_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/core/extended_real.h"
#include "korvax/core/field_info.h"

namespace korvax::test {
namespace {

// Copies the whole stream from its start, wherever its position stands, so later writes do not
// change the result.
std::vector<uint8_t> bytesOf(TMemFile& stream)
{
    const auto* data = reinterpret_cast<const uint8_t*>(stream.Data());
    return std::vector<uint8_t>(data, data + stream.Length());
}

// Reads the low byte first: FB FF FF FF gives -5. The top byte is widened to unsigned before the
// shift, so that a value of 0x80 or more is not shifted into the sign of an int. The offset is not
// checked; the caller keeps four bytes within the vector.
int32_t int32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

int16_t int16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// The ten bytes are copied out first, since a number in the stored form can start at any offset,
// aligned or not.
long double extendedAt(const std::vector<uint8_t>& b, size_t at)
{
    ExtendedBytes bytes;
    std::memcpy(bytes.data(), &b[at], bytes.size());
    return DecodeExtended(bytes);
}

// Neighbouring members mostly get different values, so that a swap or a shift by one shows up in
// the bytes. The tests below count on the text lengths here, so changing a text means changing
// their offsets too.
TDBFieldInfo sampleField()
{
    TDBFieldInfo field;
    field.storedWordA = 0x11223344;
    field.storedWordC = -5;
    field.name = "Betrag";
    field.valuePosition = 3;
    field.storedByteB = 7;
    field.storedByteD = 9;
    // Eleven bytes with the single byte 0x80 at the end; the length in the stream counts bytes.
    field.caption = "Betrag in \x80";
    TDataTypeInfo& t = field.typeInfo;
    t.flags = 1;
    t.type = kTypeNumber;
    t.sqlType = 8;
    t.contentKind = 4;
    t.maxLength = 40;
    t.decimals = 3;
    t.minValue = -1.5L;
    t.maxValue = 1e6L;
    t.hasMin = true;
    t.hasMax = false;
    t.counting = true;
    t.counterStart = 100;
    // A double cannot hold this number, its neighbours there being 16 apart. The 64-bit mantissa
    // of the extended form holds it exactly, so a detour through double would be noticed.
    t.counterValue = 123456789012345678.0L;
    t.reservedFlagA = 2;
    t.reservedFlagB = 3;
    t.allowEmpty = false;
    t.allowDuplicates = true;
    t.readOnly = true;
    t.dateFormat = "%d.%m.%Y";
    t.initialValue = "\\RVALUE:NOW";
    t.reservedText = "r";
    t.errorText = "Fehler";
    t.linkDatabaseFile = "Konten.dbd";
    t.linkDisplayField = "KONTO";
    t.hidden = true;
    t.runningNumber = false;
    t.runningTotal = true;
    t.runningTotalSource = "SUMME";
    return field;
}

TEST(FieldStoredForm, BytesStandWhereTheFormatPutsThem)
{
    TDBFieldInfo field = sampleField();
    // Set to something other than 4 to show that Write changes the version in the stream and in
    // the object as well.
    field.typeInfo.version = 2;
    TMemFile stream(64);
    field.Write(stream);
    const std::vector<uint8_t> b = bytesOf(stream);

    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "YMRA");
    EXPECT_EQ(int32At(b, 4), 0x11223344);
    EXPECT_EQ(int32At(b, 8), -5);
    EXPECT_EQ(int32At(b, 12), 6);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 22), "Betrag");
    EXPECT_EQ(int16At(b, 22), 3);
    EXPECT_EQ(b[24], 7);
    EXPECT_EQ(b[25], 9);

    // Magic, two words and the name length take 16 bytes, the name 6, the position 2 and two
    // single bytes 2, which makes 26. The offsets up to the first text are fixed from here on.
    const size_t t = 26;   // the type description
    EXPECT_EQ(int32At(b, t + 0), 4);   // always written as version 4
    EXPECT_EQ(field.typeInfo.version, 4);
    EXPECT_EQ(int32At(b, t + 4), 1);
    EXPECT_EQ(int16At(b, t + 8), kTypeNumber);
    EXPECT_EQ(int16At(b, t + 10), 8);
    EXPECT_EQ(int32At(b, t + 12), 4);
    EXPECT_EQ(int32At(b, t + 16), 40);
    EXPECT_EQ(int16At(b, t + 20), 3);
    EXPECT_EQ(extendedAt(b, t + 22), -1.5L);
    EXPECT_EQ(extendedAt(b, t + 32), 1e6L);
    EXPECT_EQ(b[t + 42], 1);
    EXPECT_EQ(b[t + 43], 0);
    EXPECT_EQ(b[t + 44], 1);
    EXPECT_EQ(extendedAt(b, t + 45), 100.0L);
    EXPECT_EQ(extendedAt(b, t + 55), 123456789012345678.0L);
    EXPECT_EQ(b[t + 65], 2);
    EXPECT_EQ(b[t + 66], 3);
    EXPECT_EQ(b[t + 67], 0);
    EXPECT_EQ(b[t + 68], 1);
    EXPECT_EQ(b[t + 69], 1);
    EXPECT_EQ(int32At(b, t + 70), 8);
    EXPECT_EQ(std::string(b.begin() + t + 74, b.begin() + t + 82), "%d.%m.%Y");

    // After the six texts: hidden, running number, running total, source, caption.
    size_t at = t + 70;
    // Each text is a 4-byte length and its characters without a terminator, so the next one is
    // found only by walking. The first step goes from t + 70 over 4 + 8 bytes to t + 82, the last
    // one ends at t + 135.
    for (int i = 0; i < 6; ++i)
        at += 4 + static_cast<size_t>(int32At(b, at));
    EXPECT_EQ(b[at], 1);
    EXPECT_EQ(b[at + 1], 0);
    EXPECT_EQ(b[at + 2], 1);
    EXPECT_EQ(int32At(b, at + 3), 5);
    // Three flags, the length and the five characters of "SUMME" are passed to reach the caption.
    at += 3 + 4 + 5;
    EXPECT_EQ(int32At(b, at), 11);
    // The caption is the last thing stored; nothing may follow it.
    EXPECT_EQ(at + 4 + 11, b.size());
}

TEST(FieldStoredForm, WrittenFieldReadsBackUnchanged)
{
    TDBFieldInfo field = sampleField();
    TMemFile stream(16);
    field.Write(stream);
    stream.SeekToBegin();
    TDBFieldInfo read;
    ASSERT_TRUE(read.Read(stream));
    // Read must take exactly what Write gave, or the next field in a file would start at the wrong
    // byte.
    EXPECT_EQ(stream.Remaining(), 0);

    TMemFile again(16);
    read.Write(again);
    // Comparing the second writing with the first covers the stored members in one go; the checks
    // after it name a few of them.
    EXPECT_EQ(bytesOf(again), bytesOf(stream));
    EXPECT_EQ(read.name, "Betrag");
    EXPECT_EQ(read.typeInfo.counterValue, 123456789012345678.0L);
    EXPECT_EQ(read.typeInfo.reservedFlagA, 2);
    EXPECT_NE(read.serial, field.serial);   // the serial is not stored
}

TEST(FieldStoredForm, OldTypeDescriptionGetsDefaultsAndIsWrittenAsVersion4)
{
    TMemFile stream(16);
    WriteInt32(1, stream);             // version
    WriteInt32(0, stream);             // flags
    // Two 16-bit numbers, low byte first: type 5, the date, and SQL type 0.
    const uint8_t typeAndSql[4] = {5, 0, 0, 0};
    stream.Write(typeAndSql, 4);
    WriteInt32(0, stream);
    WriteInt32(-1, stream);
    // Fifty zero bytes: the decimals, minimum and maximum, three flags, the counter's start and
    // value, and five more flags. Six texts follow, and version 1 ends with them.
    const uint8_t rest[2 + 10 + 10 + 3 + 10 + 10 + 5] = {};
    stream.Write(rest, sizeof rest);
    for (int i = 0; i < 6; ++i)
        WriteString(i == 0 ? "%d.%m.%y" : "", stream);
    stream.SeekToBegin();

    TDataTypeInfo info;
    // Filled beforehand so that Read has to reset what version 1 does not store; a fresh object
    // would pass even if Read left these members alone.
    info.hidden = true;
    info.runningTotalSource = "alt";
    info.Read(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    // Reading keeps the version found in the stream. Only writing raises it to 4.
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.type, kTypeDate);
    EXPECT_FALSE(info.hidden);
    EXPECT_FALSE(info.runningNumber);
    EXPECT_FALSE(info.runningTotal);
    EXPECT_EQ(info.runningTotalSource, "");

    TMemFile out(16);
    info.Write(out);
    EXPECT_EQ(int32At(bytesOf(out), 0), 4);
}

TEST(FieldStoredForm, WrongMagicOrShortBlockIsRefused)
{
    TMemFile wrong(16);
    // One less than the right magic, so the first byte is "X" instead of "Y". The stream ends
    // after it: Read has to return false on the magic alone.
    WriteInt32(0x41524D58, wrong);
    wrong.SeekToBegin();
    TDBFieldInfo field;
    EXPECT_FALSE(field.Read(wrong));

    TDBFieldInfo sample = sampleField();
    TMemFile full(16);
    sample.Write(full);
    const std::vector<uint8_t> bytes = bytesOf(full);
    // The cuts fall inside the magic, the name, the type description and just before the last byte
    // of the caption. Unlike a wrong magic, a short block raises the exception.
    for (size_t cut : {size_t{2}, size_t{20}, size_t{40}, bytes.size() - 1}) {
        TMemFile shortened(16);
        shortened.Write(bytes.data(), static_cast<int64_t>(cut));
        shortened.SeekToBegin();
        TDBFieldInfo read;
        EXPECT_THROW(read.Read(shortened), TBaseException) << cut;
    }
}

TEST(ExtendedReal, MatchesTheX87FormatOfThisMachine)
{
    static_assert(sizeof(long double) >= 10);
    // Besides ordinary numbers these are both zeros, values far outside the range of a double, and
    // the largest, smallest normal and smallest denormal number.
    const long double values[] = {0.0L, -0.0L, 1.0L, -1.0L, 0.1L, 13.0L, 1e4000L, -2.5e-4000L,
                                  std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::min(),
                                  std::numeric_limits<long double>::denorm_min(), 123456789012345678.0L};
    for (long double value : values) {
        ExtendedBytes native{};
        std::memcpy(native.data(), &value, native.size());   // x86_64: the x87 format itself
        EXPECT_EQ(EncodeExtended(value), native) << static_cast<double>(value);
        // Equality does not tell -0.0 from 0.0; the sign of zero is covered by the byte comparison
        // above.
        EXPECT_EQ(DecodeExtended(native), value) << static_cast<double>(value);
    }
    // Exponent bits all set and only the top mantissa bit: the x87 infinity. Decoding gives 0 for
    // it instead of passing an infinity on.
    ExtendedBytes infinity{};
    infinity[7] = 0x80;
    infinity[8] = 0xFF;
    infinity[9] = 0x7F;
    EXPECT_EQ(DecodeExtended(infinity), 0.0L);
}

} // namespace
} // namespace korvax::test
