// Amounts in cents: typed texts read exactly as decimals, taxes and net
// parts rounded half away from zero, at the x,xx5 edges on both signs.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "zelvaro/base/money.h"
#include "zelvaro/base/number_text.h"

namespace zelvaro {
namespace {

TEST(Money, ExactDecimalRounding)
{
    struct Case {
        const char* text;
        int64_t cents;
    };
    for (const Case& c : {Case{"119,00", 11900}, Case{"1.005", 101}, Case{"-1,005", -101}, Case{" 12,3x", 1230},
                          Case{"abc", 0}, Case{"0,004", 0}, Case{"99,995", 10000}, Case{"0,475", 48},
                          Case{"-0,475", -48}})
        EXPECT_EQ(ParseCents(c.text), c.cents) << c.text;
    EXPECT_EQ(NetFromGross(1000, 700), 935);   // 10 / 1,07 = 9,3458
    EXPECT_EQ(NetFromGross(11900, 1900), 10000);
    EXPECT_EQ(TaxOnNet(10000, 1900), 1900);
    // Half a cent goes away from zero: 0,095, 7,125, 0,475 and 0,875.
    struct Tax {
        int64_t net, rate, tax;
    };
    for (const Tax& t : {Tax{50, 1900, 10}, Tax{3750, 1900, 713}, Tax{250, 1900, 48}, Tax{1250, 700, 88},
                         Tax{3750, 1600, 600}, Tax{49, 1900, 9}}) {
        EXPECT_EQ(TaxOnNet(t.net, t.rate), t.tax) << t.net;
        EXPECT_EQ(TaxOnNet(-t.net, t.rate), -t.tax) << -t.net;
    }
    EXPECT_EQ(RateHundredths(19), 1900);
    EXPECT_EQ(RateHundredths(5.5), 550);
    EXPECT_EQ(ToCents(7.125), 713);
    EXPECT_EQ(ToCents(-7.125), -713);
    EXPECT_EQ(CentsText(-1250), "-12.50");
    EXPECT_EQ(CentsText(-5), "-0.05");
    EXPECT_EQ(CentsDisplay(123456, true), "1.234,56");
}

// The ties, both signs, the edges of the range whose hundredths are worked
// out and a sweep of values of every size up to it.
std::vector<double> ValuesOfEverySize()
{
    std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.125, -0.125, 7.125, 1.005, 2.675, 0.015, 1e-300,
                                  -1e-300, 0.004999999999, -0.004999999999, 99.995, 19.0, 5.5, 16.0,
                                  9999999999999.99, -9999999999999.99, 1e13, -1e13, 2.5e14, 1e300,
                                  std::numeric_limits<double>::infinity(), std::nan("")};
    std::mt19937_64 random(20261219);
    for (int i = 0; i < 20000; ++i) {
        const int64_t whole = static_cast<int64_t>(random() % 100000000000000ULL) >> (random() % 48);
        const double sign = random() % 2 ? -1.0 : 1.0;
        values.push_back(sign * (static_cast<double>(whole) + static_cast<double>(random() % 1000) / 1000.0));
        values.push_back(sign * static_cast<double>(whole % 100000) / 100.0);   // hundredths of a typed amount
        values.push_back(sign * std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)));
    }
    return values;
}

// Cents of a double are the hundredths its fixed-point text shows; the
// text itself is the reference.
TEST(Money, CentsOfAValueAreThoseOfItsText)
{
    const std::vector<double> values = ValuesOfEverySize();
    for (const double value : values) {
        const int64_t fromText = ParseCents(FormatFixed(value, 2));
        EXPECT_EQ(ToCents(value), fromText) << FormatFixed(value, 30);
        EXPECT_EQ(RateHundredths(value), fromText) << FormatFixed(value, 30);
    }
}

// The text of a rate written from its hundredths is the fixed-point text,
// sign and "-0.00" included.
TEST(Money, FixedCentsTextIsTheFixedPointText)
{
    for (const double value : ValuesOfEverySize()) ASSERT_EQ(FixedCentsText(value), FormatFixed(value, 2)) << value;
}

TEST(Money, CentsTextIsThePrintedForm)
{
    std::vector<int64_t> cents = {0, 1, -1, 9, -9, 10, 99, -99, 100, -100, 12345, -1234567,
                                  std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() + 1};
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) cents.push_back(static_cast<int64_t>(random()) >> (random() % 63));
    for (const int64_t c : cents) {
        const uint64_t magnitude = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
        char printed[40];
        std::snprintf(printed, sizeof printed, "%s%" PRIu64 ".%02" PRIu64, c < 0 ? "-" : "", magnitude / 100,
                      magnitude % 100);
        EXPECT_EQ(CentsText(c), printed);
    }
}

// An amount shown to the user is FormatNumber's text of its value, grouped
// or not, for cents of every size (past 2^53 the double's own digits).
TEST(Money, CentsDisplayIsTheNumberTextOfTheValue)
{
    std::vector<int64_t> cents = {0, 1, -1, 99, -99, 100, 99999, 100000, -100000, 123456789, -123456789,
                                  (int64_t{1} << 53) + 1, std::numeric_limits<int64_t>::max(),
                                  std::numeric_limits<int64_t>::min()};
    std::mt19937_64 random(1234);
    for (int i = 0; i < 5000; ++i) cents.push_back(static_cast<int64_t>(random()) >> (random() % 64));
    for (const int64_t c : cents)
        for (const bool group : {false, true})
            ASSERT_EQ(CentsDisplay(c, group), FormatNumber(CentsValue(c), 2, true, group)) << c << " " << group;
}

} // namespace
} // namespace zelvaro
