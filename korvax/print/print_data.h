#pragma once
// TPrintData: a named print set-up (columns, titles, fonts, margins, lines,
// options and the sort setting that orders the records). The same stream form
// is used inside the database body and in ".prn" files.
//
// Stream form (little-endian; strings as int32 byte count and bytes; fonts as
// 82-byte font records):
//   int32   Version (written as 5)
//   int32   Options
//   uint8   PrintType
//   string  Title1Template, Title2Template, Name
//   82 x 5  ColumnTitleFont, FieldFont, PageInfoFont, Title1Font, Title2Font
//   int32   LineColor
//   double  MarginLeft, MarginRight, MarginTop, MarginBottom
//   double  SheetSize[4], SheetOffsets[6]
//   int16   SheetCounts[2], Title1Align, Title2Align, PageNumberAlign
//   uint8   ShowTitle1, ShowTitle2, ShowPageNumber, Reserved1
//   double  LineWidth, Spacing
//   int16   DateAlign
//   uint8   Reserved2, ShowDate, SeparatorLine
//   uint8   Landscape                           version > 1
//   string  Description                         version > 2
//   string  IgnoreText                          version > 3
//   string  SortName                            version > 4
//   int32   item count, then that many TPrintItem records
// A default set-up without items is 599 bytes. The expanded titles are never
// stored.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/base/stored_forms.h"
#include "korvax/print/print_item.h"

namespace korvax {

class TBaseFile;

struct TPrintData {
    static constexpr int32_t CurrentVersion = 5;
    // The shortest record a stream can hold: version 1, empty strings, no items.
    static constexpr int64_t MinimumStoredSize = 586;

    // Option bits.
    static constexpr int32_t OptionSingleLine = 128;
    static constexpr int32_t OptionNoPicturesInPreview = 2048;
    static constexpr int32_t OptionFitToPageWidth = 4096;
    static constexpr int32_t OptionIgnoreText = 8192;

    static constexpr uint8_t PrintTypeTable = 2;

    TPrintData();

    std::vector<TPrintItem> Items;
    int32_t Version = CurrentVersion;
    int32_t Options = 0;
    uint8_t PrintType = PrintTypeTable;
    std::string Title1Template;
    std::string Title2Template;
    std::string Title1Text; // expanded by the host for one print-out
    std::string Title2Text;
    std::string Name;
    std::string Description;
    std::string IgnoreText;
    std::string SortName;
    TFontRecord ColumnTitleFont;
    TFontRecord FieldFont;
    TFontRecord PageInfoFont;
    TFontRecord Title1Font;
    TFontRecord Title2Font;
    int32_t LineColor = 0;
    double MarginLeft = 10.0;
    double MarginRight = 10.0;
    double MarginTop = 10.0;
    double MarginBottom = 10.0;
    // Sheet geometry: no dialog edits it; kept, copied and stored as read.
    double SheetSize[4] = {70.0, 42.0, 210.0, 302.0};
    double SheetOffsets[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int16_t SheetCounts[2] = {3, 7};
    int16_t Title1Align = 2; // 0 left, 1 right, 2 centred
    int16_t Title2Align = 2;
    int16_t PageNumberAlign = 2;
    int16_t DateAlign = 0;
    uint8_t ShowTitle1 = 1;
    uint8_t ShowTitle2 = 1;
    uint8_t ShowPageNumber = 1;
    uint8_t Reserved1 = 0;
    uint8_t ShowDate = 1;
    uint8_t Reserved2 = 0;
    uint8_t SeparatorLine = 0;
    double LineWidth = 0.1;
    double Spacing = 0.1;
    uint8_t Landscape = 0;

    // Reads one record into this set-up. Fields an older version lacks keep
    // their values; the item list is replaced. A version above 5 is read as
    // version 5. A short stream raises the stream's exception and leaves the
    // set-up partly filled.
    void Read(TBaseFile& stream);
    // Sets Version to 5 and writes the record with every item (each set to
    // version 4).
    void Write(TBaseFile& stream);
};

} // namespace korvax
