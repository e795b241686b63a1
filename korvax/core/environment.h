#pragma once
// The few facts of the running system the core asks for: regional characters,
// the language, the local time and new identifiers.

#include <string>

#include "platform/regional.h"
#include "platform/win_time.h"

namespace korvax {

// Date, decimal and time separators of the user's regional settings.
const zlv::RegionalSettings& RegionalCharacters();

// True when the user's language is one of the German language ids.
bool IsGermanSystem();

// The current local date and time, milliseconds included.
zlv::SYSTEMTIME LocalNow();

// A new GUID as "%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X" (36
// characters, the third group in lower case); empty when the system gives
// the null GUID.
std::string NewGuidText();

} // namespace korvax
