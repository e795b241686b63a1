#include "korvax/core/number_text.h"

#include "korvax/korvax.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

constexpr uint64_t kPowersOfTen[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL};
constexpr size_t kExactDigits = 18;

// Digits of a plain decimal (no exponent): where they stand in the text.
struct PlainDecimal {
    bool negative = false;
    std::string_view whole;      // leading zeros dropped
    std::string_view fraction;   // trailing zeros dropped
};

// False when the leading number has no digits or carries an exponent mark.
bool ScanPlainDecimal(std::string_view text, char point, PlainDecimal& number)
{
    size_t i = SkipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number.negative = text[i++] == '-';
    const size_t wholeStart = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    size_t wholeEnd = i;
    size_t fractionStart = i;
    size_t fractionEnd = i;
    if (i < text.size() && text[i] == point) {
        fractionStart = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        fractionEnd = i;
    }
    if (wholeEnd == wholeStart && fractionEnd == fractionStart)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        return false;
    size_t first = wholeStart;
    while (first < wholeEnd && text[first] == '0')
        ++first;
    while (fractionEnd > fractionStart && text[fractionEnd - 1] == '0')
        --fractionEnd;
    number.whole = text.substr(first, wholeEnd - first);
    number.fraction = text.substr(fractionStart, fractionEnd - fractionStart);
    return true;
}

uint64_t DigitsValue(uint64_t value, std::string_view digits)
{
    for (char c : digits)
        value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

// The exact form of the plain decimal with the given decimals. A long
// double holds 18 digits to within 2^-64 of their value, too little to move
// the printed digits or to cross a rounding point; only a text lying exactly
// on a rounding point (the dropped digits a single 5) depends on the binary
// value and is left to the slow way.
// Sign, whole digits (none: "0"), point and the fraction filled with zeros
// to the kept decimals.
void AssembleFixed(bool negative, std::string_view whole, std::string_view fraction, size_t kept,
                   std::string& out)
{
    char text[64];   // sign, at most 20 digits, point, at most 30 decimals
    size_t at = 0;
    if (negative)
        text[at++] = '-';
    if (whole.empty())
        text[at++] = '0';
    std::memcpy(text + at, whole.data(), whole.size());
    at += whole.size();
    if (kept > 0) {
        text[at++] = '.';
        std::memcpy(text + at, fraction.data(), fraction.size());
        at += fraction.size();
        std::memset(text + at, '0', kept - fraction.size());
        at += kept - fraction.size();
    }
    out.assign(text, at);
}

bool FormatPlainDecimal(const PlainDecimal& number, int decimals, std::string& out)
{
    const size_t kept = static_cast<size_t>(decimals);
    const size_t whole = number.whole.size();
    if (number.fraction.size() <= kept) {
        // Nothing to round: the digits as they stand.
        if (whole + kept > kExactDigits)
            return false;
        AssembleFixed(number.negative, number.whole, number.fraction, kept, out);
        return true;
    }
    if (whole + number.fraction.size() > kExactDigits)
        return false;
    const std::string_view dropped = number.fraction.substr(kept);
    if (dropped == "5")
        return false;
    uint64_t scaled = DigitsValue(DigitsValue(0, number.whole), number.fraction.substr(0, kept));
    if (dropped.front() >= '5')
        ++scaled;
    // The rounded digits behind kept zeros, so that the last kept of them
    // are the fraction even for a number below 1.
    char digits[64];
    std::memset(digits, '0', kept);
    const auto printed = std::to_chars(digits + kept, digits + sizeof digits, scaled);
    const std::string_view all(digits, size_t(printed.ptr - digits));
    std::string_view wholeDigits = all.substr(0, all.size() - kept);
    wholeDigits.remove_prefix(std::min(wholeDigits.find_first_not_of('0'), wholeDigits.size()));
    AssembleFixed(number.negative, wholeDigits, all.substr(all.size() - kept), kept, out);
    return true;
}

// How many of eight bytes (the first in the lowest bits) are digits,
// counted from the first.
size_t DigitRun(uint64_t bytes)
{
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    const uint64_t low = bytes & ~kHigh;
    // Bit 7 of a byte set when it is no digit: above 127, above '9' (adding
    // 0x46 reaches 128), below '0' (taking 0x30 from it with bit 7 set
    // clears that bit). No byte carries into the next.
    const uint64_t other =
        (bytes | (low + 0x4646464646464646ULL) | ~((low | kHigh) - 0x3030303030303030ULL)) & kHigh;
    return other == 0 ? 8 : static_cast<size_t>(std::countr_zero(other)) / 8;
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

bool ReadPlainDecimal(std::string_view digits, long double& value)
{
    // The digits as a whole number and the power of ten of the fraction are
    // both exact in the 64-bit mantissa, so one division rounds the decimal
    // exactly as the library conversion does.
    uint64_t n = 0;
    size_t count = 0;
    size_t fraction = 0;
    bool point = false;
    for (char c : digits) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!IsDigit(c) || ++count > kExactDigits)
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (point)
            ++fraction;
    }
    if (count == 0)
        return false;
    value = static_cast<long double>(n);
    if (fraction)
        value /= static_cast<long double>(kPowersOfTen[fraction]);
    return true;
}

size_t DecimalPrefixLength(std::string_view text, bool allowSign)
{
    size_t i = 0;
    if (allowSign && i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        size_t fraction = 0;
        while (j < text.size() && IsDigit(text[j])) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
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
    return i;
}

long double ReadDecimal(std::string_view text)
{
    const size_t start = SkipBlanks(text);
    size_t i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t numberStart = i;
    const size_t length = DecimalPrefixLength(text.substr(numberStart), false);
    if (length == 0)
        return 0;
    i = numberStart + length;
    std::string number(text.substr(numberStart, i - numberStart));
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    long double value = 0;
    if (ReadPlainDecimal(number, value))
        return negative ? -value : value;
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

void ReformatDecimal(std::string_view text, int decimals, std::string& out, char point)
{
    decimals = std::clamp(decimals, 0, 30);
    if (!text.empty() && text.data() >= out.data() && text.data() < out.data() + out.size()) {
        const std::string own(text);   // out is about to be overwritten
        ReformatDecimal(own, decimals, out, point);
        return;
    }
    PlainDecimal number;
    if (ScanPlainDecimal(text, point, number) && FormatPlainDecimal(number, decimals, out))
        return;
    if (point == '.') {
        out = FormatFixed(ReadDecimal(text), decimals);
        return;
    }
    std::string pointed(text);
    std::replace(pointed.begin(), pointed.end(), point, '.');
    out = FormatFixed(ReadDecimal(pointed), decimals);
}

size_t FormatTypedDecimal(std::string_view text, int decimals, char* out)
{
    const size_t kept = static_cast<size_t>(std::clamp(decimals, 0, 30));
    const char* at = text.data();
    const char* const end = at + text.size();
    char* write = out;
    if (at != end && (*at == '-' || *at == '+')) {
        if (*at == '-')
            *write++ = '-';
        ++at;
    }
    const char* const digits = at;
    while (at != end && *at == '0')
        ++at;
    // The whole digits without leading zeros, copied while they are read:
    // eight bytes at a time while as many are left (out has the room), the
    // rest one by one.
    char* const whole = write;
    if constexpr (std::endian::native == std::endian::little) {
        while (end - at >= 8 && static_cast<size_t>(write - whole) <= kExactDigits) {
            uint64_t bytes;
            std::memcpy(&bytes, at, sizeof bytes);
            std::memcpy(write, &bytes, sizeof bytes);
            const size_t run = DigitRun(bytes);
            at += run;
            write += run;
            if (run < 8)
                break;
        }
    }
    while (at != end && IsDigit(*at) && static_cast<size_t>(write - whole) <= kExactDigits)
        *write++ = *at++;
    const size_t wholeDigits = static_cast<size_t>(write - whole);
    if (wholeDigits > kExactDigits)
        return 0;
    if (wholeDigits + kept > kExactDigits)
        return 0;
    if (wholeDigits == 0)
        *write++ = '0';
    bool anyDigit = at != digits;
    if (at != end) {
        if (*at != '.' && *at != ',')
            return 0;
        ++at;
    }
    if (kept > 0)
        *write++ = '.';
    // The kept decimals as zeros first (one store of fixed size), the typed
    // ones over them.
    std::memset(write, '0', kExactDigits);
    char* const fraction = write;
    if (static_cast<size_t>(end - at) > kept)
        return 0;
    anyDigit = anyDigit || at != end;
    while (at != end) {
        if (!IsDigit(*at))
            return 0;
        *write++ = *at++;
    }
    return anyDigit ? static_cast<size_t>(fraction + kept - out) : 0;
}

bool IsFixedForm(std::string_view text, int decimals)
{
    char typed[kTypedDecimalRoom];
    const size_t length = FormatTypedDecimal(text, decimals, typed);
    return length != 0 && std::string_view(typed, length) == text;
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

bool PlainDateSortForm(std::string_view stored, int16_t type, long double& key)
{
    int64_t parts[7];
    int count = 0;
    size_t i = 0;
    while (count < 7) {
        int64_t n = 0;
        size_t digits = 0;
        for (; i < stored.size() && stored[i] >= '0' && stored[i] <= '9' && digits < 9; ++i, ++digits)
            n = n * 10 + (stored[i] - '0');
        if (digits == 0)
            return false;
        parts[count++] = n;
        if (i == stored.size())
            break;
        if (stored[i] != '.')
            return false;
        ++i;
    }
    if (count != 7 || i != stored.size())
        return false;
    if (type == KORVAX_FIELD_DATE)
        parts[3] = parts[4] = parts[5] = parts[6] = 0;
    else if (type == KORVAX_FIELD_TIME)
        parts[0] = parts[1] = parts[2] = 0;
    // Every part has at most 9 digits. With a year below 900,000 and a month
    // and day below 1000 the sum stays below 2^63, where the extended sum is
    // exact too, so whole-number arithmetic gives the very same key.
    if (parts[2] < 900000 && parts[1] < 1000 && parts[0] < 1000) {
        key = static_cast<long double>(parts[2] * 10000000000000 + parts[1] * 100000000000 + parts[0] * 1000000000 +
                                       parts[3] * 10000000 + parts[4] * 100000 + parts[5] * 1000 + parts[6]);
        return true;
    }
    key = parts[2] * 1e13L + parts[1] * 1e11L + parts[0] * 1e9L + parts[3] * 1e7L + parts[4] * 1e5L +
          parts[5] * 1e3L + parts[6];
    return true;
}


long double SplitDateSortForm(std::string_view text, int16_t type)
{
    long double parts[7] = {0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 7; ++i) {
        const size_t dot = text.find('.');
        parts[i] = ReadDecimal(text.substr(0, dot));
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    if (type == KORVAX_FIELD_DATE)
        parts[3] = parts[4] = parts[5] = parts[6] = 0;
    else if (type == KORVAX_FIELD_TIME)
        parts[0] = parts[1] = parts[2] = 0;
    return parts[2] * 1e13L + parts[1] * 1e11L + parts[0] * 1e9L + parts[3] * 1e7L + parts[4] * 1e5L +
           parts[5] * 1e3L + parts[6];
}

} // namespace korvax
