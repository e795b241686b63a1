#pragma once
// Text helpers of the engine's dialogs that need no widget: numbers for edit
// fields, search and replace, cleaning file names. Texts are 1252 bytes.

#include <string>
#include <string_view>

namespace korvax {

// The number with the given decimals (negative counts as 0), formatted in
// the "C" locale; with localise every "." becomes the regional decimal
// separator. 1234.5 with 2 decimals gives "1234,50" (German) or "1234.50".
std::string FormatNumber(long double number, int decimals, bool localise);

// The number an edit field holds: every "," is taken as ".", the leading
// number is read (0 when there is none) and rounded to the decimals by
// formatting it and reading it back. "3,14159" with 2 decimals gives 3.14.
long double NumberFromText(std::string_view text, int decimals);

// destination = source with the first (or, with all, every) occurrence of
// search replaced. An empty search text replaces nothing.
void ReplaceAll(const std::string& source, std::string& destination, const std::string& search,
                const std::string& replacement, bool caseSensitive, bool all);

// Removes / * ? " < > | and, when strict, also \ and :; gives how many went.
int StripInvalidFileNameChars(std::string& text, bool strict);

} // namespace korvax
