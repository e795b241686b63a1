/*
 * Turns doubles into fixed-point texts and typed texts back into doubles, and adds small text,
 * date and duration helpers. FormatFixed decides the rounding: RoundNumber parses its text back,
 * FormatNumber passes it on to LocalizeNumber, and FixedHundredths reaches the same result by
 * arithmetic, so a change of rounding must be made in both. Reading runs from ReadNumberText
 * through ParseNumber to RoundNumber. The one object kept between calls is the "C" locale.
 */
#include "zelvaro/base/number_text.h"

#include "platform/regional.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace zelvaro {
namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Created on the first call and kept for the life of the process, so callers must not free it.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

double ParseNumber(const char* text)
{
    if (!text) return 0;
    std::string copy(text);
    // Each comma becomes a point, so "1.234,5" turns into "1.234.5" and reads as 1.234, because
    // strtod_l stops at the second point. Callers with thousands dots must strip them first.
    std::replace(copy.begin(), copy.end(), ',', '.');
    const char* p = copy.c_str();
    while (isWhite(*p)) ++p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    // Plain decimal numbers only: no "inf", "nan" or hexadecimal forms.
    if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return 0;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return 0;
    return strtod_l(p, nullptr, cLocale());
}

std::string FormatFixed(double value, int decimals)
{
    // The clamp also bounds the buffer below: at most 309 integer digits, the point and 41
    // decimals, 351 characters in all.
    decimals = std::clamp(decimals, 0, 20);
    if (!std::isfinite(value)) {
        char text[16];
        std::snprintf(text, sizeof text, "%f", value);
        return text;
    }
    // The exact decimal digits well past the last decimal: a tie at the last
    // decimal shows as "5" followed by zeros, and nothing else comes that close.
    char digits[512];
    const auto r = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed,
                                 decimals + 21);
    std::string text(digits, r.ptr);
    const size_t point = text.find('.');
    // The digits without their point, so that a carry can run across it. With two decimals 9.996
    // gives "999"; the next digit 6 rounds it up to "000", a 1 goes in front, and "1000" is split
    // again into "10.00".
    std::string kept = text.substr(0, point) + text.substr(point + 1, static_cast<size_t>(decimals));
    if (text[point + 1 + static_cast<size_t>(decimals)] >= '5') {
        size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    // The sign comes from the value, not from the rounded digits: -0.001 with two decimals gives
    // "-0.00".
    std::string out = std::signbit(value) ? "-" : "";
    out += kept.substr(0, kept.size() - static_cast<size_t>(decimals));
    if (decimals > 0) out += "." + kept.substr(kept.size() - static_cast<size_t>(decimals));
    return out;
}

bool FixedHundredths(double value, int64_t& cents)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // limit keeps scaled below 10^15, within the 2^52 needed below.
    if (!(value > -1e13 && value < 1e13)) return false;
    // value * 100 == scaled + error exactly (the error below half a unit of
    // scaled's last place in any rounding mode); off is exact below 2^52.
    // FormatFixed rounds the exact binary value, an exact tie away from zero.
    const double scaled = value * 100.0;
    const double error = std::fma(value, 100.0, -scaled);
    const double lower = std::floor(scaled);
    const double off = scaled - lower;
    double shown = lower;
    // At off == 0.5 the error tells on which side of the tie the true product lies. For a real tie
    // the sign decides: 0.125 gives 12.5 and goes up to 13, while -0.125 gives -12.5, whose floor
    // -13 is already the one away from zero.
    if (off > 0.5 || (off == 0.5 && (error > 0 || (error == 0 && value > 0)))) shown = lower + 1;
    cents = static_cast<int64_t>(shown);
    return true;
}

double RoundNumber(double value, int decimals)
{
    const std::string text = FormatFixed(value, decimals);
    double result = 0;
    const char* p = text.c_str();
    if (*p == '-') ++p;
    if (std::from_chars(p, text.c_str() + text.size(), result).ec != std::errc()) return value;
    // Negating the result keeps the sign of a zero, so "-0.00" comes back as negative zero.
    return text[0] == '-' ? -result : result;
}

void GroupThousands(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && isWhite(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && isWhite(text[start])) ++start;
    text = text.substr(start, end - start);
    if (text.empty()) return;
    const size_t sign = text[0] == '-' ? 1 : 0;
    const size_t comma = text.find(',');
    const size_t intEnd = comma == std::string::npos ? text.size() : comma;
    // Three digits or fewer have no thousands: the text stays as it is.
    if (intEnd - sign <= 3) return;
    const auto withoutDots = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
        return s;
    };
    const std::string kept = text;
    std::string reversed;
    int counted = 0;
    // Walks from the right so that groups are counted from the comma. Old dots in the integer part
    // are dropped and set anew, so a grouped text stays the same.
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (i < intEnd && i >= sign) {
            if (c == '.') continue;
            reversed += c;
            // The test against sign prevents a dot before the first digit: "-123456" gives
            // "-123.456", not "-.123.456".
            if (++counted == 3 && i != sign) {
                reversed += '.';
                counted = 0;
            }
        } else {
            reversed += c;
        }
    }
    text.assign(reversed.rbegin(), reversed.rend());
    // A text that ended up with a dot right behind the sign or before the
    // comma (all its digits were dots) loses it again in the test below.
    if (withoutDots(text) != withoutDots(kept)) text = withoutDots(kept);
}

// Any other mode returns the text unchanged.
std::string TrimChar(const std::string& text, int mode, char ch)
{
    size_t start = 0, end = text.size();
    if (mode == 0 || mode == 1)
        while (start < end && text[start] == ch) ++start;
    if (mode == 0 || mode == 2)
        while (end > start && text[end - 1] == ch) --end;
    return text.substr(start, end - start);
}

bool IsAllDigits(const char* text)
{
    if (!text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

bool IsNumberText(mystring text)
{
    std::string s = TrimChar(TrimChar(text.str(), 0, ' '), 0, '\t');
    std::replace(s.begin(), s.end(), ',', '.');
    const auto dots = std::count(s.begin(), s.end(), '.');
    s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
    if (!IsAllDigits(s.c_str())) return false;
    // Points and commas count together, so "1.234,5" is refused.
    return dots <= 1;
}

void RemoveChar(const mystring& text, mystring& out, char ch)
{
    // Working on a copy lets text and out be the same object.
    mystring copy = text;
    copy.Remove(ch);
    out = copy;
}

void ReplaceChar(const mystring& text, mystring& out, char from, char to)
{
    mystring copy = text;
    copy.Replace(from, to);
    out = copy;
}

void FormatDateDMY(std::string& out, std::time_t time)
{
    std::tm tm{};
    localtime_r(&time, &tm);
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900: 2 and 124 stand for March 2024.
    std::snprintf(text, sizeof text, "%02d.%02d.%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    out = text;
}

void FormatDuration(int seconds, std::string& out, const char* prefix)
{
    char text[64];
    // Hours are not wrapped into days: 90000 seconds give " 25:00:00". The leading blank stays
    // even without a prefix.
    std::snprintf(text, sizeof text, " %d:%.2d:%.2d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    out = std::string(prefix ? prefix : "") + text;
}

std::string FormatNumber(double value, int decimals, bool localize, bool group)
{
    std::string text = FormatFixed(value, decimals);
    // Without localize, group has no effect.
    return localize ? LocalizeNumber(std::move(text), group) : text;
}

std::string LocalizeNumber(std::string text, bool group)
{
    const char separator = zlv::regionalSettings().decimalSeparator;
    // Must come before the grouping, which drops dots from the integer part and inserts its own.
    // With a comma as separator, "1234.50" becomes "1234,50" and then "1.234,50".
    std::replace(text.begin(), text.end(), '.', separator);
    if (group) GroupThousands(text);
    return text;
}

double ReadNumberText(const std::string& text, int decimals, bool removeDots)
{
    // Only the first 127 characters count, dots included, since the cut comes before their
    // removal.
    std::string s = text.substr(0, 127);
    if (removeDots) s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
    if (s.empty()) return 0;
    return RoundNumber(ParseNumber(s.c_str()), decimals);
}

} // namespace zelvaro
