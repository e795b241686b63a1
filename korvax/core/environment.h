#pragma once
// The few facts of the running system the core asks for: regional characters,
// the language, the local time and new identifiers.

#include <string>

#include "platform/regional.h"
#include "platform/win_time.h"

namespace korvax {

// Date, decimal and time separators of the user's regional settings.
const zlv::RegionalSettings& RegionalCharacters();

// The current local date and time, milliseconds included.
zlv::SYSTEMTIME LocalNow();

// A new GUID text (36 characters, CreateGuidString); empty when the system
// gives none.
std::string NewGuidText();

} // namespace korvax
