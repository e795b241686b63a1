// Stored form of a data field inside the database body (little-endian; a
// text is an int32 length and the bytes):
//
//   field                          type description (version 4)
//    0  4 int32 0x41524D59 "YMRA"   0  4 int32 version     45 10 counter start
//    4  4 int32 stored word A       4  4 int32 flag word   55 10 counter value
//    8  4 int32 stored word C       8  2 int16 type        65  1 reserved flag A
//   12  . text name                10  2 int16 SQL type    66  1 reserved flag B
//    .  2 int16 value position     12  4 int32 content     67  1 allow empty
//    .  1 stored byte B            16  4 int32 max length  68  1 allow duplicates
//    .  1 stored byte D            20  2 int16 decimals    69  1 read only
//    .  . type description         22 10 minimum value     70  . texts: date format,
//    .  . text caption             32 10 maximum value           initial value, reserved,
//                                  42  1 has minimum             error text, link file,
//                                  43  1 has maximum             link display field
//                                  44  1 counting           .  1 hidden (version > 1)
//                                                            .  1 running number (> 2)
//                                                            .  1 running total (> 3)
//                                                            .  . text total source (> 3)
//
// The 10-byte numbers are x87 double-extended (extended_real.h).

#include <cstdint>

#include "korvax/base/base_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/core/extended_real.h"
#include "korvax/core/field_info.h"

namespace korvax {

namespace {

constexpr int32_t kFieldMagic = 0x41524D59;

void WriteInt16(int16_t value, TBaseFile& stream)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8)};
    stream.Write(bytes, 2);
}

int16_t ReadInt16(TBaseFile& stream)
{
    uint8_t bytes[2];
    stream.Read(bytes, 2);
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

void WriteByte(uint8_t value, TBaseFile& stream) { stream.Write(&value, 1); }

uint8_t ReadByte(TBaseFile& stream)
{
    uint8_t value = 0;
    stream.Read(&value, 1);
    return value;
}

void WriteExtended(long double value, TBaseFile& stream)
{
    const ExtendedBytes bytes = EncodeExtended(value);
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

long double ReadExtended(TBaseFile& stream)
{
    ExtendedBytes bytes;
    stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    return DecodeExtended(bytes);
}

} // namespace

void TDataTypeInfo::Write(TBaseFile& stream)
{
    version = kTypeInfoVersion;
    WriteInt32(version, stream);
    WriteInt32(static_cast<int32_t>(flags), stream);
    WriteInt16(type, stream);
    WriteInt16(sqlType, stream);
    WriteInt32(contentKind, stream);
    WriteInt32(maxLength, stream);
    WriteInt16(decimals, stream);
    WriteExtended(minValue, stream);
    WriteExtended(maxValue, stream);
    WriteByte(hasMin, stream);
    WriteByte(hasMax, stream);
    WriteByte(counting, stream);
    WriteExtended(counterStart, stream);
    WriteExtended(counterValue, stream);
    WriteByte(reservedFlagA, stream);
    WriteByte(reservedFlagB, stream);
    WriteByte(allowEmpty, stream);
    WriteByte(allowDuplicates, stream);
    WriteByte(readOnly, stream);
    for (const std::string* text : {&dateFormat, &initialValue, &reservedText, &errorText,
                                    &linkDatabaseFile, &linkDisplayField})
        WriteString(*text, stream);
    WriteByte(hidden, stream);
    WriteByte(runningNumber, stream);
    WriteByte(runningTotal, stream);
    WriteString(runningTotalSource, stream);
}

void TDataTypeInfo::Read(TBaseFile& stream)
{
    version = ReadInt32(stream);
    flags = static_cast<uint32_t>(ReadInt32(stream));
    type = ReadInt16(stream);
    sqlType = ReadInt16(stream);
    contentKind = ReadInt32(stream);
    maxLength = ReadInt32(stream);
    decimals = ReadInt16(stream);
    minValue = ReadExtended(stream);
    maxValue = ReadExtended(stream);
    hasMin = ReadByte(stream) != 0;
    hasMax = ReadByte(stream) != 0;
    counting = ReadByte(stream) != 0;
    counterStart = ReadExtended(stream);
    counterValue = ReadExtended(stream);
    reservedFlagA = ReadByte(stream);
    reservedFlagB = ReadByte(stream);
    allowEmpty = ReadByte(stream) != 0;
    allowDuplicates = ReadByte(stream) != 0;
    readOnly = ReadByte(stream) != 0;
    for (std::string* text : {&dateFormat, &initialValue, &reservedText, &errorText,
                              &linkDatabaseFile, &linkDisplayField})
        ReadString(*text, stream);
    const TDataTypeInfo defaults;
    hidden = version > 1 ? ReadByte(stream) != 0 : defaults.hidden;
    runningNumber = version > 2 ? ReadByte(stream) != 0 : defaults.runningNumber;
    runningTotal = version > 3 ? ReadByte(stream) != 0 : defaults.runningTotal;
    if (version > 3)
        ReadString(runningTotalSource, stream);
    else
        runningTotalSource = defaults.runningTotalSource;
}

void TDBFieldInfo::Write(TBaseFile& stream)
{
    WriteInt32(kFieldMagic, stream);
    WriteInt32(storedWordA, stream);
    WriteInt32(storedWordC, stream);
    WriteString(name, stream);
    WriteInt16(valuePosition, stream);
    WriteByte(storedByteB, stream);
    WriteByte(storedByteD, stream);
    typeInfo.Write(stream);
    WriteString(caption, stream);
}

bool TDBFieldInfo::Read(TBaseFile& stream)
{
    if (ReadInt32(stream) != kFieldMagic)
        return false;
    storedWordA = ReadInt32(stream);
    storedWordC = ReadInt32(stream);
    ReadString(name, stream);
    valuePosition = ReadInt16(stream);
    storedByteB = ReadByte(stream);
    storedByteD = ReadByte(stream);
    typeInfo.Read(stream);
    ReadString(caption, stream);
    return true;
}

} // namespace korvax
