#pragma once
// Amounts in whole cents: the one rounding of the program's money. Texts
// are read exactly as decimals and every rounding is half away from zero on
// the decimal value, so a tie such as 1,005 gives 1,01 whatever the binary
// double would say. Taxes and net parts of every booking come from here.

#include <cstdint>
#include <string>

namespace zelvaro {

// The leading number of a typed text ("," or "." as the decimal point,
// blanks skipped, an optional sign) in cents; digits past the second
// decimal round. No number reads as 0.
int64_t ParseCents(const std::string& text);
// A rate in percent as hundredths of a percent (19 -> 1900, 5,5 -> 550).
int64_t RateHundredths(double percent);
// a * b / c rounded half away from zero (c > 0).
int64_t MulDivRound(int64_t a, int64_t b, int64_t c);
// The net part of a gross amount at a rate, and the tax on a net amount.
int64_t NetFromGross(int64_t grossCents, int64_t rateHundredths);
int64_t TaxOnNet(int64_t netCents, int64_t rateHundredths);
// "%.2f": "-12.50".
std::string CentsText(int64_t cents);
// FormatFixed(value, 2) ("-0.00" for a negative value that shows no cents),
// written from the value's hundredths where those can be worked out.
std::string FixedCentsText(double value);
// With the regional decimal separator, and grouped when asked: "-1.234,50".
std::string CentsDisplay(int64_t cents, bool group);
double CentsValue(int64_t cents);
int64_t ToCents(double value);

} // namespace zelvaro
