/*
 * Rewrites \eval terms as plain comparisons or function calls of the query language, working left
 * to right on one string that is edited in place. A term is cut at its bars, its field is looked
 * up in the database, and convertValue gives its value a form that suits the field's type. A value
 * is pasted into query text, so it is either rebuilt as an integer or must pass one of the literal
 * checks, which keeps it from adding operators of its own. Raw-link choices leave through
 * fieldFlags.
 */
#include "korvax/query/filter_text.h"

#include "korvax/core/number_text.h"
#include "korvax/query/value.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace korvax::query {

namespace {

// Cuts spaces only, so a tab stays. The result views the caller's text and lasts no longer than
// it.
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Removes quote marks of both kinds from each end without pairing them: "'12'" in double quotes
// comes out as 12.
std::string_view stripQuotes(std::string_view text)
{
    while (!text.empty() && (text.front() == '"' || text.front() == '\''))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '"' || text.back() == '\''))
        text.remove_suffix(1);
    return text;
}

// Exactly one string literal of the language, escapes included.
bool isOneStringLiteral(std::string_view text)
{
    if (text.size() < 2 || text.front() != '"')
        return false;
    size_t i = 1;
    while (i < text.size()) {
        // A backslash hides the character after it, so a text ending in an escaped quote runs off
        // the end and is refused.
        if (text[i] == '\\') {
            i += 2;
            continue;
        }
        // The first bare quote must also be the last character; "a" or "b" fails here at its
        // second quote.
        if (text[i] == '"')
            return i + 1 == text.size();
        ++i;
    }
    return false;
}

// One number literal, with signs the parser folds into it.
bool isOneNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    // A digit must follow the signs because the parser starts a number only at a digit, so .5 is
    // refused while -5 and --5 pass.
    return !text.empty() && text.front() >= '0' && text.front() <= '9' &&
           DecimalPrefixLength(text, false) == text.size();
}

bool isComparison(std::string_view op)
{
    // These are the seven spellings the parser's comparison rule accepts; the two must stay in
    // step.
    static constexpr std::string_view kComparisons[] = {"<", "<=", "=", "<>", ">=", ">", "*="};
    return std::find(std::begin(kComparisons), std::end(kComparisons), op) != std::end(kComparisons);
}

size_t findNoCase(std::string_view text, std::string_view what, size_t from)
{
    // The bound is written as a sum because text.size() - what.size() would wrap when the text is
    // the shorter one.
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (zlv::equalsNoCase(text.substr(i, what.size()), what))
            return i;
    return std::string_view::npos;
}

int leadingDigits(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Stops before int can overflow: the largest value that still takes a digit is 100000000,
        // which gives at most 1000000009.
        if (value > 100000000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}


// The VALUE of a term as it enters the query text; false when it cannot be
// expressed as exactly one literal.
bool convertValue(const QX_Database& database, int32_t field, int flags, std::string_view value,
                  std::vector<int32_t>& fieldFlags, std::string& out)
{
    if (field == kEntryNameField) {
        out.assign(value);
        return isOneStringLiteral(out) || isOneNumber(out);
    }
    switch (database.fieldType(field)) {
    case kFieldDateTime:
    case kFieldDate:
    case kFieldTime:
        // Dates are compared as whole-number sort keys, so the quotes come off and the key's
        // digits become the literal.
        out = QX_IntegerText(database.dateSortKey(field, stripQuotes(value), true));
        return true;
    case kFieldText:
        out.assign(value);
        return isOneStringLiteral(out) || isOneNumber(out);
    case kFieldLink:
        // A raw link is compared by its stored id, which must be a number; the flag tells later
        // stages to read the field that way too.
        if (flags & kEvalRawLink) {
            out.assign(stripQuotes(value));
            if (field < static_cast<int32_t>(fieldFlags.size()))
                fieldFlags[field] = flags;
            return isOneNumber(out);
        }
        out.assign(value);
        return isOneStringLiteral(out) || isOneNumber(out);
    default:
        // Other types are brought to the database's own form first, and the check is made on that
        // result, not on what was typed.
        out = database.normalize(field, value);
        return isOneStringLiteral(out) || isOneNumber(out);
    }
}

} // namespace

void QX_RemoveComments(std::string& text, std::vector<int32_t>* positionMap)
{
    if (positionMap) {
        positionMap->resize(text.size());
        std::iota(positionMap->begin(), positionMap->end(), 0);
    }
    size_t searchStart = 0;
    for (;;) {
        const size_t open = text.find("/*", searchStart);
        if (open == std::string::npos)
            return;
        // An odd number of quotes before the opener means it stands inside a string literal.
        if (std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(open), '"') % 2 == 1) {
            searchStart = open + 1; // inside a string literal
            continue;
        }
        const size_t close = text.find("*/", open + 2);
        if (close == std::string::npos)
            return;
        const size_t length = close - open + 2;
        text.erase(open, length);
        if (positionMap) {
            positionMap->erase(positionMap->begin() + static_cast<std::ptrdiff_t>(open),
                               positionMap->begin() + static_cast<std::ptrdiff_t>(open + length));
        }
    }
}

std::string QX_MakeIdentifier(std::string_view name)
{
    // The two strings are matched by position: a space becomes _, @ becomes a, and so on. Changing
    // the order changes the identifiers that names turn into.
    static constexpr std::string_view kSpecial = " @?:+-*/&<>=^#$(){}[],;.\"";
    static constexpr std::string_view kReplacement = "_abcdefghijklmnopqrstuvwxyz";
    std::string identifier;
    identifier.reserve(name.size() + 1);
    // An identifier cannot start with a digit, so 2nd Price becomes _2nd_Price.
    if (!name.empty() && name.front() >= '0' && name.front() <= '9')
        identifier.push_back('_');
    for (char c : name) {
        const size_t at = kSpecial.find(c);
        identifier.push_back(at == std::string_view::npos ? c : kReplacement[at]);
    }
    return identifier;
}

std::string QX_QuoteLiteral(std::string_view text)
{
    std::string literal;
    literal.reserve(text.size() + 2);
    literal.push_back('"');
    for (char c : text) {
        if (c == '"' || c == '\\')
            literal.push_back('\\');
        literal.push_back(c);
    }
    literal.push_back('"');
    return literal;
}

QX_ExpandedFilter QX_ExpandFilterText(std::string_view input, const QX_Database& database,
                                      std::vector<int32_t>& fieldFlags)
{
    QX_ExpandedFilter result;
    std::string& text = result.text;
    text.assign(input);
    // Searching on after each replacement keeps text that a value brought in
    // from being expanded again.
    size_t searchFrom = 0;
    for (;;) {
        const size_t start = findNoCase(text, "\\eval{", searchFrom);
        if (start == std::string::npos)
            break;
        const size_t open = start + 6;
        // The first closing brace ends the term, even one inside a quoted value.
        const size_t close = text.find('}', open);
        if (close == std::string::npos || close == open)
            break;

        std::vector<std::string_view> parts;
        std::string_view inside = std::string_view(text).substr(open, close - open);
        // At most three cuts are made; what is left after them is the flags part. With only two
        // bars the remainder is the value, so F|=|5 is complete without flags.
        while (parts.size() < 3) {
            const size_t bar = inside.find('|');
            if (bar == std::string_view::npos)
                break;
            parts.push_back(trimBlanks(inside.substr(0, bar)));
            inside.remove_prefix(bar + 1);
        }
        if (!trimBlanks(inside).empty())
            parts.push_back(trimBlanks(inside));
        if (parts.size() < 3)
            break;
        const int flags = parts.size() > 3 ? leadingDigits(parts[3]) : 0;
        const bool functionTest = (flags & (kEvalStartsWith | kEvalWildcard)) != 0;
        // The operator is copied into the query, so it must be a comparison.
        if (!functionTest && !isComparison(parts[1]))
            break;

        std::string field(parts[0]);
        int32_t fieldIndex = database.findField(field);
        if (fieldIndex >= 0) {
            field = zlv::lower1252(field);
            // A field that two terms name is listed twice.
            result.fieldNames.push_back(field);
        } else if (field.empty()) {
            fieldIndex = kEntryNameField;
            field = kEntryNameIdentifier;
            result.entryNameUsed = true;
        } else {
            break;
        }

        std::string value;
        if (!convertValue(database, fieldIndex, flags, parts[2], fieldFlags, value))
            break;

        // With flags 12 (starts-with 8 plus no-case 4), \eval{Name|=|"ab"|12} on a text field
        // becomes StrStartsWith(^name,^"ab")=1; the operator is then not used.
        std::string replacement;
        if (flags & kEvalStartsWith)
            replacement += "StrStartsWith(";
        if (flags & kEvalWildcard)
            replacement += "StrFindWildCard(";
        if (flags & kEvalNoCase)
            replacement += "^";
        replacement += fieldIndex == kEntryNameField ? field : QX_MakeIdentifier(field);
        replacement += functionTest ? std::string_view(",") : parts[1];
        if (flags & kEvalNoCase)
            replacement += "^";
        replacement += value;
        if (functionTest)
            replacement += ")=1";
        // The parts are views into text and end here; whatever is needed from them has been copied
        // into the replacement.
        text.replace(start, close - start + 1, replacement);
        searchFrom = start + replacement.size();
    }
    return result;
}

} // namespace korvax::query
