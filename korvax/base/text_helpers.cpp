/*
 * Searches, compares, trims and reformats texts, and makes GUID texts. Case is ignored by folding
 * both sides through the 1252 table and then comparing bytes. FindWildcardMatch lets TUSStrings
 * cut the pattern at its stars and looks up the pieces one after another with FindSubString; both
 * EndsWithNoCase forms fold their texts and share firstOccurrenceAtEnd.
 */
#include "korvax/base/text_helpers.h"

#include "korvax/base/us_strings.h"
#include "platform/guid.h"
#include "platform/regional.h"
#include "platform/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace korvax {

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and leaves args fresh for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        // vsnprintf also writes a terminating zero: the text gets one byte more for it, which is
        // cut off again afterwards. A format error or an empty result skips all this and gives an
        // empty text.
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(needed));
    }
    va_end(args);
    return text;
}

int32_t FindSubString(const char* text, const char* sought, bool caseSensitive, int32_t start)
{
    if (!text || !sought)
        return -1;
    std::string haystack = text;
    std::string needle = sought;
    // A start equal to the length is allowed; there only an empty sought text is found.
    if (start < 0 || static_cast<std::size_t>(start) > haystack.size())
        return -1;
    if (!caseSensitive) {
        haystack = zlv::lower1252(haystack);
        needle = zlv::lower1252(needle);
    }
    const std::size_t at = haystack.find(needle, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

bool FindWildcardMatch(const std::string& pattern, const std::string& text, bool caseSensitive, bool anchored,
                       int32_t& start, int32_t& length, int32_t startPosition)
{
    if (text.empty())
        return false;
    // Each star leaves an empty element behind the piece it ends: "a*b" becomes "a", "", "b", and
    // "a*" becomes "a", "". Blanks at the ends of the part after the last star are trimmed; the
    // pieces before it keep theirs.
    TUSStrings pieces(pattern, '*', -1, false, true);
    const std::string subject = caseSensitive ? text : zlv::lower1252(text);
    start = 0;
    int32_t searchAt = startPosition;
    int32_t matchEnd = 0;
    bool starSeen = false;
    bool foundAny = false;
    for (int32_t i = 0; i < pieces.Count(); ++i) {
        const bool last = i == pieces.Count() - 1;
        const std::string piece = caseSensitive ? pieces[i] : zlv::lower1252(pieces[i]);
        if (piece.empty()) {
            // An empty last element means the pattern ends with a star, so the match takes in the
            // rest of the text: "ab*" in "xabyz", not anchored, gives start 1 and length 4.
            if (last) {
                matchEnd = static_cast<int32_t>(subject.size());
                break;
            }
            starSeen = true;
            continue;
        }
        // Both sides are already folded when case is ignored, hence the case-sensitive search.
        const int32_t at = FindSubString(subject.c_str(), piece.c_str(), true, searchAt);
        if (at < 0)
            return false;
        if (!foundAny) {
            // Only the first literal piece is tied to position 0, and only when no star came
            // before it.
            if (!starSeen && anchored && at != 0)
                return false;
            start = at;
            foundAny = true;
        }
        // The next piece must begin behind this one, so pieces never overlap.
        searchAt = at + static_cast<int32_t>(piece.size());
        matchEnd = searchAt;
        if (last && anchored && matchEnd < static_cast<int32_t>(subject.size()))
            return false;
        starSeen = false;
    }
    // Success needs at least one literal piece. On failure length is left alone, though start may
    // have been changed.
    if (!foundAny)
        return false;
    length = matchEnd - start;
    return true;
}

bool ContainsNoCase(const std::string& text, const std::string& sought)
{
    return zlv::upper1252(text).find(zlv::upper1252(sought)) != std::string::npos;
}

namespace {

bool firstOccurrenceAtEnd(const std::string& text, const std::string& ending)
{
    const std::size_t at = text.find(ending);
    // An empty ending fits only an empty text, since it is found at 0.
    return at != std::string::npos && at + ending.size() == text.size();
}

std::string cutTrailingBlanks(std::string text)
{
    const std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

} // namespace

bool EndsWithNoCase(const std::string& text, const std::string& ending)
{
    return firstOccurrenceAtEnd(zlv::upper1252(cutTrailingBlanks(text)), zlv::upper1252(cutTrailingBlanks(ending)));
}

bool EndsWithNoCase(const char* text, const char* ending)
{
    if (!text || !ending)
        return false;
    return firstOccurrenceAtEnd(zlv::lower1252(text), zlv::lower1252(ending));
}

int32_t CountChar(const std::string& text, char c)
{
    int32_t count = 0;
    for (char x : text)
        count += x == c;
    return count;
}

// The result is built apart from the input, so in and out may be the same string;
// RemoveCharInPlace relies on this.
void RemoveChar(const std::string& in, std::string& out, char c)
{
    std::string result;
    for (char x : in)
        if (x != c)
            result += x;
    out = std::move(result);
}

void ReplaceChar(const std::string& in, std::string& out, char from, char to)
{
    std::string result = in;
    for (char& x : result)
        if (x == from)
            x = to;
    out = std::move(result);
}

void TrimLeftChar(std::string& text, char c)
{
    const std::size_t first = text.find_first_not_of(c);
    // A text made up of nothing but the character becomes empty.
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimRightChar(std::string& text, char c)
{
    const std::size_t last = text.find_last_not_of(c);
    text.erase(last == std::string::npos ? 0 : last + 1);
}

int32_t RemoveCharInPlace(std::string& text, char c)
{
    const std::size_t before = text.size();
    RemoveChar(text, text, c);
    return static_cast<int32_t>(before - text.size());
}

void GroupThousands(std::string& text)
{
    text = TrimBlanks(text);
    if (text.empty())
        return;
    const std::size_t intStart = text[0] == '-' ? 1 : 0;
    std::size_t intEnd = text.find(',', intStart);
    if (intEnd == std::string::npos)
        intEnd = text.size();
    // Three characters or fewer need no separator; the sign is not counted.
    if (intEnd - intStart <= 3)
        return;
    std::string digits;
    // Dots already present are dropped first, so a grouped text comes out the same when it is
    // grouped again.
    for (std::size_t i = intStart; i < intEnd; ++i)
        if (text[i] != '.')
            digits += text[i];
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t fromRight = digits.size() - i;
        // A dot goes in wherever a multiple of three digits remains: 1234567 gets one before the 2
        // (six left) and one before the 5 (three left). The test on i prevents a leading dot for
        // 123456.
        if (i > 0 && fromRight % 3 == 0)
            grouped += '.';
        grouped += digits[i];
    }
    text = text.substr(0, intStart) + grouped + text.substr(intEnd);
}

void GuidString(const zlv::Guid& guid, std::string& out)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char text[36];
    char* at = text;
    // Writes the lowest eight bits as two digits and moves on; higher bits are masked away, so
    // callers need only shift.
    const auto put = [&](uint32_t byte) {
        at[0] = kHex[(byte >> 4) & 0xF];
        at[1] = kHex[byte & 0xF];
        at += 2;
    };
    put(guid.data1 >> 24);
    put(guid.data1 >> 16);
    put(guid.data1 >> 8);
    put(guid.data1);
    *at++ = '-';
    put(guid.data2 >> 8);
    put(guid.data2);
    *at++ = '-';
    // The third group has always been written in lower case: the case bit
    // lowers the letters and leaves the digits as they are.
    put(guid.data3 >> 8);
    put(guid.data3);
    for (char* digit = at - 4; digit != at; ++digit)
        *digit = static_cast<char>(*digit | 0x20);
    *at++ = '-';
    put(guid.data4[0]);
    put(guid.data4[1]);
    *at++ = '-';
    for (int i = 2; i < 8; ++i)
        put(guid.data4[i]);
    // 32 digits and 4 hyphens fill the array exactly. There is no terminating zero, so the length
    // must be passed.
    out.assign(text, sizeof text);
}

void CreateGuidString(std::string& out)
{
    const zlv::Guid guid = zlv::createGuid();
    if (!guid.isNull())
        GuidString(guid, out);
}

bool IsGermanSystem()
{
    return zlv::isGermanLanguage(zlv::regionalSettings().languageId);
}

} // namespace korvax
