#pragma once
// Reading and printing numbers in stored texts, always in the "C" form (a
// "." as decimal point), whatever locale the host process has set.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvax {

// Like the C run-time's atol: leading blanks, an optional sign, digits;
// anything else ends the number; no digits read as 0. Saturates at the
// 64-bit range.
int64_t ReadInteger(std::string_view text);

// Length of the longest decimal number at the start of text: digits with an
// optional point and digits, an optional exponent; a leading sign only when
// allowSign. 0 when there is none. No hexadecimal, "inf" or "nan" forms.
size_t DecimalPrefixLength(std::string_view text, bool allowSign);

// The longest leading decimal number (leading blanks skipped; sign, digits,
// point, digits, exponent); no number reads as 0.
long double ReadDecimal(std::string_view text);

// Digits with at most one point in them and nothing else (no sign, blank or
// exponent), at most 18 digits: their value exactly as the C library reads
// it, worked out in whole numbers. False for any other text.
bool ReadPlainDecimal(std::string_view digits, long double& value);

// Fixed-point text with the given number of decimals (clamped to 0..30),
// rounded as printf's %.*Lf rounds; grows as long as the number needs.
std::string FormatFixed(long double value, int decimals);

// FormatFixed(ReadDecimal(text), decimals), worked out in whole numbers
// when the text is a plain decimal of at most 18 digits whose printed form
// that gives exactly; any other text takes the way through long double.
// point: the decimal mark of the text; every such mark reads as a ".".
void ReformatDecimal(std::string_view text, int decimals, std::string& out, char point = '.');

// Room FormatTypedDecimal needs for what it writes.
constexpr size_t kTypedDecimalRoom = 40;

// ReformatDecimal(text, decimals, out, mark) for a number as it is mostly
// typed, worked out in one pass: an optional sign, digits with one decimal
// mark ("." or ",") or none, nothing else, no more decimals than are kept and
// at most 18 digits kept. Writes that form to out (kTypedDecimalRoom bytes)
// and gives its length; 0 for any other text, which takes the general way.
size_t FormatTypedDecimal(std::string_view text, int decimals, char* out);

// True when ReformatDecimal(text, decimals) gives the text itself because
// it is in the form that gives: an optional minus, the whole digits without
// a leading zero ("0" for none), with decimals a point and exactly that many
// digits, at most 18 digits in all. False says nothing.
bool IsFixedForm(std::string_view text, int decimals);

// The date check of the query language: reads day, month and year from the
// end of the text (groups of at most 2, 2 and 4 digits, closed by one of
// , . / - ;). Gives year*10000 + month*100 + day, or -1 when there is no
// digit or a part is out of range (day 1-31, month 1-12, year 0-9999).
int32_t QX_DateTextToNumber(std::string_view text, int32_t* day = nullptr, int32_t* month = nullptr,
                            int32_t* year = nullptr, char* separator = nullptr);

// The numeric sort form of a stored date, time or date-time in the plain
// form of seven dot-separated runs of at most 9 digits (day, month, year,
// hour, minute, second, milliseconds): the parts side by side, year first; a
// date keeps only its day, a time only its clock. False for any other text.
bool PlainDateSortForm(std::string_view stored, int16_t type, long double& key);

// The same read part by part for any text: the runs between dots read as
// decimals (missing ones as 0). For the plain form both give the same key.
long double SplitDateSortForm(std::string_view text, int16_t type);

} // namespace korvax
