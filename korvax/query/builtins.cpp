/*
 * Supplies the constants and functions that filters and calculation scripts can call, and
 * registers them with a QX_QueryCache. A function gets its arguments as texts, leaves its answer
 * as text in result and returns null, or returns an error instead; yes/no answers are "1" and "0".
 * Functions that need state reach the cache through the user pointer and share its result list,
 * current entry, output files and clipboard text. So DBInitResult fills the list, DBSelectRecord
 * makes one of its entries current, and DBInclude and DBDisplayText then work on that entry.
 */
#include "korvax/query/filter_text.h"
#include "korvax/query/query_cache.h"

#include "platform/file_lookup.h"
#include "platform/text.h"
#include "platform/ui_services.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace korvax::query {

namespace {

using Args = std::span<const std::string>;

QX_QueryCache& runtimeOf(void* userData) { return *static_cast<QX_QueryCache*>(userData); }

// atol: leading white space, an optional sign, digits; saturates instead of
// overflowing.
long numberOf(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before the multiplication, so the step itself cannot overflow. With a 64-bit
        // long, 922337203685477580 still takes a 7 and becomes LONG_MAX, while an 8 saturates;
        // after a minus sign that 8 gives LONG_MIN, which is the exact value.
        if (value > (LONG_MAX - digit) / 10)
            return negative ? LONG_MIN : LONG_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

const char* flag(std::string& result, bool value)
{
    result.assign(1, value ? '1' : '0');
    return nullptr;
}


// The host's path mapper, then our file-system form of the name.
std::string fileSystemPath(QX_QueryCache& runtime, std::string name)
{
    runtime.database().mapPath(name);
    return zlv::resolveFileName(zlv::fileSystemName(zlv::toInternalPath(name)));
}

// Without regard to case both texts are turned to upper case, and callers use the position found
// there on the original text. This relies on upper1252 keeping every byte in its place.
size_t findFrom(std::string_view text, std::string_view search, size_t start, bool caseSensitive)
{
    if (caseSensitive)
        return text.find(search, start);
    return zlv::upper1252(text).find(zlv::upper1252(search), start);
}

// ---- texts

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix);
}

// Pieces between stars are searched in order, each from the end of the
// previous match; no anchoring, no backtracking.
bool findWildCard(std::string_view text, std::string_view pattern)
{
    if (text.empty() || pattern.find_first_not_of('*') == std::string_view::npos)
        return false;
    size_t position = 0;
    size_t begin = 0;
    while (begin <= pattern.size()) {
        size_t end = pattern.find('*', begin);
        if (end == std::string_view::npos)
            end = pattern.size();
        if (end > begin) {
            const size_t found = text.find(pattern.substr(begin, end - begin), position);
            if (found == std::string_view::npos)
                return false;
            // The next piece may not overlap this one: in "abcabc" the pattern "b*a" finds b at 1,
            // goes on from 2 and finds a at 3, while "a*a" fails on a single "a".
            position = found + (end - begin);
        }
        begin = end + 1;
    }
    return true;
}

const char* strStartsWith(std::string& result, void*, Args a)
{
    return flag(result, startsWith(a[0], a[1]));
}

const char* strFindWildCard(std::string& result, void*, Args a)
{
    return flag(result, findWildCard(a[0], a[1]));
}

const char* strLength(std::string& result, void*, Args a)
{
    result = std::to_string(a[0].size());
    return nullptr;
}

const char* charAt(std::string& result, void*, Args a)
{
    const long index = numberOf(a[1]);
    if (index < 0 || static_cast<unsigned long>(index) >= a[0].size())
        return QX_ErrDefs::kBadStringIndex;
    result.assign(1, a[0][static_cast<size_t>(index)]);
    return nullptr;
}

const char* strPos(std::string& result, void*, Args a)
{
    const long start = numberOf(a[2]);
    size_t found = std::string::npos;
    // A start outside the text counts as not found, even for an empty search text. The position
    // given counts from the beginning of the text, not from start: "b" in "abcabc" from 2 gives 4.
    if (start >= 0 && static_cast<unsigned long>(start) < a[0].size())
        found = findFrom(a[0], a[1], static_cast<size_t>(start), numberOf(a[3]) != 0);
    result = found == std::string::npos ? "-1" : std::to_string(found);
    return nullptr;
}

const char* strReplace(std::string& result, void*, Args a)
{
    result = a[0];
    const long start = numberOf(a[3]);
    if (start < 0 || static_cast<unsigned long>(start) >= a[0].size())
        return nullptr;
    // Only the first match at or after start is replaced: in "a-b-c", replacing "-" by "+" from 2
    // gives "a-b+c". With no match, the result is the text as it came.
    const size_t found = findFrom(a[0], a[1], static_cast<size_t>(start), numberOf(a[4]) != 0);
    if (found == std::string::npos)
        return nullptr;
    if (a[0].size() - a[1].size() + a[2].size() > kMaxTextLength)
        return QX_ErrDefs::kTextTooLong;
    result.replace(found, a[1].size(), a[2]);
    return nullptr;
}

// ---- user, files and clipboard (calculation scripts only)

const char* messageBox(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    if (!runtime.scriptMode())
        return QX_ErrDefs::kScriptOnly;
    zlv::ui().messageBox(a[0], runtime.database().applicationTitle(), zlv::MessageIcon::Information,
                         zlv::MessageButtons::Ok, nullptr);
    result.clear();
    return nullptr;
}

const char* breakOnEscape(std::string&, void*, Args)
{
    return zlv::ui().cancelRequested() ? QX_ErrDefs::kUserBreak : nullptr;
}

const char* readTextFile(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    if (!runtime.scriptMode())
        return QX_ErrDefs::kScriptOnly;
    std::string name = a[0];
    runtime.database().mapPath(name);
    // Checked between the mapping and the conversion, because the mapper may change the length.
    // That is why the path is not built by fileSystemPath, which runs both steps in one go.
    if (name.size() < 2 || name.size() > 259)
        return nullptr;
    const std::string path = zlv::resolveFileName(zlv::fileSystemName(zlv::toInternalPath(name)));
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return nullptr;
    struct stat info {};
    // Only regular files of a sane size; anything else reads as missing.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > kMaxTextLength) {
        ::close(handle);
        return nullptr;
    }
    std::string content(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(handle, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(handle);
    content.resize(done);
    result.assign(content.c_str()); // up to the first zero byte
    return nullptr;
}

const char* writeTextFile(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    if (!runtime.scriptMode())
        return QX_ErrDefs::kScriptOnly;
    if (a[0].empty())
        return flag(result, false);
    // A test run writes no file.
    if (runtime.testMode())
        return flag(result, true);
    const bool append = numberOf(a[2]) == 1;
    TQXWriteTextFile* file = nullptr;
    // Files are known by the name the script gave, before any mapping. The handle stays open
    // between calls, so only the first call for a name can create or truncate the file; later
    // calls without append go on where the last write ended.
    for (auto& open : runtime.outputFiles())
        if (zlv::equalsNoCase(open->fileName, a[0]))
            file = open.get();
    if (!file) {
        const std::string path = fileSystemPath(runtime, a[0]);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        auto entry = std::make_unique<TQXWriteTextFile>();
        entry->fileName = a[0];
        entry->handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC), 0666);
        // Taken before the move empties entry; the object itself stays where it is when the list
        // grows. The entry is kept even when the open failed, so later calls for that name give
        // "0" without trying again.
        file = entry.get();
        runtime.outputFiles().push_back(std::move(entry));
    }
    if (file->handle < 0)
        return flag(result, false);
    if (append)
        ::lseek(file->handle, 0, SEEK_END);
    const std::string& text = a[1];
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(file->handle, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return flag(result, done == text.size());
}

const char* writeTextClipboard(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    if (!runtime.scriptMode())
        return QX_ErrDefs::kScriptOnly;
    if (runtime.clipboardText().size() + a[0].size() > kMaxTextLength)
        return QX_ErrDefs::kTextTooLong;
    // A test run leaves the clipboard alone.
    if (runtime.testMode())
        return flag(result, true);
    runtime.clipboardText() += a[0];
    runtime.markClipboardUsed();
    return flag(result, true);
}

// ---- database

const char* dbInitResult(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    std::vector<int32_t>& list = runtime.resultList();
    // Cleared first, so that an unknown filter name leaves an empty list and not the previous one.
    // An empty name, or a filter whose text is empty, takes every entry collectEntries gives, in
    // its order.
    list.clear();
    std::string filterText;
    if (!a[0].empty() && !runtime.database().namedFilterText(a[0], filterText))
        return flag(result, false);
    std::unique_ptr<QX_QueryCache> nested;
    if (!filterText.empty())
        nested = std::make_unique<QX_QueryCache>(runtime.database(), filterText, false);
    for (int32_t id : runtime.database().collectEntries())
        if (!nested || nested->EvaluateEntry(id))
            list.push_back(id);
    result = std::to_string(list.size());
    return nullptr;
}

const char* dbRecordCount(std::string& result, void* user, Args)
{
    result = std::to_string(runtimeOf(user).resultList().size());
    return nullptr;
}

const char* dbSelectRecord(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    const long position = numberOf(a[0]);
    const auto& list = runtime.resultList();
    // The position counts from 0 in the list DBInitResult made. Outside the list the current entry
    // stays as it was, so a script can count up until "0" comes back.
    if (position < 0 || static_cast<unsigned long>(position) >= list.size())
        return flag(result, false);
    runtime.setCurrentEntry(list[static_cast<size_t>(position)]);
    return flag(result, true);
}

const char* dbInclude(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    if (a[0].empty() || a[1].empty())
        return flag(result, false);
    // A non-empty text without a leading number counts as mode 0. Mode 0 runs a named filter on
    // the current entry; an empty filter gives "0" here, where DBInitResult would take every
    // entry. Mode 1 hands back the text of the calculation script as the result and does not run
    // it here.
    const long mode = numberOf(a[1]);
    if (mode == 0) {
        std::string filterText;
        runtime.database().namedFilterText(a[0], filterText);
        if (filterText.empty())
            return flag(result, false);
        QX_QueryCache nested(runtime.database(), filterText, false);
        return flag(result, nested.EvaluateEntry(runtime.currentEntry()));
    }
    if (mode == 1) {
        std::string script;
        if (!runtime.database().calculationScript(a[0], script) || script.empty())
            return flag(result, false);
        result = std::move(script);
        return nullptr;
    }
    return flag(result, false);
}

const char* dbDisplayText(std::string& result, void* user, Args a)
{
    QX_QueryCache& runtime = runtimeOf(user);
    result.clear();
    if (a[0].empty())
        return nullptr;
    const int32_t field = runtime.database().findField(QX_MakeIdentifier(a[0]));
    const std::optional<std::string_view> stored =
        field < 0 ? std::nullopt : runtime.database().getValue(runtime.currentEntry(), field);
    if (!stored)
        return nullptr;
    result = runtime.database().displayText(field, *stored);
    return nullptr;
}

// ---- numbers and dates

const char* roundNumber(std::string& result, void*, Args a)
{
    long double number = 0;
    QX_TextToNumber(a[0], number);
    long decimals = numberOf(a[1]);
    if (decimals < 0)
        decimals = 0;
    result.clear();
    constexpr size_t kMaxResult = 75;
    if (decimals > static_cast<long>(kMaxResult))
        return nullptr;
    char buffer[kMaxResult + 1];
    auto converted = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed,
                                   static_cast<int>(decimals));
    // A form longer than 75 characters gives the empty text.
    if (converted.ec == std::errc() && static_cast<size_t>(converted.ptr - buffer) <= kMaxResult)
        result.assign(buffer, converted.ptr);
    return nullptr;
}

const char* dateNumber(std::string& result, void*, Args a)
{
    long parts[3] = {0, 0, 0};
    std::string_view text = a[0];
    for (int i = 0; i < 3; ++i) {
        const size_t dot = text.find('.');
        parts[i] = numberOf(text.substr(0, dot));
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    // Puts year, month and day side by side and scales them by 10^9: "31.12.2024" becomes 20241231
    // times 10^9. Parts missing from the text stay 0, and no range is checked.
    result = QX_IntegerText(parts[2] * 1e13L + parts[1] * 1e11L + parts[0] * 1e9L);
    return nullptr;
}

// Days since 1 March of year 0 (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // January and February count as the end of the previous year, so the leap day comes last and
    // needs no case of its own. 1 January 2000 gives 730425 and 1 March 2000 gives 730485, which
    // is 60 days apart: 31 plus 29.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

const char* dayDiff(std::string& result, void*, Args a)
{
    int64_t calendarDays[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        int day = 0, month = 0, year = 0;
        char separator = '.';
        if (QX_DateTextToNumber(a[static_cast<size_t>(i)], day, month, year, separator) == -1) {
            result = "-1";
            return nullptr;
        }
        // Short years belong to the 1900s, so 24 becomes 1924. This is done here because
        // QX_DateTextToNumber gives the year as written.
        if (year < 100)
            year += 1900;
        calendarDays[i] = daysFromCivil(year, month, day);
    }
    result = std::to_string(calendarDays[0] - calendarDays[1]);
    return nullptr;
}

struct Builtin {
    const char* name;
    QX_BuiltinFunction function;
    int32_t argumentCount;
};

// The functions index their arguments without a check of their own, so the count stated here must
// cover the highest index used: str_replace reads a[4] and therefore states 5. A count set too low
// would let a call read past its arguments.
constexpr Builtin kBuiltins[] = {
    {"StrStartsWith", strStartsWith, 2}, {"StrFindWildCard", strFindWildCard, 2},
    {"MessageBox", messageBox, 1}, {"BreakOnEscape", breakOnEscape, 0},
    {"char_at", charAt, 2}, {"strlen", strLength, 1}, {"strpos", strPos, 4},
    {"str_replace", strReplace, 5}, {"ReadTextFile", readTextFile, 1},
    {"WriteTextFile", writeTextFile, 3}, {"WriteTextClipboard", writeTextClipboard, 1},
    {"DBInitResult", dbInitResult, 1}, {"DBRecordCount", dbRecordCount, 0},
    {"DBSelectRecord", dbSelectRecord, 1}, {"DBInclude", dbInclude, 2},
    {"DBDisplayText", dbDisplayText, 1}, {"round", roundNumber, 2}, {"Date", dateNumber, 1},
    {"DayDiff", dayDiff, 2},
};

} // namespace

// Reads the text backwards and gives the date as one number, year first, or -1. "1.2.2024" fills
// 2024, then 2, then 1, and gives 20240201. Characters other than digits and the five separators
// are skipped.
int32_t QX_DateTextToNumber(std::string_view text, int& day, int& month, int& year, char& separator)
{
    day = month = year = 0;
    separator = '.';
    if (text.empty())
        return -1;
    // Groups are filled from the end: year (4 digits), month, day (2 each).
    static constexpr int kSize[3] = {4, 2, 2};
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int scale[3] = {1, 1, 1};
    int group = 0;
    bool anyDigit = false;
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // A digit too many ends the reading, and what was read so far is judged: "01022024"
            // stops after 2024 with the month still 0 and gives -1.
            if (group > 2 || digits[group] >= kSize[group])
                break;
            values[group] += (c - '0') * scale[group];
            scale[group] *= 10;
            ++digits[group];
            anyDigit = true;
        } else if (c == ',' || c == '.' || c == '/' || c == '-' || c == ';') {
            ++group;
            separator = c;
        }
    }
    if (!anyDigit)
        return -1;
    year = values[0];
    month = values[1];
    day = values[2];
    // The outputs are already set at this point, so after a -1 from here they hold the rejected
    // values.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 0 || year > 9999)
        return -1;
    return year * 10000 + month * 100 + day;
}

void QX_DefineBuiltins(QX_QueryCache& runtime)
{
    runtime.DefineNumber("PI", false, 3.141592653589793);
    runtime.DefineString("CR", false, "\r\n");
    runtime.DefineString("TAB", false, "\t");
    for (const Builtin& builtin : kBuiltins)
        runtime.DefineFunction(builtin.name, false, builtin.function, &runtime, builtin.argumentCount);
}

// Gives the plain test behind a built-in, so that a caller can compare texts without an argument
// list and a "1" or "0" to read back; null for every other function. The built-ins call the same
// tests, so both ways agree.
QX_TextTest QX_PureTextTest(QX_BuiltinFunction function)
{
    if (function == strStartsWith)
        return startsWith;
    if (function == strFindWildCard)
        return findWildCard;
    return nullptr;
}

} // namespace korvax::query
