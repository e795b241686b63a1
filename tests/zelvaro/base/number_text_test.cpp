/*
 * Checks the number, date and duration texts against tables of inputs and expected results, with
 * comma and point forms side by side. The functions return a value or fill a string passed in, so
 * the cases do not build on one another. Two tests reach beyond their own variables: one runs
 * under a German locale object, the other installs regional settings and must take them out again
 * at its end.
 */
#include "german_locale.h"
#include "platform/regional.h"
#include "zelvaro/base/number_text.h"

#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace zelvaro;

namespace {

TEST(NumberText, ParseNumber)
{
    struct Case { const char* text; double want; };
    // The first comma or dot is the decimal separator and a second one ends the number, so
    // "1.234,56" gives 1.234 and not 1234.56. Text with no number at its start gives 0.
    const Case cases[] = {
        {"12,50", 12.5}, {"1.234,56", 1.234}, {"abc", 0}, {"  -3,25x", -3.25}, {"+7", 7}, {",5", 0.5},
        {"", 0}, {"inf", 0}, {"nan", 0}, {"0x10", 0}, {"1e3", 1000}, {"-", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.want) << c.text;
    EXPECT_EQ(ParseNumber(nullptr), 0);
}

TEST(NumberText, RoundingIgnoresTheProcessLocale)
{
    // A Qt application sets the user's locale; the texts must not follow it.
    ::test::GermanLocale german;
    // Under the plain C locale the checks below would pass without proving anything, so the test
    // is skipped instead.
    if (!german.active()) GTEST_SKIP() << "no German locale could be made";
    EXPECT_DOUBLE_EQ(ParseNumber("2.5"), 2.5);
    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
}

TEST(NumberText, RoundNumberAndFormatFixed)
{
    struct Case { double value; int decimals; double want; const char* text; };
    const Case cases[] = {
        {12.3456, 2, 12.35, "12.35"}, {-1.004, 2, -1.0, "-1.00"}, {3.0, 0, 3.0, "3"},
        // Exact halves in binary go away from zero.
        {0.125, 2, 0.13, "0.13"}, {-0.125, 2, -0.13, "-0.13"}, {2.5, 0, 3, "3"}, {0.375, 2, 0.38, "0.38"},
        // Values just below a half as stored in binary stay below it.
        {1.005, 2, 1.0, "1.00"}, {2.675, 2, 2.67, "2.67"},
        {9.995, 2, 9.99, "9.99"}, {99.5, 0, 100, "100"}, {999.9996, 3, 1000, "1000.000"},
        {1e15 + 0.5, 0, 1e15 + 1, "1000000000000001"}, {0, 2, 0, "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundNumber(c.value, c.decimals), c.want) << c.value;
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
    }
    // Where the binary value is no tie, the C library's own rounding is the oracle.
    for (int cents = -100000; cents <= 100000; cents += 37) {
        // The counter steps in thousandths, and 0.0001 moves each value off the half: -99815 gives
        // -99.8149, which both sides must write as -99.81.
        const double v = cents / 1000.0 + 0.0001;
        char want[64];
        std::snprintf(want, sizeof want, "%.2f", v);
        ASSERT_EQ(FormatFixed(v, 2), want) << v;
    }
}

TEST(NumberText, GroupThousands)
{
    struct Case { const char* text; const char* want; };
    // Beyond three digits, dots already in the text are dropped and set anew: "12.34567,5" becomes
    // "1.234.567,5". Digits after the comma are never grouped.
    const Case cases[] = {
        {"1234567,891", "1.234.567,891"}, {"-1234", "-1.234"}, {"123", "123"}, {"-123", "-123"},
        {"1.234", "1.234"}, {"   ", ""}, {" 1234567 ", "1.234.567"}, {"12.34567,5", "1.234.567,5"},
        {"123456", "123.456"}, {"-123456,00", "-123.456,00"}, {"1000000", "1.000.000"},
        // Three digits or fewer stay as they are, dots and all.
        {"1.2", "1.2"}, {" -12,5 ", "-12,5"}, {"-,5", "-,5"}, {"999,999", "999,999"}, {"..", ".."},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        GroupThousands(s);
        EXPECT_EQ(s, c.want) << '"' << c.text << '"';
    }
}

TEST(NumberText, IsNumberTextAndDigits)
{
    struct Case { const char* text; bool want; };
    // One separator at most and no sign or exponent; empty text passes. Blanks or tabs around the
    // digits pass, but the mixture of both fails.
    const Case cases[] = {
        {"12,5", true}, {"12.5", true}, {"1.234,5", false}, {"-5", false}, {"", true},
        {" 12 ", true}, {"\t12\t", true}, {" \t12 \t", false}, {"1 2", false}, {"12,", true}, {",", true}, {"1e5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsNumberText(c.text), c.want) << '"' << c.text << '"';
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(nullptr));
}

TEST(NumberText, CharactersDatesAndDurations)
{
    mystring out;
    RemoveChar("1.234.567", out, '.');
    EXPECT_EQ(out, "1234567");
    ReplaceChar("1,5", out, ',', '.');
    EXPECT_EQ(out, "1.5");

    std::tm tm{};
    tm.tm_year = 107;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    // With -1 mktime itself finds out whether summer time applies. It reads the fields as local
    // time, so the formatter must convert back to local time too, or midnight could fall on the
    // day before.
    tm.tm_isdst = -1;
    std::string text;
    FormatDateDMY(text, std::mktime(&tm));
    EXPECT_EQ(text, "05.03.2007");
    tm = {};
    tm.tm_year = 99;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    FormatDateDMY(text, std::mktime(&tm));
    EXPECT_EQ(text, "01.01.1999");

    FormatDuration(3725, text, "Zeit");
    EXPECT_EQ(text, "Zeit 1:02:05");
    FormatDuration(59, text, "");
    EXPECT_EQ(text, " 0:00:59");

    // Mode 1 trims the front, 2 the end and 0 both; inner characters stay.
    EXPECT_EQ(TrimChar("--a-b--", 1, '-'), "a-b--");
    EXPECT_EQ(TrimChar("--a-b--", 2, '-'), "--a-b");
    EXPECT_EQ(TrimChar("--a-b--", 0, '-'), "a-b");
}

TEST(NumberText, FormatNumberAndTypedNumbers)
{
    // The settings are handed over by address and die with this test, hence the null at the end.
    // The checks are EXPECT, so a failed one still reaches that line.
    zlv::RegionalSettings german;
    zlv::setRegionalSettings(&german);
    EXPECT_EQ(FormatNumber(119, 2, false, false), "119.00");
    EXPECT_EQ(FormatNumber(1234567.891, 2, true, false), "1234567,89");
    EXPECT_EQ(FormatNumber(-1234567.891, 2, true, true), "-1.234.567,89");
    EXPECT_EQ(FormatNumber(0.125, 2, true, true), "0,13");
    // The dot is dropped as grouping, the comma read as the decimal separator, and 1234.567 then
    // rounded to two places.
    EXPECT_DOUBLE_EQ(ReadNumberText("1.234,567", 2, true), 1234.57);
    EXPECT_DOUBLE_EQ(ReadNumberText("", 2, true), 0);
    EXPECT_DOUBLE_EQ(ReadNumberText("12,5", 0, false), 13);
    zlv::setRegionalSettings(nullptr);
}

} // namespace
