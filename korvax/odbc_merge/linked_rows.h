#pragma once
// What both outside libraries (the merge library and the MySQL access
// library) do alike for a database linked to one of their tables: messages
// into the caller's buffer, the check of the names a statement carries, the
// text an update just stored (read back without a second statement), and the
// row being added one column a call, which gets the key after the highest.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvax/odbc_merge/value_forms.h"

namespace odbc_merge {

// The text into the caller's buffer of that size, cut to fit and always
// terminated (nothing without a buffer).
void Report(char* buffer, int32_t size, const std::string& text);

// Runs one statement of an entry over the library's session; its error goes
// into the caller's buffer.
template <class Session>
bool Run(Session& session, const std::string& sql, const std::vector<std::optional<std::string>>& values,
         char* buffer, int32_t size)
{
    std::string error;
    if (session.Execute(sql, values, error))
        return true;
    Report(buffer, size, error);
    return false;
}

// True when every name is given and valid by the library's rule; otherwise
// "Ungültiger Name: <name>" goes into the buffer.
bool CheckNames(std::initializer_list<const char*> names, bool (*valid)(const std::string&), char* buffer,
                int32_t size);

// A text that an update stored and that the server holds as it was sent.
struct StoredText {
    std::string table, column;
    int32_t key = 0;
    std::string value;
    bool valid = false;
};

// The read-back of that very value (table, column and key the same) takes
// the text into value: true. The stored text is forgotten either way.
bool TakeStoredText(StoredText& stored, const char* table, const char* column, int32_t key, std::string& value);

// The read-back of one value by the statement select (its one parameter is
// the row's key): value gets the text, a date in the engine's stored form,
// and *text points at it (stays NULL for SQL NULL); 0 when the statement
// fails or finds no row.
template <class Result, class Session>
int32_t ReadBackValue(Session& session, const std::string& select, int32_t key, std::string& value, char** text)
{
    Result result;
    std::string error;
    if (!session.Query(select, {std::to_string(key)}, result, error) || result.rows.empty())
        return 0;
    if (!result.rows[0][0])
        return 1;
    value = *result.rows[0][0];
    if (IsDateType(result.columns[0].sqlType))
        value = StoredDateFromSql(value);
    *text = value.data();
    return 1;
}

// A row's values by column; nullopt is SQL NULL.
using RowCells = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The key of a new row: one after the highest key in the table (the text of
// its MAX, none for an empty table or NULL; a negative one counts as 0).
// False, "Der Schlüsselbereich ist erschöpft." in the buffer, when no key is
// left.
bool NextRowKey(const std::optional<std::string>* highest, int32_t& key, char* buffer, int32_t size);

// The INSERT of a new row: the key column with the key first, then every
// other cell; names quoted by quote, values as parameters.
struct RowInsert {
    std::string statement;
    std::vector<std::optional<std::string>> values;
};
RowInsert NewRowInsert(const std::string& table, const std::string& keyColumn, int32_t key, const RowCells& cells,
                       const std::function<std::string(const std::string&)>& quote);

} // namespace odbc_merge
