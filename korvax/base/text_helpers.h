#pragma once
// Text and character helpers of the engine. Texts are 1252 bytes; every
// case-insensitive step goes through the 1252 case table.

#include <cstdint>
#include <string>
#include <string_view>

namespace zlv {
struct Guid;
}

namespace korvax {

// printf formatting into a string, in the "C" locale (the replacement of the
// old estimate-and-allocate formatter).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Position of sought in text from start on, or -1. -1 as well when either
// text is absent or start lies outside the text. Without case sensitivity both
// are lower-cased first.
int32_t FindSubString(const char* text, const char* sought, bool caseSensitive, int32_t start);

// Matches a pattern with "*" against the text. Each piece between stars is
// taken at its first occurrence after the previous one; no other placement is
// tried. Anchored: the match must start at 0 (unless the pattern starts with a
// star) and end at the text's end. A pattern ending with a star runs to the
// end. Gives the match's start and length.
bool FindWildcardMatch(const std::string& pattern, const std::string& text, bool caseSensitive, bool anchored,
                       int32_t& start, int32_t& length, int32_t startPosition = 0);

// True when the second occurs in the first, ignoring case.
bool ContainsNoCase(const std::string& text, const std::string& sought);
// Trailing blanks cut from both, case ignored: true when the first occurrence
// of ending lies at the end of text (so "a.chm.chm" does not end with ".chm").
bool EndsWithNoCase(const std::string& text, const std::string& ending);
// The character-string form: no blanks are cut; same first-occurrence rule.
bool EndsWithNoCase(const char* text, const char* ending);

int32_t CountChar(const std::string& text, char c);
void RemoveChar(const std::string& in, std::string& out, char c);
void ReplaceChar(const std::string& in, std::string& out, char from, char to);
// In place: removes the leading / trailing run of the character.
void TrimLeftChar(std::string& text, char c);
void TrimRightChar(std::string& text, char c);
// In place; gives the number removed.
int32_t RemoveCharInPlace(std::string& text, char c);

// Groups the integer part of a number text with "." every three digits (the
// decimal separator is ","), after trimming blanks: 1234567,5 becomes
// 1.234.567,5; -999 stays as it is.
void GroupThousands(std::string& text);

// A new GUID as "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX" (the third group in
// lower case, no braces). Leaves the text unchanged when no GUID is given.
void CreateGuidString(std::string& out);
// The text CreateGuidString gives for the GUID.
void GuidString(const zlv::Guid& guid, std::string& out);

// True when the user's language is one of the German ones (1031, 2055, 3079,
// 4103, 5127).
bool IsGermanSystem();

// Debugging sink for the exports' error texts; does nothing.
inline void Trace(std::string_view) {}
// The same for a text that `make` gives, made only when the sink takes
// texts: a failing export builds none while it takes none.
template <class Make>
inline void TraceMade(Make&& make)
{
    (void)make;
}

} // namespace korvax
