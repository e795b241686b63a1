#include "korvax/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace korvax {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(std::string_view text)
{
    size_t i = 0;
    // The C run-time skips every white-space character, not only blanks.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    return i;
}

} // namespace

int64_t ReadInteger(std::string_view text)
{
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 10;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (value > limit) {
            value = std::numeric_limits<int64_t>::max();
            continue;
        }
        value = value * 10 + (text[i] - '0');
        if (value < 0)
            value = std::numeric_limits<int64_t>::max();
    }
    return negative ? -value : value;
}

long double ReadDecimal(std::string_view text)
{
    const size_t start = SkipBlanks(text);
    size_t i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t numberStart = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    std::string number(text.substr(numberStart, i - numberStart));
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    long double value = 0;
    // A number beyond the range of long double reads as 0, like text that
    // is no number, rather than as an infinity no field can store.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc())
        return 0;
    return negative ? -value : value;
}

std::string FormatFixed(long double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 30);
    std::vector<char> buffer(64);
    for (;;) {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, decimals);
        if (result.ec == std::errc())
            return std::string(buffer.data(), result.ptr);
        buffer.resize(buffer.size() * 4);
    }
}

int32_t QX_DateTextToNumber(std::string_view text, int32_t* dayOut, int32_t* monthOut,
                            int32_t* yearOut, char* separatorOut)
{
    char separator = '.';
    if (separatorOut)
        *separatorOut = separator;
    if (text.empty())
        return -1;
    // Groups in the order year, month, day, filled from the end of the text.
    const size_t maxDigits[3] = {4, 2, 2};
    std::string groups[3];
    size_t group = 0;
    bool anyDigit = false;
    for (size_t k = text.size(); k-- > 0;) {
        const char c = text[k];
        if (IsDigit(c)) {
            if (group > 2 || groups[group].size() >= maxDigits[group])
                break;
            groups[group].insert(groups[group].begin(), c);
            anyDigit = true;
        } else if (c == ',' || c == '.' || c == '/' || c == '-' || c == ';') {
            ++group;
            separator = c;
        }
    }
    if (separatorOut)
        *separatorOut = separator;
    if (!anyDigit)
        return -1;
    const auto number = [](const std::string& digits) {
        return digits.empty() ? 0 : static_cast<int32_t>(ReadInteger(digits));
    };
    const int32_t year = number(groups[0]);
    const int32_t month = number(groups[1]);
    const int32_t day = number(groups[2]);
    if (dayOut)
        *dayOut = day;
    if (monthOut)
        *monthOut = month;
    if (yearOut)
        *yearOut = year;
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 0 || year > 9999)
        return -1;
    return year * 10000 + month * 100 + day;
}

} // namespace korvax
