/*
 * Shared steps for reading and writing rows of a linked table: the next key is worked out from the
 * text of a MAX, a parameterised INSERT is built, names are checked before they enter a statement,
 * and a text just stored is handed back once. Nothing is kept here between calls; the StoredText
 * belongs to the caller, and a refused name or key leaves a message in the caller's buffer.
 */
#include "korvax/odbc_merge/linked_rows.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/cp1252_literal.h"
#include "platform/text.h"

namespace odbc_merge {

void Report(char* buffer, int32_t size, const std::string& text)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
}

bool CheckNames(std::initializer_list<const char*> names, bool (*valid)(const std::string&), char* buffer,
                int32_t size)
{
    for (const char* name : names) {
        if (!name || !valid(name)) {
            Report(buffer, size, std::string("Ungültiger Name: "_cp1252) + (name ? name : "(keiner)"));
            return false;
        }
    }
    return true;
}

bool TakeStoredText(StoredText& stored, const char* table, const char* column, int32_t key, std::string& value)
{
    const bool same = stored.valid && stored.key == key && stored.table == table && stored.column == column;
    stored.valid = false;
    if (same)
        value = std::move(stored.value);
    return same;
}

bool NextRowKey(const std::optional<std::string>* highest, int32_t& key, char* buffer, int32_t size)
{
    const long long top = highest && *highest ? std::atoll((*highest)->c_str()) : 0;
    // The last key given out is 2147483646, for a highest of 2147483645; from there on it refuses.
    // A highest of -5 gives key 1.
    if (top >= INT32_MAX - 1) {
        Report(buffer, size, "Der Schlüsselbereich ist erschöpft."_cp1252);
        return false;
    }
    key = static_cast<int32_t>(std::max(top, 0LL) + 1);
    return true;
}

RowInsert NewRowInsert(const std::string& table, const std::string& keyColumn, int32_t key, const RowCells& cells,
                       const std::function<std::string(const std::string&)>& quote)
{
    std::string names = quote(keyColumn), marks = "?";
    RowInsert insert;
    insert.values.push_back(std::to_string(key));
    for (const auto& [name, cell] : cells) {
        // The key already stands first, and an INSERT must not name a column twice. Names, marks
        // and values grow together, so the nth value fills the nth mark.
        if (zlv::equalsNoCase(name, keyColumn))
            continue;
        names += ", " + quote(name);
        marks += ", ?";
        insert.values.push_back(cell);
    }
    insert.statement = "INSERT INTO " + quote(table) + " (" + names + ") VALUES (" + marks + ")";
    return insert;
}

} // namespace odbc_merge
