#pragma once
// Values of the query language: a string or a number (80-bit), or no value at
// all for statements that have none. Conversions between them follow fixed
// "C"-locale rules, whatever locale the host process runs in.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvax::query {

struct QX_Value {
    enum class Kind : uint8_t { None, String, Number };

    Kind kind = Kind::None;
    long double number = 0;
    std::string text;
    // A raw link field without a link: no account number, not even 0, so a
    // comparison with a number holds only for "<>".
    bool noValue = false;

    static QX_Value fromNumber(long double n) { QX_Value v; v.kind = Kind::Number; v.number = n; return v; }
    static QX_Value fromText(std::string t) { QX_Value v; v.kind = Kind::String; v.text = std::move(t); return v; }

    bool isNumber() const { return kind == Kind::Number; }
    // A number is true when not 0, a string when not empty; no value is false.
    bool truth() const;
};

// Converts the decimal form (as found by DecimalPrefixLength, number_text.h) in the "C"
// locale. Gives the errno of the conversion (0, or ERANGE).
int convertDecimal(std::string_view decimal, long double& value);

// Leading white space skipped, then the longest decimal prefix; no prefix
// gives 0 without error. A range error gives its floating-point error text.
const char* QX_TextToNumber(std::string_view text, long double& value);

// "%.18Lg" in the "C" locale.
std::string QX_NumberToText(long double value);
void appendNumberText(std::string& out, long double value);

// A whole number written without decimals ("%.0Lf" in the "C" locale).
std::string QX_IntegerText(long double value);

// Truncation toward zero; outside the int32 range is an error.
const char* QX_NumberToInt(long double value, int32_t& result);

// Error text for an errno (EDOM, ERANGE) and the value the function returned.
const char* QX_FloatErrorText(int errorCode, long double value);

// The value as a text (no value: empty) and as a number.
std::string valueToText(const QX_Value& value);
const char* valueToNumber(const QX_Value& value, long double& number);

} // namespace korvax::query
