#pragma once
// The default fonts of print set-ups and their columns: what the font chooser
// helper's initialisation gives for a scalable "Arial" of a size, black.

#include <cstdint>

#include "korvax/base/stored_forms.h"

namespace korvax {

// Height is minus points x 96 / 72, rounded; bold sets weight 700.
TFontRecord MakePrintFont(int32_t points, bool bold);

// ReadFontRecord, then a face name that fills all 32 bytes without a zero is
// cut to 31, so that every later use may take it as a terminated text.
// Names that are terminated keep every stored byte.
void ReadPrintFont(TFontRecord& font, TBaseFile& stream);

} // namespace korvax
