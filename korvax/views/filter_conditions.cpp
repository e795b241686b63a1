/*
 * Turns filter conditions into text, either as an \eval term for the query language or as a German
 * phrase for people. FilterText runs ConditionText over the conditions in order, joins the query
 * terms and gives up at the first unknown field. ConditionText first clamps connective and
 * operator, since both forms use them as table indexes, and then looks the field up. In the query
 * form the field's type decides whether the value is quoted, whether "=" may become "*=" and
 * whether flags are set.
 */
#include "korvax/views/filter_conditions.h"

#include <algorithm>

#include "korvax/core/db_manager.h"
#include "korvax/core/links.h"
#include "platform/cp1252_literal.h"

namespace korvax {

namespace {

// Indexed by connective, 0 to 2, with 0 for a condition that has none. The readable table below
// must keep the same order.
const char* const kConnectiveQuery[] = {"", "and", "or"};
const char* const kConnectiveReadable[] = {"", "und", "oder"};
// Indexed by op, 0 to 5, in step with the readable table. ConditionText tests for 2, the "=", by
// number, so reordering would break that test.
const char* const kOperatorQuery[] = {"<", "<=", "=", "<>", ">", ">="};
const char* const kOperatorReadable[] = {"kleiner", "kleiner gleich", "gleich", "ungleich", "größer"_cp1252,
                                         "größer gleich"_cp1252};

// Flags of an \eval term.
constexpr int kTermNoCase = 4;
// The flags are single bits and may be combined: no case with wildcard is 4 + 16 = 20.
// KORVAX_GetInternalParseString reads the same three bits from its callers.
constexpr int kTermStartsWith = 8;
constexpr int kTermWildcard = 16;

// A text field, or a link whose target field is one.
bool IsTextLike(TDBManager& db, const TDBFieldInfo& field, int32_t index)
{
    if (field.Type() == kTypeText)
        return true;
    TDBManager* targetDb = nullptr;
    TDBFieldInfo* target = nullptr;
    // target is null until GetLinkTarget succeeds, so the order of these tests keeps it from being
    // read too early.
    return field.Type() == kTypeLink && GetLinkTarget(db, index, targetDb, target) && target->Type() == kTypeText;
}

// The value as one string literal of the query language. Quotes and
// backslashes are escaped, so that a value never ends the literal early.
std::string QuotedValue(const std::string& value)
{
    std::string literal = "\"";
    for (char c : value) {
        // The value a"b\c becomes "a\"b\\c", outer quotes included.
        if (c == '"' || c == '\\')
            literal.push_back('\\');
        literal.push_back(c);
    }
    literal.push_back('"');
    return literal;
}

} // namespace

bool ConditionText(TDBFilterParts& condition, TDBManager& db, std::string& out, bool queryForm, bool caption)
{
    // References, so the clamped values are written back into the condition. An op of 7 becomes 5,
    // ">=", and a connective of -1 becomes 0.
    int16_t& connective = condition.connective;
    int16_t& op = condition.op;
    connective = std::clamp<int16_t>(connective, 0, 2);
    op = std::clamp<int16_t>(op, 0, 5);
    int32_t index = -1;
    const TDBFieldInfo* field = db.FindField(condition.fieldName, &index);
    if (!queryForm) {
        std::string shown = condition.fieldName;
        // An unknown field does not fail the readable form but shows as question marks, so the
        // condition can still be displayed.
        if (!field)
            shown = "???";
        else if (caption)
            shown = field->caption.empty() ? field->name : field->caption;
        out = std::string(kConnectiveReadable[connective]) + " " + condition.openingText + " " + shown + " "
              + kOperatorReadable[op] + " " + condition.value + " " + condition.closingText;
        return true;
    }
    if (!field)
        return false;
    const bool textLike = IsTextLike(db, *field, index);
    std::string opText = kOperatorQuery[op];
    // Only equality has an inexact variant, and only for text. The other operators ignore exact.
    if (textLike && op == 2 && !condition.exact)
        opText = "*=";
    int flags = 0;
    if (textLike) {
        if (condition.startsWith)
            flags |= kTermStartsWith;
        if (condition.wildcard)
            flags |= kTermWildcard;
        // The stored setting is the opposite of the flag: a text condition that is not
        // case-sensitive sets 4.
        if (!condition.caseSensitive)
            flags |= kTermNoCase;
    }
    // With connective 1, op 2, field Name, value Bach and the four text settings all 0, the term
    // reads and \eval{Name|*=|"Bach"|4}. For a field that is not text the value goes in unquoted
    // and the flags are 0.
    out = std::string(" ") + kConnectiveQuery[connective] + " " + condition.openingText + " \\eval{"
          + condition.fieldName + "|" + opText + "|" + (textLike ? QuotedValue(condition.value) : condition.value)
          + "|" + std::to_string(flags) + "} " + condition.closingText;
    return true;
}

bool FilterText(TDBFilterPartsItem& filter, TDBManager& db, std::string& out)
{
    out.clear();
    std::string part;
    for (TDBFilterParts& condition : filter.conditions) {
        // ConditionText assigns part afresh, so one string serves all conditions. On false, out
        // keeps the terms joined so far and is not a usable filter.
        if (!ConditionText(condition, db, part, true, false))
            return false;
        out += part;
    }
    return true;
}

} // namespace korvax
