#pragma once
// Windows-1252 text rules shared by the engine and the programs.
//
// Every text inside the engine and the program is a byte string in
// Windows-1252. These helpers are the one place that knows its case pairs and
// its collation, and they convert to and from UTF-8 at the edges (widgets, file
// names, terminal). No locale-dependent C library call is used on stored text.

#include <string>
#include <string_view>

namespace zlv {

// Case mapping of one 1252 byte: A-Z, À-Þ (not ×), Š/š, Œ/œ, Ž/ž, Ÿ/ÿ.
// ß and µ have no upper-case form in 1252 and stay as they are.
char toUpper1252(char c);
char toLower1252(char c);
std::string upper1252(std::string_view text);
std::string lower1252(std::string_view text);

// Collation used for every sort and compare of stored text. Letters sort by
// their base letter first (ä with a, ß with s), then by accent, then - for the
// case-sensitive form only - lower case before upper case.
// Both give <0, 0 or >0. compareNoCase is 0 exactly when the upper-cased texts
// are byte-equal; compareText is 0 exactly when the texts are byte-equal.
int compareNoCase(std::string_view a, std::string_view b);
int compareText(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);
// True when text ends with ending, compared as equalsNoCase does.
bool endsWithNoCase(std::string_view text, std::string_view ending);

// Conversions at the edges. Characters 1252 cannot hold become "?"; malformed
// UTF-8 sequences become "?" too. The five bytes 1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same number.
std::string utf8FromCp1252(std::string_view text);
std::string cp1252FromUtf8(std::string_view text);
// True when text is well-formed UTF-8 holding at least one character of more
// than one byte: outside text of that form is taken as UTF-8, other text as
// 1252 (a 1252 text beyond ASCII is almost never also well-formed UTF-8).
bool isUtf8WithMultibyte(std::string_view text);

// Code point of one 1252 byte, and the 1252 byte of a code point (or '?').
char32_t codePointFromCp1252(unsigned char byte);
char cp1252FromCodePoint(char32_t codePoint);

} // namespace zlv
