/*
 * Does money arithmetic on whole cents, so that sums and rounding stay in integers. Texts enter
 * through ParseCents and doubles through ToCents; taxes and net parts go through MulDivRound, and
 * CentsText writes the result. Doubles are turned into cents by way of their decimal text or an
 * equal shortcut.
 */
#include "zelvaro/base/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "zelvaro/base/number_text.h"

namespace zelvaro {

// Only the third decimal decides the rounding: "1,995" gives whole 1, cents 99 and a round-up, so
// 100 + 99 + 1 = 200. The sign is applied last, which makes "-1,005" -101.
int64_t ParseCents(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t whole = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Further digits are dropped once the limit is reached, so that whole * 100 below still
        // fits 64 bits.
        if (whole < 100'000'000'000'000LL) whole = whole * 10 + (text[i] - '0');
        ++i;
        any = true;
    }
    int64_t cents = 0;
    int decimals = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (decimals < 2) cents = cents * 10 + (text[i] - '0');
            else if (decimals == 2) roundUp = text[i] >= '5';
            ++decimals;
            ++i;
            any = true;
        }
    }
    if (!any) return 0;
    // Pads missing decimals: "0,5" has read 5 and becomes 50.
    for (; decimals < 2; ++decimals) cents *= 10;
    int64_t value = whole * 100 + cents + (roundUp ? 1 : 0);
    return negative ? -value : value;
}

int64_t RateHundredths(double percent) { return ToCents(percent); }

// The 128-bit product cannot overflow. Adding half the divisor to the magnitude rounds ties away
// from zero: 5 * 1 / 2 is (10 + 2) / 4 = 3, and -5 gives -3.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    const __int128 product = static_cast<__int128>(a) * b;
    const bool negative = product < 0;
    const __int128 magnitude = negative ? -product : product;
    const __int128 quotient = (magnitude * 2 + c) / (2 * static_cast<__int128>(c));
    return static_cast<int64_t>(negative ? -quotient : quotient);
}

// Gross 1000 at 1900 gives 10000000 / 11900 = 840.34, so 840.
int64_t NetFromGross(int64_t grossCents, int64_t rateHundredths)
{
    return MulDivRound(grossCents, 10000, 10000 + rateHundredths);
}

int64_t TaxOnNet(int64_t netCents, int64_t rateHundredths) { return MulDivRound(netCents, rateHundredths, 10000); }

std::string CentsText(int64_t cents)
{
    // Negating as unsigned also works for the smallest int64_t, whose magnitude has no signed
    // form.
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    char text[32];
    char* at = text;
    if (cents < 0) *at++ = '-';
    at = std::to_chars(at, text + sizeof text, magnitude / 100).ptr;
    const auto rest = static_cast<unsigned>(magnitude % 100);
    *at++ = '.';
    *at++ = static_cast<char>('0' + rest / 10);
    *at++ = static_cast<char>('0' + rest % 10);
    return std::string(text, at);
}

std::string FixedCentsText(double value)
{
    int64_t cents = 0;
    if (!FixedHundredths(value, cents)) return FormatFixed(value, 2);
    // The text's sign is the value's, also where the hundredths are 0.
    if (cents == 0 && std::signbit(value)) return "-0.00";
    return CentsText(cents);
}

std::string CentsDisplay(int64_t cents, bool group)
{
    return LocalizeNumber(FixedCentsText(CentsValue(cents)), group);
}

double CentsValue(int64_t cents) { return static_cast<double>(cents) / 100.0; }

int64_t ToCents(double value)
{
    // The hundredths of the value's text, without writing the text.
    if (int64_t cents = 0; FixedHundredths(value, cents)) return cents;
    return ParseCents(FormatFixed(value, 2));
}

} // namespace zelvaro
