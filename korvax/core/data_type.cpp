// Bringing input into the stored form of a field's type, showing stored
// values, comparing them, and the mapping to SQL column types.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "korvax/base/text_helpers.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/environment.h"
#include "korvax/core/field_info.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"
#include "korvax/core/number_text.h"
#include "platform/text.h"
#include "platform/text_order.h"

namespace korvax {

namespace {

constexpr std::string_view kNowInput = "\\RVALUE:NOW";

// Gives each piece TUSStrings(text, separator) holds to take: each trimmed
// of blanks, an empty last piece left out; without building the list's
// lookups.
template <class Take>
void ForEachPiece(std::string_view text, char separator, Take take)
{
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        const std::string_view piece = TrimBlanksView(text.substr(start, end - start));
        if (!last || !piece.empty())
            take(piece);
        if (last)
            return;
        start = end + 1;
    }
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> items;
    ForEachPiece(text, separator, [&](std::string_view piece) { items.emplace_back(piece); });
    return items;
}

// The pieces without copies: how many there are, and the first ones as
// views into the text.
struct Pieces {
    static constexpr size_t kKept = 3;
    std::string_view kept[kKept];
    size_t count = 0;
};

Pieces SplitViews(std::string_view text, char separator)
{
    Pieces pieces;
    ForEachPiece(text, separator, [&](std::string_view piece) {
        if (pieces.count < Pieces::kKept)
            pieces.kept[pieces.count] = piece;
        ++pieces.count;
    });
    return pieces;
}

// SplitViews(text, separator).count without looking at the pieces: every
// separator closes one, and the last counts unless it is blank.
size_t PieceCount(std::string_view text, char separator)
{
    size_t count = 0;
    bool blankTail = true;
    for (char c : text) {
        if (c == separator) {
            ++count;
            blankTail = true;
        } else if (c != ' ') {
            blankTail = false;
        }
    }
    return blankTail ? count : count + 1;
}

int64_t PartValue(const Pieces& pieces, size_t index)
{
    return index < pieces.count && index < Pieces::kKept ? ReadInteger(pieces.kept[index]) : 0;
}

// Room for seven parts with points between them.
constexpr size_t kJoin7Size = 7 * 21;

// The parts with points between them into text; gives the end. Parts of a
// date mostly have one or two digits.
char* Join7Text(char* text, int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g)
{
    char* at = text;
    for (int64_t part : {a, b, c, d, e, f, g}) {
        if (at != text)
            *at++ = '.';
        if (part >= 0 && part < 10) {
            *at++ = static_cast<char>('0' + part);
        } else if (part >= 10 && part < 100) {
            *at++ = static_cast<char>('0' + part / 10);
            *at++ = static_cast<char>('0' + part % 10);
        } else {
            at = std::to_chars(at, text + kJoin7Size, part).ptr;
        }
    }
    return at;
}

std::string Join7(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g)
{
    char text[kJoin7Size];
    return std::string(text, Join7Text(text, a, b, c, d, e, f, g));
}

// The current time's stored form into text; gives the end.
char* NowText(char* text)
{
    const zlv::SYSTEMTIME now = LocalNow();
    return Join7Text(text, now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute, now.wSecond,
                     now.wMilliseconds);
}

std::string NowStoredForm()
{
    char text[kJoin7Size];
    return std::string(text, NowText(text));
}

std::string NormalizeYesNo(const std::string& input)
{
    const std::string_view trimmed = TrimBlanksView(input);
    if (!trimmed.empty()) {
        const char first = trimmed.front();
        if (!(first >= '0' && first <= '9') && first != '-' && first != '+') {
            if (first == 'j' || first == 'J' || first == 'y' || first == 'Y')
                return "1";
            if (first == 'n' || first == 'N')
                return "0";
        }
    }
    const int64_t value = ReadInteger(input);
    return value == 1 || value == -1 ? "1" : "0";
}

bool IsYes(const std::string& text)
{
    const int64_t value = ReadInteger(text);
    return value == 1 || value == -1;
}

// Numeric sort form of a stored date: the plain form read at once, any other
// text part by part.
long double DateSortForm(const std::string& text, int16_t type)
{
    long double key = 0;
    return PlainDateSortForm(text, type, key) ? key : SplitDateSortForm(text, type);
}

int Sign(long double left, long double right) { return left < right ? -1 : (left > right ? 1 : 0); }

// Word sort, or with string sort punctuation as symbols.
int StringOrder(const std::string& left, const std::string& right, bool stringSort = false)
{
    const int result = stringSort ? zlv::compareText(left, right) : zlv::compareWordSort(left, right);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

const char* FixedDisplayFormat(int16_t type)
{
    switch (type) {
    case kTypeDateTime: return "%d.%m.%y %H:%M:%S";
    case kTypeDate: return "%d.%m.%y";
    default: return "%H:%M:%S";
    }
}

// Writes a date and time by a format of %d %m %Y/%y %H %M %S from its
// numeric parts (day, month, year, hour, minute, second); a part below two
// places gets a leading zero, the year is written as it is.
void FormatDateFields(const int64_t* parts, std::string_view format, std::string& output)
{
    const auto number = [&](int64_t value) {
        char text[24];
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
        output.append(text, written.ptr);
    };
    const auto twoDigits = [&](int64_t value) {
        if (value >= 0 && value < 10)
            output += '0';
        number(value);
    };
    output.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            output += format[i];
            continue;
        }
        if (++i >= format.size())
            break;
        switch (format[i]) {
        case 'd': twoDigits(parts[0]); break;
        case 'm': twoDigits(parts[1]); break;
        case 'Y':
        case 'y': number(parts[2]); break;
        case 'H': twoDigits(parts[3]); break;
        case 'M': twoDigits(parts[4]); break;
        case 'S': twoDigits(parts[5]); break;
        default: output += format[i]; break;
        }
    }
}

// The stored form as dates are written (digits, six points, a last part)
// formatted as FormatDateParts formats its seven parts, without splitting
// into texts first; false for any other text, which takes the general way.
bool FormatPlainDateParts(std::string_view stored, std::string_view format, std::string& output)
{
    int64_t parts[7] = {};
    size_t part = 0;
    size_t digits = 0;
    for (char c : stored) {
        if (c == '.') {
            if (++part > 6)
                return false;
            digits = 0;
        } else if (c >= '0' && c <= '9' && ++digits <= 18) {
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return false;
        }
    }
    // Seven parts, the last not empty (an empty last part is no part).
    if (part != 6 || digits == 0)
        return false;
    FormatDateFields(parts, format, output);
    return true;
}

bool IsDateType(int16_t type) { return type == kTypeDateTime || type == kTypeDate || type == kTypeTime; }

// Whether Normalize reads the regional characters for this input of the
// type: a number with both a comma and a point, a date not yet stored.
bool ReadsRegional(int16_t type, std::string_view input)
{
    if (type == kTypeNumber)
        return input.find(',') != std::string_view::npos && input.find('.') != std::string_view::npos;
    return IsDateType(type) && input != kNowInput && PieceCount(input, '.') != 7;
}

std::string CounterText(long double value)
{
    // A whole count, as counters are, is its digits; printf's rounding is
    // left for the rest (and for -0, which it writes with its sign).
    constexpr long double kExact = 1e18L;
    if (value > -kExact && value < kExact && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
        return std::to_string(static_cast<int64_t>(value));
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", value);
    return text;
}

} // namespace

std::string_view TDataTypeInfo::MakeInitialValue()
{
    TInitialForm& form = initialForm_;
    if (counting) {
        counterValue += 1;
        form.kept = false;
        form.stored = CounterText(counterValue);
        return form.stored;
    }
    // "Now" moves on from entry to entry; what Normalize gives for it, in
    // the room of the last one.
    if (IsDateType(type) && initialValue == kNowInput) {
        form.kept = false;
        char text[kJoin7Size];
        form.stored.assign(text, NowText(text));
        return form.stored;
    }
    if (form.kept && form.type == type && form.decimals == decimals && form.allowEmpty == allowEmpty
        && form.text == initialValue) {
        if (!form.regional)
            return form.stored;
        const zlv::RegionalSettings& regional = RegionalCharacters();
        if (form.dateSeparator == regional.dateSeparator && form.timeSeparator == regional.timeSeparator
            && form.german == IsGermanSystem())
            return form.stored;
    }
    form.kept = false;
    std::string input = initialValue;
    Normalize(input, form.stored, false, nullptr);
    form.type = type;
    form.decimals = decimals;
    form.allowEmpty = allowEmpty;
    form.text = initialValue;
    form.regional = ReadsRegional(type, initialValue);
    if (form.regional) {
        const zlv::RegionalSettings& regional = RegionalCharacters();
        form.dateSeparator = regional.dateSeparator;
        form.timeSeparator = regional.timeSeparator;
        form.german = IsGermanSystem();
    }
    form.kept = true;
    return form.stored;
}

void TDataTypeInfo::NormalizeNumberInput(std::string_view input, std::string& output) const
{
    if (allowEmpty && input.empty()) {
        output.clear();
        return;
    }
    char typed[kTypedDecimalRoom];
    if (const size_t length = FormatTypedDecimal(input, decimals, typed)) {
        output.assign(typed, length);
        return;
    }
    const bool hasPoint = input.find('.') != std::string_view::npos;
    const bool hasComma = input.find(',') != std::string_view::npos;
    if (!hasComma || !hasPoint) {
        ReformatDecimal(input, decimals, output, hasComma ? ',' : '.');
        return;
    }
    std::string copy(input);
    if (IsGermanSystem())
        copy.erase(std::remove(copy.begin(), copy.end(), '.'), copy.end());
    std::replace(copy.begin(), copy.end(), ',', '.');
    ReformatDecimal(copy, decimals, output);
}

bool TDataTypeInfo::IsStoredFormOfOtherType(std::string_view input) const
{
    switch (type) {
    case kTypeNumber:
        return input.empty() ? allowEmpty : IsFixedForm(input, decimals);
    case kTypeYesNo:
        return input == "0" || input == "1";
    case kTypeBinary:
        return input.empty();
    case kTypeDateTime:
    case kTypeDate:
    case kTypeTime:
        return PieceCount(input, '.') == 7;   // "now" has no points
    default:
        return true;
    }
}

bool TDataTypeInfo::Normalize(std::string& input, std::string& output, bool validate,
                              std::string* errorTextOut) const
{
    const auto refuse = [&] {
        if (errorTextOut)
            *errorTextOut = errorText;
        return false;
    };
    if (validate && !allowEmpty && input.empty())
        return refuse();

    switch (type) {
    case kTypeText:
        output = input;
        return true;
    case kTypeNumber:
        NormalizeNumberInput(input, output);
        return true;
    case kTypeYesNo:
        output = NormalizeYesNo(input);
        return true;
    case kTypeBinary:
        output.clear();
        return true;
    case kTypeDateTime:
    case kTypeDate:
    case kTypeTime:
        break;
    default:
        output = input;
        return true;
    }

    if (input == kNowInput) {
        output = NowStoredForm();
        return true;
    }
    if (PieceCount(input, '.') == 7) {
        output = input;
        return true;
    }
    if (!input.empty() && (input.front() == ' ' || input.back() == ' '))
        input = TrimBlanks(input);
    const zlv::RegionalSettings& regional = RegionalCharacters();

    if (type == kTypeDate) {
        const Pieces parts = SplitViews(input, regional.dateSeparator);
        if (parts.count < 3) {
            output.clear();
            return true;
        }
        const int64_t day = PartValue(parts, 0);
        const int64_t month = PartValue(parts, 1);
        int64_t year = PartValue(parts, 2);
        if (year < 100)
            year += year <= 20 ? 2000 : 1900;
        if (validate) {
            const std::string check = std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
            if (QX_DateTextToNumber(check) == -1)
                return refuse();
        }
        output = Join7(day, month, year, 0, 0, 0, 0);
        return true;
    }

    if (type == kTypeTime) {
        const Pieces parts = SplitViews(input, regional.timeSeparator);
        if (parts.count < 3)
            output.clear();
        else
            output = Join7(0, 0, 0, PartValue(parts, 0), PartValue(parts, 1), PartValue(parts, 2), 0);
        return true;
    }

    // Date and time: the date before the first blank, the time after it.
    const size_t blank = input.find(' ');
    const std::string_view whole(input);
    const std::string_view datePart = whole.substr(0, blank);
    const std::string_view timePart = blank == std::string::npos ? std::string_view() : whole.substr(blank + 1);
    const Pieces date = SplitViews(datePart, regional.dateSeparator);
    const Pieces time = SplitViews(timePart, regional.timeSeparator);
    if (date.count != 3)
        output.clear();
    else
        output = Join7(PartValue(date, 0), PartValue(date, 1), PartValue(date, 2), PartValue(time, 0),
                       PartValue(time, 1), PartValue(time, 2), 0);
    return true;
}

namespace {

// The display of a link value: the value is followed through every step of
// the field's one intact chain; the final field's value shows as words for
// yes/no. Anything that cannot be followed shows empty.
std::string LinkDisplay(const TDBFieldInfo& field, const std::string& value, TDBManager* db)
{
    if (!db)
        return {};
    const int32_t fieldIndex = db->FindFieldIndexBySerial(field.serial);
    TDBChainList chains;
    const TDBRecursChecker* chain = SingleIntactChain(*db, fieldIndex, chains);
    if (!chain) {
        Trace(InvalidCrossDataText("TDataTypeInfo::CreateDisplayString()", *db, field, fieldIndex));
        return {};
    }
    std::string current = value;
    for (size_t step = 1; step < chain->databases.size(); ++step) {
        TDBManager& linked = *chain->databases[step];
        const TDBFieldInfo* stepField = linked.Field(chain->fieldIndexes[step]);
        const int32_t id = LeadingEntryId(current);
        const TDBCategoryData* entry = id >= 0 ? linked.GetEntry(id) : nullptr;
        const std::optional<std::string_view> stored =
            entry && !entry->isCategory && stepField ? linked.GetValue(id, *stepField) : std::nullopt;
        if (!stored)
            return {};
        current = *stored;
    }
    std::string shown;
    TDataTypeInfo::CreateDisplayString(chain->databases.back()->Field(chain->fieldIndexes.back()), current, shown,
                                       true, false, nullptr);
    return shown;
}

} // namespace

bool TDataTypeInfo::ShowPlainDate(const TDBFieldInfo* field, std::string_view stored, std::string& output)
{
    if (!field)
        return false;
    switch (field->Type()) {
    case kTypeDateTime:
    case kTypeDate:
    case kTypeTime:
        return FormatPlainDateParts(stored, FixedDisplayFormat(field->Type()), output);
    default:
        return false;
    }
}

void TDataTypeInfo::CreateDisplayString(const TDBFieldInfo* field, const std::string& input,
                                        std::string& output, bool yesNoAsWords, bool normalizeFirst,
                                        TDBManager* db)
{
    if (!field) {
        output.clear();
        return;
    }
    if (normalizeFirst) {
        std::string copy = input;
        field->typeInfo.Normalize(copy, output, false, nullptr);
    } else if (&output != &input) {
        output = input;
    }

    switch (field->Type()) {
    case kTypeNumber:
        std::replace(output.begin(), output.end(), '.', RegionalCharacters().decimalSeparator);
        break;
    case kTypeYesNo:
        if (yesNoAsWords)
            output = IsYes(output) ? "Ja" : "Nein";
        break;
    case kTypeDateTime:
    case kTypeDate:
    case kTypeTime: {
        // The field's own date-format attribute is left as it is: the
        // display always uses the fixed format of the type.
        std::string formatted;
        if (FormatPlainDateParts(output, FixedDisplayFormat(field->Type()), formatted)) {
            output = std::move(formatted);
            break;
        }
        const std::vector<std::string> parts = Split(output, '.');
        if (parts.size() == 7) {
            FormatDateParts(parts.data(), FixedDisplayFormat(field->Type()), formatted);
            output = formatted;
        } else {
            output.clear();
        }
        break;
    }
    case kTypeLink:
        output = LinkDisplay(*field, output, db);
        break;
    default:
        break;
    }
}

int TDataTypeInfo::Compare(const TDBFieldInfo* field, std::string_view left, std::string_view right,
                           bool normalizeFirst, bool localeOrder, bool asGiven, long double* leftNumber,
                           TDBManager* db)
{
    std::string a(left);
    std::string b(right);
    if (normalizeFirst && field) {
        std::string inLeft(left);
        std::string inRight(right);
        field->typeInfo.Normalize(inLeft, a, false, nullptr);
        field->typeInfo.Normalize(inRight, b, false, nullptr);
    }
    if (!field)
        return StringOrder(a, b, localeOrder);
    if (field->compareFunc)
        return field->compareFunc(a.c_str(), b.c_str());

    switch (field->Type()) {
    case kTypeText:
        return StringOrder(a, b, localeOrder);
    case kTypeNumber: {
        if (!asGiven) {
            std::replace(a.begin(), a.end(), ',', '.');
            std::replace(b.begin(), b.end(), ',', '.');
        }
        const long double l = ReadDecimal(a);
        const long double r = ReadDecimal(b);
        if (leftNumber)
            *leftNumber = l;
        return Sign(l, r);
    }
    case kTypeYesNo: {
        const long double l = static_cast<long double>(ReadInteger(a));
        const long double r = static_cast<long double>(ReadInteger(b));
        if (leftNumber)
            *leftNumber = l;
        return Sign(l, r);
    }
    case kTypeDateTime:
    case kTypeDate:
    case kTypeTime: {
        const long double l = DateSortForm(a, field->Type());
        const long double r = DateSortForm(b, field->Type());
        if (leftNumber)
            *leftNumber = l;
        return Sign(l, r);
    }
    case kTypeLink:
        if (db) {
            CreateDisplayString(field, a, a, true, false, db);
            CreateDisplayString(field, b, b, true, false, db);
        }
        return StringOrder(a, b, localeOrder);
    default:
        return 0;
    }
}

int TDataTypeInfo::ValueClass(const TDBFieldInfo* field, TDBManager* db)
{
    if (!field)
        return 0;
    switch (field->Type()) {
    case kTypeNumber:
        return 1;
    case kTypeYesNo:
    case kTypeDateTime:
    case kTypeDate:
    case kTypeTime:
        return 2;
    case kTypeLink: {
        // Aligned like the field it shows, when that lies in another database.
        TDBManager* targetDb = nullptr;
        TDBFieldInfo* target = nullptr;
        if (db && GetLinkTarget(*db, db->FindFieldIndexBySerial(field->serial), targetDb, target)
            && targetDb != db)
            return ValueClass(target, targetDb);
        return 0;
    }
    default:
        return 0;
    }
}

void TDataTypeInfo::FromSqlType(const TDataTypeInfo& source, TDataTypeInfo& target)
{
    switch (source.sqlType) {
    case 1: case 12: case -1:
        target.type = kTypeText;
        break;
    case 4: case 5: case -6: case -5:
        target.type = kTypeNumber;
        target.decimals = 0;
        break;
    case 2: case 3: case 6: case 7: case 8:
        target.type = kTypeNumber;
        if (source.decimals != -1)
            target.decimals = source.decimals;
        break;
    case 9:
        target.type = kTypeDate;
        target.dateFormat = "%d.%m.%y";
        break;
    case 10:
        target.type = kTypeTime;
        target.dateFormat = "%H:%M:%S";
        break;
    case 11:
        target.type = kTypeDateTime;
        target.dateFormat = "%d.%m.%y %H:%M:%S";
        break;
    case -7:
        target.type = kTypeYesNo;
        break;
    case -2: case -3: case -4:
        target.type = kTypeBinary;
        break;
    default:
        break;
    }
}

int16_t TDataTypeInfo::ToSqlType() const
{
    switch (type) {
    case kTypeNumber: return decimals > 0 ? 8 : 4;
    case kTypeYesNo: return -7;
    case kTypeBinary: return -3;
    case kTypeDateTime: return 11;
    case kTypeDate: return 9;
    case kTypeTime: return 10;
    default: return 12;
    }
}

size_t TDataTypeInfo::FormatDateParts(const std::string* parts, const std::string& format,
                                      std::string& output)
{
    // parts: day, month, year, hour, minute, second, millisecond.
    int64_t values[7] = {};
    for (size_t i = 0; i < 6; ++i)
        values[i] = ReadInteger(parts[i]);
    FormatDateFields(values, format, output);
    return output.size();
}

} // namespace korvax
