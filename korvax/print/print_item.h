#pragma once
// TPrintItem: one output column of a print set-up.
//
// Stream form (little-endian; strings as int32 byte count and bytes):
//   int32   Version (written as 4)
//   string  FieldName
//   string  ColumnTitle
//   string  Heading                             version > 1
//   82      Font (font record)
//   double  Width, Height (mm)
//   uint8   AutoWidth, AutoHeight
//   int16   Alignment
//   uint8   Sum, Subtotals
//   uint8   WidthIsMaximum, HeightIsMaximum     version > 2
//   uint8   Centered                            version > 3
// A default item is 123 bytes on the stream.

#include <cstdint>
#include <string>

#include "korvax/base/stored_forms.h"

namespace korvax {

class TBaseFile;

struct TPrintItem {
    static constexpr int32_t CurrentVersion = 4;
    // The shortest record a stream can hold (version 1, empty strings).
    static constexpr int64_t MinimumStoredSize = 4 + 4 + 4 + 82 + 16 + 2 + 2 + 2;

    TPrintItem();

    int32_t Version = CurrentVersion;
    std::string FieldName;
    std::string ColumnTitle;
    std::string Heading;
    TFontRecord Font;
    double Width = 40.0;
    double Height = 40.0;
    uint8_t AutoWidth = 1;
    uint8_t AutoHeight = 1;
    int16_t Alignment = 255; // 255 by field type, 0 left, 1 right, 2 centred
    uint8_t Sum = 0;
    uint8_t Subtotals = 0;
    uint8_t WidthIsMaximum = 0;
    uint8_t HeightIsMaximum = 0;
    uint8_t Centered = 0;

    // Reads the version and the fields it carries; the others keep their
    // values. A version above 4 is read as version 4.
    void Read(TBaseFile& stream);
    // Sets Version to 4 and writes every field.
    void Write(TBaseFile& stream);
};

} // namespace korvax
