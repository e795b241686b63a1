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
    WriteValue<int16_t>(stream, type);
    WriteValue<int16_t>(stream, sqlType);
    WriteInt32(contentKind, stream);
    WriteInt32(maxLength, stream);
    WriteValue<int16_t>(stream, decimals);
    WriteExtended(minValue, stream);
    WriteExtended(maxValue, stream);
    WriteValue<uint8_t>(stream, hasMin);
    WriteValue<uint8_t>(stream, hasMax);
    WriteValue<uint8_t>(stream, counting);
    WriteExtended(counterStart, stream);
    WriteExtended(counterValue, stream);
    WriteValue<uint8_t>(stream, reservedFlagA);
    WriteValue<uint8_t>(stream, reservedFlagB);
    WriteValue<uint8_t>(stream, allowEmpty);
    WriteValue<uint8_t>(stream, allowDuplicates);
    WriteValue<uint8_t>(stream, readOnly);
    for (const std::string* text : {&dateFormat, &initialValue, &reservedText, &errorText,
                                    &linkDatabaseFile, &linkDisplayField})
        WriteString(*text, stream);
    WriteValue<uint8_t>(stream, hidden);
    WriteValue<uint8_t>(stream, runningNumber);
    WriteValue<uint8_t>(stream, runningTotal);
    WriteString(runningTotalSource, stream);
}

void TDataTypeInfo::Read(TBaseFile& stream)
{
    version = ReadInt32(stream);
    flags = static_cast<uint32_t>(ReadInt32(stream));
    type = ReadValue<int16_t>(stream);
    sqlType = ReadValue<int16_t>(stream);
    contentKind = ReadInt32(stream);
    maxLength = ReadInt32(stream);
    decimals = ReadValue<int16_t>(stream);
    minValue = ReadExtended(stream);
    maxValue = ReadExtended(stream);
    hasMin = ReadValue<uint8_t>(stream) != 0;
    hasMax = ReadValue<uint8_t>(stream) != 0;
    counting = ReadValue<uint8_t>(stream) != 0;
    counterStart = ReadExtended(stream);
    counterValue = ReadExtended(stream);
    reservedFlagA = ReadValue<uint8_t>(stream);
    reservedFlagB = ReadValue<uint8_t>(stream);
    allowEmpty = ReadValue<uint8_t>(stream) != 0;
    allowDuplicates = ReadValue<uint8_t>(stream) != 0;
    readOnly = ReadValue<uint8_t>(stream) != 0;
    for (std::string* text : {&dateFormat, &initialValue, &reservedText, &errorText,
                              &linkDatabaseFile, &linkDisplayField})
        ReadString(*text, stream);
    const TDataTypeInfo defaults;
    hidden = version > 1 ? ReadValue<uint8_t>(stream) != 0 : defaults.hidden;
    runningNumber = version > 2 ? ReadValue<uint8_t>(stream) != 0 : defaults.runningNumber;
    runningTotal = version > 3 ? ReadValue<uint8_t>(stream) != 0 : defaults.runningTotal;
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
    WriteValue<int16_t>(stream, valuePosition);
    WriteValue<uint8_t>(stream, storedByteB);
    WriteValue<uint8_t>(stream, storedByteD);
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
    valuePosition = ReadValue<int16_t>(stream);
    storedByteB = ReadValue<uint8_t>(stream);
    storedByteD = ReadValue<uint8_t>(stream);
    typeInfo.Read(stream);
    ReadString(caption, stream);
    return true;
}

} // namespace korvax
