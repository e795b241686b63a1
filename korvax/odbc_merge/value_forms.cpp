/*
 * Converts values between the engine's stored texts and the forms SQL uses, and reads the level
 * out of category column names. StatementValue prepares a value for binding and sends dates and
 * times through SqlFromStoredDate; StoredDateFromSql goes the other way. The functions share no
 * state, and the two date conversions return a text they do not recognise unchanged.
 */
#include "korvax/odbc_merge/value_forms.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/text.h"

namespace odbc_merge {

namespace {

// Stops at the first non-digit or the end of the text and returns what it has, 0 if nothing:
// Number("2024-03-07", 5, 2) gives 3.
int Number(const std::string& text, size_t at, size_t length)
{
    int value = 0;
    for (size_t i = at; i < at + length && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return value;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<std::string> StatementValue(const char* valueType, const char* value,
                                          const std::function<int16_t(const std::string& kind)>& dateType)
{
    const std::string text = value ? value : "";
    const std::string type = valueType ? valueType : "";
    if (type == "text")
        return text;
    // Must follow the "text" case, where an empty value is kept. It also means dateType is called
    // only for a date or time that has content.
    if (text.empty())
        return std::nullopt;
    if (type == "date" || type == "datetime" || type == "time")
        return SqlFromStoredDate(text, dateType(type));
    return text;
}

bool IsDateType(int16_t sqlType)
{
    return sqlType == kSqlDate || sqlType == kSqlTime || sqlType == kSqlTimestamp || sqlType == kSqlTypeDate
           || sqlType == kSqlTypeTime || sqlType == kSqlTypeTimestamp;
}

// "7.3.2024.14.5.9.0" becomes "2024-03-07" for a date column, "14:05:09" for a time column and
// "2024-03-07 14:05:09" for other types. The milliseconds are not written.
std::string SqlFromStoredDate(const std::string& stored, int16_t columnType)
{
    int part[7] = {};
    size_t at = 0;
    for (int i = 0; i < 7; ++i) {
        const size_t dot = stored.find('.', at);
        part[i] = std::atoi(stored.substr(at, dot == std::string::npos ? std::string::npos : dot - at).c_str());
        if (dot == std::string::npos) {
            if (i < 6)
                return stored;   // not the stored form: handed on as it is
            break;
        }
        at = dot + 1;
    }
    char text[64];
    if (columnType == kSqlDate || columnType == kSqlTypeDate)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", part[2], part[1], part[0]);
    else if (columnType == kSqlTime || columnType == kSqlTypeTime)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", part[3], part[4], part[5]);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", part[2], part[1], part[0], part[3],
                      part[4], part[5]);
    return text;
}

// "2024-03-07 14:05:09" becomes "7.3.2024.14.5.9.0". A date alone gets zeros for its time, and
// "14:05:09" gives "0.0.0.14.5.9.0". Fractions of a second are dropped.
std::string StoredDateFromSql(const std::string& text)
{
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    size_t timeAt = std::string::npos;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        year = Number(text, 0, 4);
        month = Number(text, 5, 2);
        day = Number(text, 8, 2);
        if (text.size() >= 19)
            timeAt = 11;
    } else if (text.size() >= 8 && text[2] == ':' && text[5] == ':') {
        timeAt = 0;
    } else {
        return text;
    }
    if (timeAt != std::string::npos) {
        hour = Number(text, timeAt, 2);
        minute = Number(text, timeAt + 3, 2);
        second = Number(text, timeAt + 6, 2);
    }
    return std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year) + "." + std::to_string(hour)
           + "." + std::to_string(minute) + "." + std::to_string(second) + ".0";
}

int CategoryNumber(const std::string& name)
{
    if (name.size() < 10 || !zlv::equalsNoCase(std::string_view(name).substr(0, 9), "CATEGORY_"))
        return 0;
    int n = 0;
    // The limit is tested before each further digit, so n never exceeds 100009 and cannot
    // overflow.
    for (size_t i = 9; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 10000)
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

} // namespace odbc_merge
