#pragma once
// What a query runtime needs of one open database. The engine's database
// object is bound through an adapter; tests use a small table in memory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvax/core/value_list.h"
#include "korvax/korvax.h"

namespace korvax::query {

// Field types as stored in the database: the names of korvax.h.
enum QX_FieldType : int {
    kFieldText = KORVAX_FIELD_TEXT, kFieldNumber = KORVAX_FIELD_NUMBER, kFieldYesNo = KORVAX_FIELD_YESNO,
    kFieldBinary = KORVAX_FIELD_BINARY, kFieldDateTime = KORVAX_FIELD_DATETIME, kFieldDate = KORVAX_FIELD_DATE,
    kFieldTime = KORVAX_FIELD_TIME, kFieldLink = KORVAX_FIELD_LINK,
};

class QX_Database {
public:
    virtual ~QX_Database() = default;

    virtual int32_t fieldCount() const = 0;
    // The field's own stored name.
    virtual std::string fieldName(int32_t field) const = 0;
    // Position of the field of that name, without regard to case; -1 if none.
    virtual int32_t findField(std::string_view name) const = 0;
    virtual int fieldType(int32_t field) const = 0;

    // The database's current entry id.
    virtual int32_t currentEntryId() const = 0;
    // The stored value of a field of an entry, or null when there is none;
    // valid until the database changes.
    virtual std::optional<std::string_view> getValue(int32_t entry, int32_t field) const = 0;
    // Filters read several fields of each entry: these give all stored values
    // of an entry with one lookup (null when it has none), a field's value
    // sitting at its valueSlot (outside the list: no value). False when the
    // database offers no such access; getValue is then used. Valid until the
    // database changes.
    virtual bool entryValues(int32_t, const TValueList*&) const { return false; }
    virtual int32_t valueSlot(int32_t) const { return -1; }
    // What filters read of one field for a list of entries, in list order,
    // kept by a database that keeps it between runs: copies of the stored
    // texts (missing ones empty) or, for a date field, the sort keys of the plain
    // stored forms as dateSortKey gives them (kNoKey for any other text or a
    // key of 10^18 and more, whose key is made per run). Null when the
    // database keeps none, or (the engine) at the first run over a list
    // after a change; then made once and given again while neither the data
    // nor the entries asked for change. Valid until the database changes.
    struct FieldColumn {
        static constexpr int64_t kNoKey = INT64_MIN;
        std::vector<std::string_view> texts;
        std::vector<int64_t> keys;
    };
    virtual const FieldColumn* fieldColumn(std::span<const int32_t>, int32_t, bool) const { return nullptr; }
    // The entry's text or name; false when there is no such entry.
    virtual bool entryName(int32_t entry, std::string& name) const = 0;
    // Stores a value as a host would (display form in); false on failure.
    virtual bool setData(int32_t entry, int32_t field, std::string_view text) = 0;

    // Numeric sort form of a date or time value (year*10^13 + month*10^11 +
    // day*10^9 + hour*10^7 + minute*10^5 + second*10^3 + ms), the text
    // brought into stored form first when asked.
    virtual long double dateSortKey(int32_t field, std::string_view text, bool normalizeFirst) const = 0;
    // The input brought into the field's stored form.
    virtual std::string normalize(int32_t field, std::string_view text) const = 0;
    // The display form of a stored value (a link shows the linked entry's text).
    virtual std::string displayText(int32_t field, std::string_view stored) const = 0;

    // Every entry of the default view below its root, categories and
    // records, in collection order.
    virtual std::vector<int32_t> collectEntries() const = 0;
    // The text of a named filter; false when there is no such filter.
    virtual bool namedFilterText(std::string_view name, std::string& text) const = 0;
    // The script of a calculation setting, found without regard to case.
    virtual bool calculationScript(std::string_view name, std::string& script) const = 0;

    // Rewrites a file path as the host's path mapper says (none: unchanged).
    virtual void mapPath(std::string&) const {}
    // Caption of message boxes.
    virtual std::string applicationTitle() const { return "Korvax Version 1.0"; }
};

} // namespace korvax::query
