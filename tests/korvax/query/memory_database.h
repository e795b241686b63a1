/*
 * Stands in for a real database in the query tests by keeping all data in public containers that a
 * test can fill, change and inspect directly. Fields are addressed by their position in a vector
 * and entries by a running id. Texts given to addEntry are stored as they are, while setData
 * brings them into stored form through normalize. dateSortKey turns a stored date or time into one
 * number, and fieldColumn builds on getValue and dateSortKey to offer the same data column by
 * column.
 */
#pragma once
// A small table in memory behind the runtime's database interface: typed
// fields, entries with a name and stored values, named filters and
// calculation scripts. Dates are kept in the seven-part stored form.

#include "korvax/query/query_database.h"
#include "korvax/query/value.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace korvax::query::testing {

class MemoryDatabase : public QX_Database {
public:
    struct Field { std::string name; int type; };
    // A field without a value has no key in the map, which getValue reports differently from a
    // stored empty text.
    struct Entry { std::string name; std::map<int32_t, std::string> values; };

    int32_t addField(std::string name, int type)
    {
        fields.push_back({std::move(name), type});
        return static_cast<int32_t>(fields.size() - 1);
    }
    // The values are not normalized, so a test can store texts that setData would have changed,
    // such as "abc" in a number field.
    int32_t addEntry(std::string name, std::map<int32_t, std::string> values = {})
    {
        const int32_t id = nextId++;
        entries[id] = {std::move(name), std::move(values)};
        order.push_back(id);
        return id;
    }

    int32_t fieldCount() const override { return static_cast<int32_t>(fields.size()); }
    std::string fieldName(int32_t field) const override { return fields.at(static_cast<size_t>(field)).name; }
    // Upper and lower case count as equal, and the first match wins if two fields share a name. -1
    // means there is no such field.
    int32_t findField(std::string_view name) const override
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (zlv::equalsNoCase(fields[i].name, name))
                return static_cast<int32_t>(i);
        return -1;
    }
    int fieldType(int32_t field) const override { return fields.at(static_cast<size_t>(field)).type; }
    int32_t currentEntryId() const override { return current; }

    // The view points into the stored string, so it must not be used after that value has been
    // overwritten or removed.
    std::optional<std::string_view> getValue(int32_t entry, int32_t field) const override
    {
        auto e = entries.find(entry);
        if (e == entries.end())
            return std::nullopt;
        auto v = e->second.values.find(field);
        return v == e->second.values.end() ? std::nullopt : std::optional<std::string_view>(v->second);
    }
    bool entryName(int32_t entry, std::string& name) const override
    {
        auto e = entries.find(entry);
        if (e == entries.end())
            return false;
        name = e->second.name;
        return true;
    }
    bool setData(int32_t entry, int32_t field, std::string_view text) override
    {
        auto e = entries.find(entry);
        // The range check has to come before normalize, whose fieldType call throws for an index
        // outside the vector. A refused write is not counted in writes.
        if (e == entries.end() || field < 0 || field >= fieldCount())
            return false;
        e->second.values[field] = normalize(field, text);
        ++writes;
        return true;
    }

    // Packs the parts day, month, year, hour, minute, second and thousandths into one number that
    // sorts by time. 24.12.2007 gives 2007 * 1e13 + 12 * 1e11 + 24 * 1e9 = 20071224000000000.
    long double dateSortKey(int32_t field, std::string_view text, bool normalizeFirst) const override
    {
        const std::string stored = normalizeFirst ? normalize(field, text) : std::string(text);
        long double parts[7] = {};
        std::string_view rest = stored;
        // Parts that are missing at the end stay 0, so a shorter text still gets a key.
        for (int i = 0; i < 7 && !rest.empty(); ++i) {
            const size_t dot = rest.find('.');
            QX_TextToNumber(rest.substr(0, dot), parts[i]);
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
        const int type = fieldType(field);
        // A date ignores the time of day and a time ignores the date; a field with both keeps all
        // seven parts. 10:30 as a time gives 10 * 1e7 + 30 * 1e5 = 103000000.
        if (type == kFieldDate)
            parts[3] = parts[4] = parts[5] = parts[6] = 0;
        if (type == kFieldTime)
            parts[0] = parts[1] = parts[2] = 0;
        return parts[2] * 1e13L + parts[1] * 1e11L + parts[0] * 1e9L + parts[3] * 1e7L + parts[4] * 1e5L +
               parts[5] * 1e3L + parts[6];
    }

    std::string normalize(int32_t field, std::string_view text) const override
    {
        switch (fieldType(field)) {
        // Accepts a decimal comma and writes two decimals: "1,5" becomes "1.50".
        case kFieldNumber: {
            std::string copy(text);
            for (char& c : copy)
                if (c == ',')
                    c = '.';
            long double n = 0;
            QX_TextToNumber(copy, n);
            char buffer[64];
            auto r = std::to_chars(buffer, buffer + sizeof buffer, n, std::chars_format::fixed, 2);
            return std::string(buffer, r.ptr);
        }
        case kFieldYesNo:
            // The first character decides: "ja" gives "1", while an empty text gives "0".
            return (!text.empty() && (text[0] == 'j' || text[0] == 'J' || text[0] == '1')) ? "1" : "0";
        case kFieldDate:
        case kFieldDateTime:
        case kFieldTime: {
            // Six dots mean the text already has seven parts, so normalizing a stored value again
            // leaves it unchanged.
            if (std::count(text.begin(), text.end(), '.') == 6)
                return std::string(text);
            if (fieldType(field) == kFieldTime) {
                // "10:30:15" becomes "0.0.0.10.30.15.0", with zeros in the place of the date.
                std::string t(text);
                for (char& c : t)
                    if (c == ':')
                        c = '.';
                return "0.0.0." + t + ".0";
            }
            // Two dots are taken as day, month and year, and zeros are added for the time. Other
            // texts become empty.
            if (std::count(text.begin(), text.end(), '.') != 2)
                return {};
            return std::string(text) + ".0.0.0.0";
        }
        default:
            return std::string(text);
        }
    }

    std::string displayText(int32_t field, std::string_view stored) const override
    {
        if (fieldType(field) == kFieldLink) {
            int32_t id = 0;
            // A text that does not start with a number leaves id at 0. Leading zeros do not
            // matter, so "007" finds id 7.
            std::from_chars(stored.data(), stored.data() + stored.size(), id);
            auto e = linked.find(id);
            return e == linked.end() ? std::string() : e->second;
        }
        return std::string(stored);
    }

    // Columns as a database that keeps them gives them (made anew at every
    // call here); none unless asked for.
    const FieldColumn* fieldColumn(std::span<const int32_t> ids, int32_t field, bool keys) const override
    {
        if (!giveColumns)
            return nullptr;
        // The column is kept in the object so that the returned pointer outlives the call. The
        // next call for the same field and kind clears and refills it.
        FieldColumn& column = columns[{field, keys}];
        column = {};
        for (int32_t id : ids) {
            // A missing value becomes an empty text, which keeps the column at one element for
            // each id, in the order of ids.
            const std::string_view text = getValue(id, field).value_or(std::string_view());
            if (!keys) {
                column.texts.push_back(text);
                continue;
            }
            const long double key = dateSortKey(field, text, false);
            // The range test must come first, since converting a number too large for int64_t is
            // undefined. A fraction such as 1.5 fails the comparison with its truncated value, and
            // -0 is excluded because an integer cannot keep its sign.
            const bool whole = key > -1e18L && key < 1e18L && key == static_cast<long double>(static_cast<int64_t>(key)) &&
                               !(key == 0 && std::signbit(key));
            column.keys.push_back(whole ? static_cast<int64_t>(key) : FieldColumn::kNoKey);
        }
        return &column;
    }

    std::vector<int32_t> collectEntries() const override { return order; }
    bool namedFilterText(std::string_view name, std::string& text) const override
    {
        for (const auto& [key, value] : filters)
            if (zlv::equalsNoCase(key, name)) { text = value; return true; }
        return false;
    }
    bool calculationScript(std::string_view name, std::string& script) const override
    {
        for (const auto& [key, value] : scripts)
            if (zlv::equalsNoCase(key, name)) { script = value; return true; }
        return false;
    }
    void mapPath(std::string& path) const override
    {
        // The four characters of "MAP:" are replaced by the folder as it stands, without adding a
        // separator. An empty mappedFolder switches the mapping off.
        if (!mappedFolder.empty() && path.starts_with("MAP:"))
            path = mappedFolder + path.substr(4);
    }

    std::vector<Field> fields;
    std::map<int32_t, Entry> entries;
    // Ids in the order in which they were added; the tests walk this list and collectEntries
    // returns it.
    std::vector<int32_t> order;
    std::map<int32_t, std::string> linked; // display text of linked entries by id
    std::map<std::string, std::string> filters;
    std::map<std::string, std::string> scripts;
    std::string mappedFolder;
    int32_t current = -1;
    int32_t nextId = 1;
    // Counts successful setData calls, which lets a test prove that nothing was written.
    int writes = 0;
    bool giveColumns = false;
    mutable std::map<std::pair<int32_t, bool>, FieldColumn> columns;
};

} // namespace korvax::query::testing
