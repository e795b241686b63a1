#pragma once
// c_StringTokenizer splits a text at one separator byte into tokens (empty
// tokens between two separators stay); ParseDate and ParseTime read
// day.month.year and hour:minute:second texts.

#include <ctime>
#include <string>
#include <vector>

namespace zelvaro {

class c_StringTokenizer {
public:
    c_StringTokenizer() = default;
    // With trim the caller's text itself is trimmed of white space first;
    // with collapse leading separators go and runs of separators shrink to
    // one (one trailing separator survives). Tokens are trimmed of blanks
    // when trim is set.
    c_StringTokenizer(std::string& text, char separator, bool trim, bool collapse);
    virtual ~c_StringTokenizer() = default;

    // Appends the tokens of text (the list is not cleared).
    void Tokenize(const std::string& text, char separator, bool trimTokens);

    int GetCount() const { return static_cast<int>(tokens_.size()); }
    // The token at index; the empty text outside the list.
    const std::string& GetAt(int index) const;
    const std::string& operator[](int index) const { return GetAt(index); }
    const std::vector<std::string>& Tokens() const { return tokens_; }

    // Points into the first token that holds the search text (or its
    // lower-case form), just behind the match; null when none does.
    const char* FindToken(const std::string& search) const;

private:
    std::vector<std::string> tokens_;
};

// Trims blanks, tabs, CR, LF, VT and FF from both ends, in place.
void TrimWhiteSpace(std::string& text);

// A day<sep>month<sep>year text of digits: two-digit years below 38 are
// 20xx, 38 to 99 are 19xx, and every year before 1971 counts as 1971. A date
// that does not exist (day 0, 31.2., month 13) or a year above 9999 is no
// date. On success out is local midnight of that day; otherwise false and out
// unchanged.
bool ParseDate(const std::string& text, char separator, std::time_t& out);
// The day, month and year ParseDate reads from the text (the year as it
// takes it); false where it finds no date.
bool ParseDateParts(const std::string& text, char separator, int& day, int& month, int& year);

// hour<sep>minute<sep>second on today's date; values beyond a unit carry into
// the next one. The caller's text is trimmed. False unless three parts.
bool ParseTime(std::string& text, char separator, std::time_t& out);

// Local time of a date and time; false when it cannot be represented. The C
// library decides on daylight saving time.
bool MakeLocalTime(int year, int month, int day, int hour, int minute, int second, std::time_t& out);

} // namespace zelvaro
