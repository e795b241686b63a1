/*
 * Builds the text of filter conditions, readable or for the query language, and stores, reads and
 * looks up a database's named filters. A filter's query text is its conditions' texts joined in
 * their order, each bringing its own connective and opening and closing text. Writing goes from
 * the list to its filters and on to their conditions, and reading must take the values in the same
 * order.
 */
#include "korvax/views/filter_list.h"

#include <algorithm>

#include "korvax/base/stored_forms.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/links.h"
#include "korvax/settings/stored_values.h"
#include "platform/text.h"

namespace korvax {

namespace {

// The connective of a condition is an index into this table and the readable one below, so both
// must keep the same order. GetText clamps it to 0 to 2, which has to change with the size of the
// tables.
const char* const kConnectiveQuery[] = {"", "and", "or"};
const char* const kConnectiveReadable[] = {"", "und", "oder"};
// Stored conditions hold the operator as an index into this table, so moving an entry would change
// what saved filters mean. GetText relies on index 2 being "=".
const char* const kOperatorQuery[] = {"<", "<=", "=", "<>", ">", ">="};
const char* const kOperatorReadable[] = {"kleiner", "kleiner gleich", "gleich", "ungleich", "gr\xF6\xDF" "er",
                                         "gr\xF6\xDF" "er gleich"};

// Flags of an \eval term.
constexpr int kTermNoCase = 4;
constexpr int kTermStartsWith = 8;
constexpr int kTermWildcard = 16;

// The fewest bytes a stored filter and condition take.
constexpr int64_t kMinimumFilter = 1 + 4 + 4;
// Counts the oldest form, 1 + 4 + 3 + 16 = 24 bytes with four empty strings; the flags added by
// versions 2 and 3 are left out, or short old data would be refused.
constexpr int64_t kMinimumCondition = 1 + 2 + 2 + 3 + 4 * 4;

// A text field, or a link whose target field is one.
bool IsTextLike(TDBManager& db, const TDBFieldInfo& field, int32_t index)
{
    if (field.Type() == kTypeText)
        return true;
    TDBManager* targetDb = nullptr;
    TDBFieldInfo* target = nullptr;
    // The order matters: target stays null until GetLinkTarget succeeds, and && keeps it from
    // being read before that.
    return field.Type() == kTypeLink && GetLinkTarget(db, index, targetDb, target) && target->Type() == kTypeText;
}

// The value as one string literal of the query language. Quotes and
// backslashes are escaped, so that a value never ends the literal early.
std::string QuotedValue(const std::string& value)
{
    std::string literal = "\"";
    for (char c : value) {
        // For example, the value a"b\c becomes "a\"b\\c" with its quotes.
        if (c == '"' || c == '\\')
            literal.push_back('\\');
        literal.push_back(c);
    }
    literal.push_back('"');
    return literal;
}

int32_t ReadCount(TBaseFile& stream, int64_t minimumEach)
{
    const int32_t count = ReadValue<int32_t>(stream);
    if (count < 0)
        stream.FailRead();
    // The product is taken in 64 bits, so a large count can't overflow it. A count of 100
    // conditions asks for 2400 bytes, and callers use the count only after this check.
    RequireRemaining(stream, static_cast<int64_t>(count) * minimumEach);
    return count;
}

} // namespace

bool TDBFilterParts::GetText(TDBManager& db, std::string& out, bool queryForm, bool caption)
{
    // The clamped values are kept in the condition, so a later Write stores them too: a connective
    // of -1 becomes 0 and an operator of 9 becomes 5, ">=".
    connective = std::clamp<int16_t>(connective, 0, 2);
    op = std::clamp<int16_t>(op, 0, 5);
    int32_t index = -1;
    const TDBFieldInfo* field = db.FindField(fieldName, &index);
    // The readable form also works for a field the database lacks, showing question marks in its
    // place, and therefore doesn't fail. The field's caption appears only when asked for.
    if (!queryForm) {
        std::string shown = fieldName;
        if (!field)
            shown = "???";
        else if (caption)
            shown = field->caption.empty() ? field->name : field->caption;
        out = std::string(kConnectiveReadable[connective]) + " " + openingText + " " + shown + " "
              + kOperatorReadable[op] + " " + value + " " + closingText;
        return true;
    }
    if (!field)
        return false;
    const bool textLike = IsTextLike(db, *field, index);
    std::string opText = kOperatorQuery[op];
    // On text, "=" is sent as "*=" unless the condition is exact; the other operators and other
    // field types keep their own sign.
    if (textLike && op == 2 && !exact)
        opText = "*=";
    // The flags are separate bits: a text condition that ignores case and has startsWith set gives
    // 8 + 4 = 12. Other field types send 0.
    int flags = 0;
    if (textLike) {
        if (startsWith)
            flags |= kTermStartsWith;
        if (wildcard)
            flags |= kTermWildcard;
        if (!caseSensitive)
            flags |= kTermNoCase;
    }
    // With connective 1 and the text field City equal to Bonn, neither exact nor case sensitive,
    // the term is \eval{City|*=|"Bonn"|4}, preceded by "and".
    out = std::string(" ") + kConnectiveQuery[connective] + " " + openingText + " \\eval{" + fieldName + "|"
          + opText + "|" + (textLike ? QuotedValue(value) : value) + "|" + std::to_string(flags) + "} "
          + closingText;
    return true;
}

void TDBFilterParts::Write(TBaseFile& stream)
{
    // Data read in an older version is written back in the newest form, so the version must be
    // raised before it is written.
    version = 3;
    WriteValue(stream, version);
    WriteValue(stream, connective);
    WriteValue(stream, op);
    WriteValue(stream, exact);
    WriteValue(stream, caseSensitive);
    WriteValue(stream, reserved);
    WriteValue(stream, startsWith);
    WriteValue(stream, wildcard);
    WriteString(openingText, stream);
    WriteString(closingText, stream);
    WriteString(fieldName, stream);
    WriteString(value, stream);
}

void TDBFilterParts::Read(TBaseFile& stream)
{
    version = ReadValue<uint8_t>(stream);
    connective = ReadValue<int16_t>(stream);
    op = ReadValue<int16_t>(stream);
    exact = ReadValue<uint8_t>(stream);
    caseSensitive = ReadValue<uint8_t>(stream);
    reserved = ReadValue<uint8_t>(stream);
    // Version 1 has neither of these two bytes and version 2 only the first. Reading them
    // regardless would take bytes of the strings that follow.
    startsWith = version > 1 ? ReadValue<uint8_t>(stream) : 0;
    wildcard = version > 2 ? ReadValue<uint8_t>(stream) : 0;
    ReadString(openingText, stream);
    ReadString(closingText, stream);
    ReadString(fieldName, stream);
    ReadString(value, stream);
}

bool TDBFilterPartsItem::GetText(TDBManager& db, std::string& out)
{
    out.clear();
    std::string part;
    for (TDBFilterParts& condition : conditions) {
        // On failure out still holds the conditions before the failing one, so it is usable only
        // when the result is true. A filter without conditions gives an empty text and succeeds.
        if (!condition.GetText(db, part, true, false))
            return false;
        out += part;
    }
    return true;
}

void TDBFilterPartsItem::Write(TBaseFile& stream)
{
    version = 1;
    WriteValue(stream, version);
    WriteString(name, stream);
    WriteValue(stream, static_cast<int32_t>(conditions.size()));
    for (TDBFilterParts& condition : conditions)
        condition.Write(stream);
}

void TDBFilterPartsItem::Read(TBaseFile& stream)
{
    version = ReadValue<uint8_t>(stream);
    ReadString(name, stream);
    const int32_t count = ReadCount(stream, kMinimumCondition);
    conditions.clear();
    conditions.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TDBFilterParts condition;
        condition.Read(stream);
        conditions.push_back(std::move(condition));
    }
}

TDBFilterPartsItem* TDBFilterList::Find(const std::string& name) const
{
    // The first match wins, without regard to case. The list keeps ownership, and the pointer
    // survives growth of the vector because each filter is allocated on its own.
    for (const auto& filter : filters)
        if (zlv::equalsNoCase(filter->name, name))
            return filter.get();
    return nullptr;
}

void TDBFilterList::SetSingleCondition(const std::string& name, const TDBFilterParts& condition)
{
    TDBFilterPartsItem* filter = Find(name);
    if (!filter) {
        filters.push_back(std::make_unique<TDBFilterPartsItem>());
        filter = filters.back().get();
        filter->name = name;
    }
    // All earlier conditions of the filter are dropped. A filter that was found keeps the spelling
    // of its name.
    filter->conditions.assign(1, condition);
}

void TDBFilterList::Write(TBaseFile& stream)
{
    version = 1;
    WriteValue(stream, version);
    WriteString(defaultName, stream);
    WriteValue(stream, static_cast<int32_t>(filters.size()));
    for (auto& filter : filters)
        filter->Write(stream);
}

void TDBFilterList::Read(TBaseFile& stream)
{
    filters.clear();
    version = ReadValue<uint8_t>(stream);
    ReadString(defaultName, stream);
    const int32_t count = ReadCount(stream, kMinimumFilter);
    for (int32_t i = 0; i < count; ++i) {
        auto filter = std::make_unique<TDBFilterPartsItem>();
        // The filter joins the list only after it has been read whole.
        filter->Read(stream);
        filters.push_back(std::move(filter));
    }
}

TDBFilterList& FilterListOf(TDBManager& db)
{
    if (!db.filterList)
        db.filterList = std::make_shared<TDBFilterList>();
    return *db.filterList;
}

} // namespace korvax
