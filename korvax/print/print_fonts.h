#pragma once
// The default fonts of print set-ups and their columns: what the font chooser
// helper's initialisation gives for a scalable "Arial" of a size, black.

#include <cstdint>

#include "korvax/base/stored_forms.h"

namespace korvax {

// Height is minus points x the screen's dots per inch (hooks.h; 96 without a
// display) / 72, rounded; bold sets weight 700.
TFontRecord MakePrintFont(int32_t points, bool bold);

} // namespace korvax
