#pragma once
// Date and time values between the engine and SQL: the engine's stored form
// is seven numbers joined by "." (day, month, year, hour, minute, second,
// millisecond); SQL texts are "YYYY-MM-DD", "hh:mm:ss" or both. Type codes
// are ODBC's (9/91 date, 10/92 time, 11/93 timestamp).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace odbc_merge {

constexpr int16_t kSqlDate = 9, kSqlTime = 10, kSqlTimestamp = 11;
constexpr int16_t kSqlTypeDate = 91, kSqlTypeTime = 92, kSqlTypeTimestamp = 93;

// A stored date in the column's SQL form; a text not in stored form as it is.
std::string SqlFromStoredDate(const std::string& stored, int16_t columnType);
std::string StoredDateFromSql(const std::string& text);
bool IsDateType(int16_t sqlType);

// The value a statement gets for one of the engine's values of the kind
// valueType ("text", "date", "time", "datetime" or another): a text as it is
// (empty too), another empty value NULL, a date or time in the SQL form of
// the column type dateType gives for its kind, anything else as it is.
std::optional<std::string> StatementValue(const char* valueType, const char* value,
                                          const std::function<int16_t(const std::string& kind)>& dateType);

// The level of a category column "CATEGORY_<n>" (n from 1); 0 for any other name.
int CategoryNumber(const std::string& name);

} // namespace odbc_merge
