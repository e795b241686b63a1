/*
 * Converts query values to truth, text and numbers independently of the host's locale.
 * QX_TextToNumber cuts out the decimal prefix and tries ReadPlainDecimal; what that declines goes
 * to convertDecimal, which shortens very long texts with compactDecimal before calling strtold_l.
 * The way back to text uses std::to_chars, which ignores locales. Functions that can fail return
 * an error text or null for success, except convertDecimal, which returns an errno code.
 */
#include "korvax/query/value.h"

#include "korvax/core/number_text.h"
#include "korvax/query/errors.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace korvax::query {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Created once and kept for the life of the process, since each strtold_l call needs it.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

// A string is judged by length, not by content, so the text "0" is true while the number 0 is
// false.
bool QX_Value::truth() const
{
    switch (kind) {
    case Kind::Number: return number != 0;
    case Kind::String: return !text.empty();
    case Kind::None: break;
    }
    return false;
}

// A decimal text with very many digits, written with its first significant
// digits and an exponent: the library conversion takes time that grows with
// the square of the digits, and digits past the sixtieth do not change an
// 80-bit value.
std::string compactDecimal(std::string_view decimal)
{
    std::string out;
    size_t i = 0;
    if (i < decimal.size() && (decimal[i] == '+' || decimal[i] == '-'))
        out.push_back(decimal[i++]);
    std::string digits;
    int64_t pointPosition = 0; // digits before the point, leading zeros dropped
    bool seenPoint = false;
    bool significant = false;
    for (; i < decimal.size() && (isDigit(decimal[i]) || decimal[i] == '.'); ++i) {
        if (decimal[i] == '.') {
            seenPoint = true;
            continue;
        }
        if (!significant && decimal[i] == '0') {
            // Zeros between the point and the first significant digit move the point left:
            // "0.0012" gives -2 with digits "12".
            if (seenPoint)
                --pointPosition;
            continue;
        }
        significant = true;
        // Digits past the sixtieth are dropped below but still counted here, so the magnitude
        // survives.
        if (!seenPoint)
            ++pointPosition;
        if (digits.size() < 60)
            digits.push_back(decimal[i]);
    }
    // Only zeros were read, so the exponent cannot matter; "-0.00e5" becomes "-0".
    if (digits.empty())
        return out + "0";
    int64_t exponent = 0;
    if (i < decimal.size() && (decimal[i] == 'e' || decimal[i] == 'E')) {
        ++i;
        const bool negative = i < decimal.size() && decimal[i] == '-';
        if (i < decimal.size() && (decimal[i] == '+' || decimal[i] == '-'))
            ++i;
        // The cap keeps a long run of exponent digits from overflowing the integer.
        for (; i < decimal.size() && isDigit(decimal[i]); ++i)
            exponent = std::min<int64_t>(exponent * 10 + (decimal[i] - '0'), 100000000);
        if (negative)
            exponent = -exponent;
    }
    out += digits;
    out += 'e';
    // The digits are written as a whole number, so the exponent makes up for their count: "123.45"
    // has point position 3 and 5 digits, giving "12345e-2". For "0.0012" it is -2 - 2, giving
    // "12e-4".
    out += std::to_string(pointPosition - static_cast<int64_t>(digits.size()) + exponent);
    return out;
}

int convertDecimal(std::string_view decimal, long double& value)
{
    if (ReadPlainDecimal(decimal, value))
        return 0;
    // Declared outside the block because decimal becomes a view of it and is read further down.
    std::string compact;
    if (decimal.size() > 100) {
        compact = compactDecimal(decimal);
        decimal = compact;
    }
    // strtold_l needs a terminated text; short numbers stay on the stack.
    char small[80];
    std::string large;
    const char* source;
    // The strict comparison leaves room for the terminator. Texts of 80 to 100 characters are not
    // compacted and take the heap string.
    if (decimal.size() < sizeof small) {
        decimal.copy(small, decimal.size());
        small[decimal.size()] = 0;
        source = small;
    } else {
        large.assign(decimal);
        source = large.c_str();
    }
    // strtold_l reports a range error only through errno and does not clear it on success, so an
    // old value must go first. Callers find errno at 0 afterwards.
    errno = 0;
    value = strtold_l(source, nullptr, cLocale());
    const int error = errno;
    errno = 0;
    return error == ERANGE ? ERANGE : 0;
}

const char* QX_TextToNumber(std::string_view text, long double& value)
{
    size_t start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    text.remove_prefix(start);
    const size_t length = DecimalPrefixLength(text, true);
    if (length == 0) {
        // Empty text and text such as "abc" both end here as 0.
        value = 0;
        return nullptr;
    }
    const bool negative = text[0] == '-';
    const size_t sign = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // The sign is split off for this attempt and applied afterwards: "  -12abc" passes "12" and
    // yields -12. The fallback below receives the sign with the digits.
    if (ReadPlainDecimal(text.substr(sign, length - sign), value)) {
        if (negative)
            value = -value;
        return nullptr;
    }
    const int error = convertDecimal(text.substr(0, length), value);
    return error ? QX_FloatErrorText(error, value) : nullptr;
}

void appendNumberText(std::string& out, long double value)
{
    char buffer[128];
    // Whole numbers below 10^18 print all their digits under "%.18Lg".
    if (value > -1e18L && value < 1e18L && value == static_cast<long double>(static_cast<int64_t>(value)) &&
        !(value == 0 && std::signbit(value))) {
        // The range test comes first because casting a larger value to int64 would be undefined.
        // NaN fails it too, and negative zero is kept out because the integer form would lose its
        // sign.
        auto whole = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
        out.append(buffer, whole.ptr);
        return;
    }
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 18);
    if (result.ec == std::errc())
        out.append(buffer, result.ptr);
}

std::string QX_IntegerText(long double value)
{
    char buffer[96];
    if (value > -1e18L && value < 1e18L) {
        const auto truncated = static_cast<int64_t>(value);
        // Rounds by the current floating-point mode, by default to the nearest with ties to even:
        // 2.5 gives "2" and 3.5 gives "4".
        const long double rounded = static_cast<long double>(truncated) == value ? value : std::nearbyint(value);
        // A negative value that rounds to zero, such as -0.4, goes to the general path, which
        // writes "-0" as printf does.
        if (!(rounded == 0 && std::signbit(value))) {
            auto whole = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(rounded));
            return std::string(buffer, whole.ptr);
        }
    }
    // The largest long double has 4,933 digits.
    std::string large(5000, '\0');
    auto result = std::to_chars(large.data(), large.data() + large.size(), value, std::chars_format::fixed, 0);
    large.resize(result.ec == std::errc() ? static_cast<size_t>(result.ptr - large.data()) : 0);
    return large;
}

std::string QX_NumberToText(long double value)
{
    std::string text;
    appendNumberText(text, value);
    return text;
}

const char* QX_NumberToInt(long double value, int32_t& result)
{
    // NaN fails both tests and is refused as well.
    if (!(value > -2147483649.0L && value < 2147483648.0L))
        return QX_ErrDefs::kIntegerRange;
    result = static_cast<int32_t>(value);
    return nullptr;
}

const char* QX_FloatErrorText(int errorCode, long double value)
{
    if (errorCode == EDOM)
        return QX_ErrDefs::kFloatDomain;
    if (errorCode == ERANGE)
        return value == 0 ? QX_ErrDefs::kFloatUnderflow : QX_ErrDefs::kFloatOverflow;
    // Any other code, including 0, counts as no error.
    return nullptr;
}

std::string valueToText(const QX_Value& value)
{
    switch (value.kind) {
    case QX_Value::Kind::String: return value.text;
    case QX_Value::Kind::Number: return QX_NumberToText(value.number);
    case QX_Value::Kind::None: break;
    }
    return {};
}

// Only the string case can fail; a missing value reads as 0.
const char* valueToNumber(const QX_Value& value, long double& number)
{
    switch (value.kind) {
    case QX_Value::Kind::Number: number = value.number; return nullptr;
    case QX_Value::Kind::String: return QX_TextToNumber(value.text, number);
    case QX_Value::Kind::None: break;
    }
    number = 0;
    return nullptr;
}

} // namespace korvax::query
