/*
 * Moves one print set-up between memory and its binary record, field by field. Read and Write walk
 * the same fixed order, and fields carry no tags, so a change to one needs the matching change in
 * the other or everything behind it shifts. Read accepts older versions by skipping fields they
 * lack, while Write emits only the newest form, so loading and saving upgrades a record. The items
 * come last, each with a version of its own.
 */
#include "korvax/print/print_data.h"

#include "korvax/print/print_fonts.h"
#include "korvax/base/stored_forms.h"

namespace korvax {

// Font heights are computed from the screen resolution in force at construction: at 96 dpi, 10
// points give -13 and 12 points give -16. Read replaces all five fonts with the stored ones.
TPrintData::TPrintData()
    : ColumnTitleFont(MakePrintFont(10, true)),
      FieldFont(MakePrintFont(10, false)),
      PageInfoFont(MakePrintFont(8, false)),
      Title1Font(MakePrintFont(10, false)),
      Title2Font(MakePrintFont(12, true))
{
}

void TPrintData::Read(TBaseFile& stream)
{
    Version = ReadValue<int32_t>(stream);
    Options = ReadValue<int32_t>(stream);
    PrintType = ReadValue<uint8_t>(stream);
    ReadString(Title1Template, stream);
    ReadString(Title2Template, stream);
    ReadString(Name, stream);
    ReadFontRecord(ColumnTitleFont, stream);
    ReadFontRecord(FieldFont, stream);
    ReadFontRecord(PageInfoFont, stream);
    ReadFontRecord(Title1Font, stream);
    ReadFontRecord(Title2Font, stream);
    LineColor = ReadValue<int32_t>(stream);
    MarginLeft = ReadValue<double>(stream);
    MarginRight = ReadValue<double>(stream);
    MarginTop = ReadValue<double>(stream);
    MarginBottom = ReadValue<double>(stream);
    for (double& value : SheetSize)
        value = ReadValue<double>(stream);
    for (double& value : SheetOffsets)
        value = ReadValue<double>(stream);
    for (int16_t& value : SheetCounts)
        value = ReadValue<int16_t>(stream);
    Title1Align = ReadValue<int16_t>(stream);
    Title2Align = ReadValue<int16_t>(stream);
    PageNumberAlign = ReadValue<int16_t>(stream);
    ShowTitle1 = ReadValue<uint8_t>(stream);
    ShowTitle2 = ReadValue<uint8_t>(stream);
    ShowPageNumber = ReadValue<uint8_t>(stream);
    Reserved1 = ReadValue<uint8_t>(stream);
    LineWidth = ReadValue<double>(stream);
    Spacing = ReadValue<double>(stream);
    DateAlign = ReadValue<int16_t>(stream);
    // The stream order differs from the declaration order here: Reserved2 comes before ShowDate.
    Reserved2 = ReadValue<uint8_t>(stream);
    ShowDate = ReadValue<uint8_t>(stream);
    SeparatorLine = ReadValue<uint8_t>(stream);
    // The tests are cumulative, so version 3 brings Landscape and Description but neither
    // IgnoreText nor SortName. In a reused object those two would still hold the previous record's
    // text.
    if (Version > 1)
        Landscape = ReadValue<uint8_t>(stream);
    if (Version > 2)
        ReadString(Description, stream);
    if (Version > 3)
        ReadString(IgnoreText, stream);
    if (Version > 4)
        ReadString(SortName, stream);

    Items.clear();
    const int32_t count = ReadValue<int32_t>(stream);
    // Checks the count against the bytes left before any item is built. The product is 64-bit
    // because 20,000,000 items of at least 116 bytes already exceed int32. A zero or negative
    // count skips both check and loop, leaving the list empty.
    if (count > 0)
        RequireRemaining(stream, static_cast<int64_t>(count) * TPrintItem::MinimumStoredSize);
    for (int32_t i = 0; i < count; ++i) {
        // A fresh item for each pass gives fields missing from an old item record their defaults,
        // not the values of the item before it.
        TPrintItem item;
        item.Read(stream);
        Items.push_back(std::move(item));
    }
}

void TPrintData::Write(TBaseFile& stream)
{
    // Must be set before the version is written, since all later fields are written
    // unconditionally.
    Version = CurrentVersion;
    WriteValue(stream, Version);
    WriteValue(stream, Options);
    WriteValue(stream, PrintType);
    WriteString(Title1Template, stream);
    WriteString(Title2Template, stream);
    WriteString(Name, stream);
    WriteFontRecord(ColumnTitleFont, stream);
    WriteFontRecord(FieldFont, stream);
    WriteFontRecord(PageInfoFont, stream);
    WriteFontRecord(Title1Font, stream);
    WriteFontRecord(Title2Font, stream);
    WriteValue(stream, LineColor);
    WriteValue(stream, MarginLeft);
    WriteValue(stream, MarginRight);
    WriteValue(stream, MarginTop);
    WriteValue(stream, MarginBottom);
    for (double value : SheetSize)
        WriteValue(stream, value);
    for (double value : SheetOffsets)
        WriteValue(stream, value);
    for (int16_t value : SheetCounts)
        WriteValue(stream, value);
    WriteValue(stream, Title1Align);
    WriteValue(stream, Title2Align);
    WriteValue(stream, PageNumberAlign);
    WriteValue(stream, ShowTitle1);
    WriteValue(stream, ShowTitle2);
    WriteValue(stream, ShowPageNumber);
    WriteValue(stream, Reserved1);
    WriteValue(stream, LineWidth);
    WriteValue(stream, Spacing);
    WriteValue(stream, DateAlign);
    WriteValue(stream, Reserved2);
    WriteValue(stream, ShowDate);
    WriteValue(stream, SeparatorLine);
    WriteValue(stream, Landscape);
    WriteString(Description, stream);
    WriteString(IgnoreText, stream);
    WriteString(SortName, stream);
    WriteValue(stream, static_cast<int32_t>(Items.size()));
    for (TPrintItem& item : Items)
        item.Write(stream);
}

} // namespace korvax
