// Amounts in cents: typed texts read exactly as decimals, taxes and net
// parts rounded half away from zero, at the x,xx5 edges on both signs.
#include <gtest/gtest.h>

#include "zelvaro/base/money.h"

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

} // namespace
} // namespace zelvaro
