/*
 * Cuts texts at a separator byte and turns date and time texts into local time stamps. The
 * tokenizer's constructor trims and collapses as asked, then passes a copy to Tokenize, which
 * fills the list that GetAt and FindToken read. ParseTime goes through the tokenizer, whereas
 * ParseDateParts scans the text itself and accepts nothing but digits and separators. Both ways
 * end in MakeLocalTime, and the date and time outputs are written only on success.
 */
#include "zelvaro/base/tokenizer.h"

#include "platform/text.h"
#include "zelvaro/base/calendar.h"

#include <cstdlib>

namespace zelvaro {
namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Removes spaces only; a tab at the edge of a token stays, unlike in TrimWhiteSpace.
void trimBlanks(std::string& token)
{
    const size_t first = token.find_first_not_of(' ');
    if (first == std::string::npos) {
        token.clear();
        return;
    }
    token.erase(token.find_last_not_of(' ') + 1);
    token.erase(0, first);
}

} // namespace

void TrimWhiteSpace(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && isWhite(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && isWhite(text[start])) ++start;
    if (start == 0 && end == text.size()) return;
    text = text.substr(start, end - start);
}

c_StringTokenizer::c_StringTokenizer(std::string& text, char separator, bool trim, bool collapse)
{
    if (trim) TrimWhiteSpace(text);
    // Collapsing works on a copy, so the caller's text sees at most the trimming.
    std::string work = text;
    if (collapse && !work.empty()) {
        std::string collapsed;
        // Starting with the first character makes a leading separator look like a repeat, so it is
        // dropped: ";;a;;b;" becomes "a;b;".
        char last = work[0];
        for (char c : work) {
            if (c == separator && last == separator) continue;
            collapsed += c;
            last = c;
        }
        work = collapsed;
    }
    Tokenize(work, separator, trim);
}

void c_StringTokenizer::Tokenize(const std::string& text, char separator, bool trimTokens)
{
    std::string token;
    bool lastWasSeparator = false;
    for (char c : text) {
        if (c == 0) break;   // the text ends at its first zero byte
        if (c == separator) {
            if (trimTokens) trimBlanks(token);
            tokens_.push_back(token);
            token.clear();
            lastWasSeparator = true;
        } else {
            token += c;
            lastWasSeparator = false;
        }
    }
    if (trimTokens) trimBlanks(token);
    // A separator at the end leaves one empty last token, so "a;" gives "a" and an empty one,
    // while an empty text gives none. With trimTokens a last token of spaces alone is dropped: "a;
    // " gives just "a".
    if (!token.empty() || lastWasSeparator) tokens_.push_back(token);
}

const std::string& c_StringTokenizer::GetAt(int index) const
{
    static const std::string empty;
    return index >= 0 && index < GetCount() ? tokens_[static_cast<size_t>(index)] : empty;
}

const char* c_StringTokenizer::FindToken(const std::string& search) const
{
    const std::string lower = zlv::lower1252(search);
    for (const auto& token : tokens_) {
        // Only the search text is lowered, never the token, so "abc" does not find "ABC", while
        // "NAME=" finds "name=Bob" and yields "Bob". The pointer leads into the token's own
        // storage and is valid only while the list stays unchanged.
        for (const std::string* s : {&search, &lower}) {
            const size_t pos = token.find(*s);
            if (pos != std::string::npos) return token.c_str() + pos + s->size();
        }
    }
    return nullptr;
}

bool MakeLocalTime(int year, int month, int day, int hour, int minute, int second, std::time_t& out)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        // -1 is also one second before 1970; tell it from a failure.
        std::tm check{};
        if (!localtime_r(&t, &check) || check.tm_year != tm.tm_year || check.tm_mon != tm.tm_mon
            || check.tm_mday != tm.tm_mday)
            return false;
    }
    out = t;
    return true;
}

bool ParseDateParts(const std::string& text, char separator, int& day, int& month, int& year)
{
    // Digits and separators between white space, three parts of them, each
    // read as a number (an empty one as 0). A zero byte ends a text for the
    // tokenizer, so it never separates three parts.
    size_t end = text.size();
    while (end > 0 && isWhite(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && isWhite(text[start])) ++start;
    if (start == end || separator == '\0') return false;
    long long parts[3] = {0, 0, 0};
    size_t part = 0;
    for (size_t i = start; i < end; ++i) {
        const char c = text[i];
        if (c == separator) {
            // A third separator refuses the text, which also keeps part within the array.
            if (++part > 2) return false;
        } else if (c < '0' || c > '9') {
            return false;
        } else if (parts[part] < 1'000'000'000) {
            parts[part] = parts[part] * 10 + (c - '0');   // large values saturate
        }
    }
    if (part != 2) return false;
    long long y = parts[2];
    // 37 becomes 2037, and 38 becomes 1938, which is then raised to 1971. An empty year counts as
    // 0, so "1.2." is the first of February 2000.
    if (y < 38)
        y += 2000;
    else if (y < 100)
        y += 1900;
    if (y < 1971) y = 1971;
    if (y > 9999) return false;
    const long long m = parts[1], d = parts[0];
    // The month must be checked before it is used to look up the length of the month.
    if (m < 1 || m > 12) return false;
    if (d < 1 || d > GetTageImMonat(static_cast<int>(y), static_cast<int>(m))) return false;
    day = static_cast<int>(d);
    month = static_cast<int>(m);
    year = static_cast<int>(y);
    return true;
}

bool ParseDate(const std::string& text, char separator, std::time_t& out)
{
    int day = 0, month = 0, year = 0;
    return ParseDateParts(text, separator, day, month, year) && MakeLocalTime(year, month, day, 0, 0, 0, out);
}

bool ParseTime(std::string& text, char separator, std::time_t& out)
{
    // Without collapsing, an empty part keeps its place and reads as 0: "8::5" is 08:00:05.
    c_StringTokenizer tokens(text, separator, true, false);
    if (tokens.GetCount() != 3) return false;
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // Far beyond any unit a typed time can carry; keeps the sums in range.
    const auto value = [&](int i) {
        // strtol stops at the first character that is no digit, so "8x" reads as 8 and a part
        // without digits as 0.
        const long v = std::strtol(tokens[i].c_str(), nullptr, 10);
        return static_cast<int>(v < -1'000'000 ? -1'000'000 : v > 1'000'000 ? 1'000'000 : v);
    };
    // mktime carries excess values over: 23:75:00 becomes 00:15:00 of the next day.
    return MakeLocalTime(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, value(0), value(1), value(2), out);
}

} // namespace zelvaro
