/*
 * Stores one print column as a versioned record, using the same scheme as the set-up that contains
 * it: reading skips what an older version lacks, writing always produces the newest layout.
 */
#include "korvax/print/print_item.h"

#include "korvax/print/print_fonts.h"
#include "korvax/base/stored_forms.h"

namespace korvax {

TPrintItem::TPrintItem() : Font(MakePrintFont(10, false)) {}

void TPrintItem::Read(TBaseFile& stream)
{
    Version = ReadValue<int32_t>(stream);
    ReadString(FieldName, stream);
    ReadString(ColumnTitle, stream);
    // Heading sits in the middle of the record, so reading it from a version 1 item would consume
    // font bytes as a string length.
    if (Version > 1)
        ReadString(Heading, stream);
    ReadFontRecord(Font, stream);
    Width = ReadValue<double>(stream);
    Height = ReadValue<double>(stream);
    AutoWidth = ReadValue<uint8_t>(stream);
    AutoHeight = ReadValue<uint8_t>(stream);
    Alignment = ReadValue<int16_t>(stream);
    Sum = ReadValue<uint8_t>(stream);
    Subtotals = ReadValue<uint8_t>(stream);
    // Both flags arrived together: a version 2 record ends at Subtotals, and version 3 adds these
    // two bytes but no Centered.
    if (Version > 2) {
        WidthIsMaximum = ReadValue<uint8_t>(stream);
        HeightIsMaximum = ReadValue<uint8_t>(stream);
    }
    if (Version > 3)
        Centered = ReadValue<uint8_t>(stream);
}

void TPrintItem::Write(TBaseFile& stream)
{
    // Changes the item itself, which is why Write is not const.
    Version = CurrentVersion;
    WriteValue(stream, Version);
    WriteString(FieldName, stream);
    WriteString(ColumnTitle, stream);
    WriteString(Heading, stream);
    WriteFontRecord(Font, stream);
    WriteValue(stream, Width);
    WriteValue(stream, Height);
    WriteValue(stream, AutoWidth);
    WriteValue(stream, AutoHeight);
    WriteValue(stream, Alignment);
    WriteValue(stream, Sum);
    WriteValue(stream, Subtotals);
    WriteValue(stream, WidthIsMaximum);
    WriteValue(stream, HeightIsMaximum);
    WriteValue(stream, Centered);
}

} // namespace korvax
