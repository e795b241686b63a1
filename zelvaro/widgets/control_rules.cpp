/*
 * Decides what the edits, combo boxes, tree and data list do with text and values, without
 * touching a widget. The functions keep no state: separators, rules and the reference time come in
 * as arguments, and the answer goes back as a value. Number and date edits work in two stages, a
 * loose check of single characters while typing and a strict reading of the whole text afterwards.
 */
#include "zelvaro/widgets/control_rules.h"

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"

#include <cstdio>
#include <cstdlib>

namespace zelvaro::controls {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

bool NumberEditAcceptsChar(char ch, const NumberEditRules& rules, char decimalSeparator)
{
    if (IsDigit(ch)) return true;
    if (ch == decimalSeparator) return rules.decimals > 0;
    if (ch == '-') return rules.minusAllowed;
    // The point passes even with no decimals when the regional separator is another character.
    // Where the point is itself the separator, the test above has already decided.
    return ch == '.';
}

// Looks at characters, not at their order, so "1-2" passes and is left to the reading at focus
// loss. An empty text passes too.
bool NumberEditAcceptsText(const std::string& text, const NumberEditRules& rules, char decimalSeparator)
{
    for (char ch : text)
        if (!NumberEditAcceptsChar(ch, rules, decimalSeparator)) return false;
    return true;
}

std::string NumberEditTextAtFocusLoss(const std::string& text, const NumberEditRules& rules)
{
    // An empty text that is not allowed goes on and is read and written like any other.
    if (text.empty() && rules.emptyAllowed) return text;
    const double value = ReadNumberText(text, rules.decimals, false);
    return FormatNumber(value, rules.decimals, true, false);
}

bool DateEditAcceptsChar(char ch, char dateSeparator) { return IsDigit(ch) || ch == dateSeparator; }

// With "." as separator, "0503" becomes "05.03" and gets the reference year, "050324" becomes
// "05.03.2024", and an empty text becomes the whole reference date.
std::string CompleteDateText(const std::string& typed, char dateSeparator, std::time_t reference)
{
    std::tm ref{};
    localtime_r(&reference, &ref);
    const std::string sep(1, dateSeparator);

    std::string text = typed;
    if (text.find(dateSeparator) == std::string::npos) {
        // The short forms get the regional separator, so the split below
        // finds it whatever the separator is.
        if (text.size() == 4)
            text = text.substr(0, 2) + sep + text.substr(2);
        else if (text.size() == 6)
            text = text.substr(0, 2) + sep + text.substr(2, 2) + sep + "20" + text.substr(4);
        else if (text.size() == 8)
            text = text.substr(0, 2) + sep + text.substr(2, 2) + sep + text.substr(4);
    }

    std::vector<std::string> parts;
    size_t pos = 0;
    // Empty parts are dropped, so "5..3" reads as day 5, month 3, and a separator at the end adds
    // nothing. The <= lets an empty text through once, after which pos is 1 and the loop ends.
    while (pos <= text.size()) {
        size_t next = text.find(dateSeparator, pos);
        if (next == std::string::npos) next = text.size();
        std::string part = Trimmed(text.substr(pos, next - pos));
        if (!part.empty()) parts.push_back(part);
        pos = next + 1;
    }
    auto value = [&](size_t i) { return i < parts.size() ? std::atoi(parts[i].c_str()) : 0; };
    int day = value(0), month = value(1), year = value(2);

    // A two-digit year reads as this century, as the six-digit form does.
    if (parts.size() > 2 && parts[2].size() == 2 && IsDigit(parts[2][0]) && IsDigit(parts[2][1]))
        year += 2000;
    // The widening has to come first: without it the 24 of "5.3.24" would fall under 1970 and turn
    // into the reference year.
    if (year <= 1970 || year >= 3000) year = ref.tm_year + 1900;
    if (parts.size() < 2) month = ref.tm_mon + 1;
    if (parts.empty()) day = ref.tm_mday;
    // The month is checked before GetTageImMonat is asked about it. The text returned has any
    // separators put in above, so "3102" comes back as "31.02".
    if (month < 1 || month > 12 || day < 1 || day > GetTageImMonat(year, month)) return text;

    char out[64];
    std::snprintf(out, sizeof out, "%02d%s%02d%s%d", day, sep.c_str(), month, sep.c_str(), year);
    return out;
}

int FindEntryWithPrefix(const std::vector<std::string>& entries, const std::string& text)
{
    // Without this test an empty text would be a prefix of the first entry and select it.
    if (text.empty()) return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].size() >= text.size() && zlv::equalsNoCase(entries[i].substr(0, text.size()), text))
            return static_cast<int>(i);
    return -1;
}

int FindEntryExact(const std::vector<std::string>& entries, const std::string& text)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (zlv::equalsNoCase(entries[i], text)) return static_cast<int>(i);
    return -1;
}

bool IsBuiltInFolderName(const std::string& name)
{
    static const char* const kNames[] = {
        "finanzkonto", "anlagevermögen"_cp1252, "Betriebsausgaben", "Einnahmen", "Erhaltene Anzahlungen",
        "Finanzkonto", "Geleistete Anzahlungen", "Interimskonto", "Kapital", "Privat", "Saldovortrag",
        "Umsatzsteuervorauszahlung"};
    for (const char* builtIn : kNames)
        if (zlv::equalsNoCase(name, builtIn)) return true;
    return false;
}

DropPlacement PlacementForDrop(bool targetIsFolder, bool controlKeyDown)
{
    return (controlKeyDown || !targetIsFolder) ? DropPlacement::BesideTarget : DropPlacement::IntoFolder;
}

std::string DeleteEntryQuestion(bool isFolder, const std::string& name)
{
    return std::string("Wollen Sie den aktuellen ") + (isFolder ? "Ordner" : "Eintrag") + " '" + name +
           "'  wirklich löschen?"_cp1252;
}

std::string DeleteSubFoldersQuestion(int count)
{
    if (count == 1) return "Soll der Unterordner des ausgewählten Ordners ebenfalls entfernt werden?"_cp1252;
    // Counts other than 1 take the plural, 0 included.
    return "Sollen die " + std::to_string(count) +
           " Unterordner des ausgewählten Ordners ebenfalls entfernt werden?"_cp1252;
}

std::string DeleteEntriesQuestion(int count)
{
    if (count == 1) return "Soll der Eintrag des ausgewählten Ordners ebenfalls entfernt werden?"_cp1252;
    return "Sollen die " + std::to_string(count) + " Einträge des ausgewählten Ordners ebenfalls entfernt werden?"_cp1252;
}

int ClampColumnWidth(int width)
{
    return width < kMinColumnWidth ? kMinColumnWidth : (width > kMaxColumnWidth ? kMaxColumnWidth : width);
}

// "2" gives "0", while "0", an empty text and null give "1".
std::string ToggledYesNo(const char* raw) { return (raw && std::atoi(raw) != 0) ? "0" : "1"; }

bool AscendingAfterCompare(int compareResult, bool compareWorked, bool currentAscending)
{
    if (!compareWorked || compareResult == 0) return currentAscending;
    // After an ascending sort the first row compares below the second, so the next click gets
    // false and sorts down.
    return compareResult > 0;
}

} // namespace zelvaro::controls
