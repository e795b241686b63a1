/*
 * Checks how delimited text is split and how dates and times are read from it and written back.
 * Most tests walk a table of inputs and wanted results, and localDate turns a parsed time_t back
 * into local calendar parts. ParseDateParts is also compared with a second reading put together
 * from the tokenizer, over a large set of generated texts. Results depend on the process's time
 * zone, and one test changes the regional settings and resets them before it ends.
 */
#include "platform/regional.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/tokenizer.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace zelvaro;

namespace {

// Takes the text by value because the tokenizer trims the string it is given; the copy lets the
// tables pass plain literals.
std::vector<std::string> split(std::string text, char sep, bool trim, bool collapse)
{
    c_StringTokenizer t(text, sep, trim, collapse);
    return t.Tokens();
}

struct Ymd { int y, m, d; };

// Also checks that the time is local midnight, so a date that is off by a daylight saving hour
// fails here even when its day is right. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
Ymd localDate(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_EQ(tm.tm_min, 0);
    EXPECT_EQ(tm.tm_sec, 0);
    // tm counts years from 1900 and months from 0: 5 January 2007 arrives as 107, 0, 5.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

TEST(Tokenizer, Splitting)
{
    using V = std::vector<std::string>;
    struct Case { const char* text; char sep; bool trim, collapse; V want; };
    // An empty text gives no token, but a separator at the end gives an empty last one. Collapsing
    // drops empty tokens at the front and in the middle, yet keeps that last one: ";;a;;b;" gives
    // "a", "b", "". Trimming empties a blank token without removing it.
    const Case cases[] = {
        {"a;;b", ';', false, false, {"a", "", "b"}},
        {"a;", ';', false, false, {"a", ""}},
        {"", ';', false, false, {}},
        {";;a;;b;", ';', false, true, {"a", "b", ""}},
        {"a;   ;b", ';', true, false, {"a", "", "b"}},
        {"a\t;b", ';', true, false, {"a\t", "b"}},   // tabs inside a token stay
        {"    ", ';', true, false, {}},
        {"  x  ", ';', true, false, {"x"}},
        {"x", ';', false, false, {"x"}},
        {"1.1.2007", '.', true, true, {"1", "1", "2007"}},
        {"a|b c|", '|', false, false, {"a", "b c", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.text, c.sep, c.trim, c.collapse), c.want) << '"' << c.text << '"';

    std::string text = " \t a;b \r\n";
    c_StringTokenizer t(text, ';', true, false);
    EXPECT_EQ(text, "a;b");   // the caller's text is trimmed in place
    t.Tokenize("c;d", ';', false);   // appends
    // The two new tokens follow "a" and "b", so "d" has index 3. An index past the end gives an
    // empty string.
    EXPECT_EQ(t.GetCount(), 4);
    EXPECT_EQ(t[3], "d");
    EXPECT_EQ(t[9], "");
}

TEST(Tokenizer, FindTokenAlsoTriesTheLowerCaseForm)
{
    std::string text = "Konto=4711;name=kasse";
    c_StringTokenizer t(text, ';', false, false);
    // No token starts with "NAME=", so the match comes from "name=". The result is the text behind
    // the key, here "kasse", and null when nothing matches.
    ASSERT_NE(t.FindToken("NAME="), nullptr);
    EXPECT_STREQ(t.FindToken("NAME="), "kasse");
    EXPECT_STREQ(t.FindToken("Konto="), "4711");
    EXPECT_EQ(t.FindToken("bank"), nullptr);
}

TEST(DateTexts, ParseDate)
{
    struct Case { const char* text; bool ok; Ymd want; };
    // Years below 38 get 2000 added and those from 38 to 99 get 1900; whatever is then below 1971
    // is raised to 1971.
    const Case cases[] = {
        {"1.1.37", true, {2037, 1, 1}},
        {"1.1.38", true, {1971, 1, 1}},    // 1938 is before 1971
        {"1.1.99", true, {1999, 1, 1}},
        {"1.1.", true, {2000, 1, 1}},      // an empty year is 0, i.e. 2000
        {"29.2.2008", true, {2008, 2, 29}},
        {"  05.01.2007 ", true, {2007, 1, 5}},
        {"31.12.9999", true, {9999, 12, 31}},   // beyond 2038
        {"1.3.2100", true, {2100, 3, 1}},
        {"29.2.2000", true, {2000, 2, 29}},
        // Days that do not exist are no dates.
        {"31.2.2007", false, {}}, {"29.2.2007", false, {}}, {"29.2.2100", false, {}},
        {"15.13.07", false, {}}, {"0.5.2007", false, {}}, {"1.0.2007", false, {}}, {"31.4.2007", false, {}},
        {"1.1.10000", false, {}},
        {"1/1/2007", false, {}}, {"1.1", false, {}}, {"1.1.2007.1", false, {}},
        {"a.1.2007", false, {}}, {"-1.1.2007", false, {}}, {"", false, {}}, {"1. 1.2007", false, {}},
    };
    for (const auto& c : cases) {
        // A marker value: a refused text must leave the caller's time as it was.
        std::time_t t = 12345;
        EXPECT_EQ(ParseDate(c.text, '.', t), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(t, 12345) << c.text;
            continue;
        }
        const Ymd got = localDate(t);
        EXPECT_EQ(got.y, c.want.y) << c.text;
        EXPECT_EQ(got.m, c.want.m) << c.text;
        EXPECT_EQ(got.d, c.want.d) << c.text;
    }
}

// The parts of a date text are those the tokenizer's three tokens give,
// read the way ParseDate has always read them, for typed texts of every
// shape and separators of every kind (a digit, a blank, the zero byte).
TEST(DateTexts, DatePartsAreThoseOfTheTokens)
{
    // The slow reading that ParseDateParts must agree with. It works on a copy because trimming
    // changes the string, and it writes the three results only after every check has passed.
    const auto tokens = [](const std::string& text, char separator, int& day, int& month, int& year) {
        std::string copy = text;
        TrimWhiteSpace(copy);
        // Runs after the outer blanks are gone, so " 05.01.07" passes, while "1 .1.2007" is
        // refused unless the blank is itself the separator.
        for (char c : copy)
            if (!(c >= '0' && c <= '9') && c != separator) return false;
        // Empty parts are kept and count: "1..2007" has three tokens and fails later on month 0,
        // while "1.2." has an empty year, which reads as 0 and becomes 2000.
        c_StringTokenizer parts(copy, separator, true, false);
        if (parts.GetCount() != 3) return false;
        const auto value = [](const std::string& token) {
            long long v = 0;
            for (char c : token) {
                if (c < '0' || c > '9') break;
                // Digits are no longer added once the value reaches 1,000,000,000, so a text of
                // any length cannot overflow: 99999999999999 reads as 9999999999, still far too
                // large for a day or year.
                if (v < 1'000'000'000) v = v * 10 + (c - '0');
            }
            return v;
        };
        long long y = value(parts[2]);
        if (y < 38) y += 2000;
        else if (y < 100) y += 1900;
        // The year is raised before the day is checked, so "29.2.1900" is judged as February 1971
        // and refused. "0100" is not a two-digit year by value: it stays 100 and is then raised as
        // well.
        if (y < 1971) y = 1971;
        if (y > 9999) return false;
        const long long m = value(parts[1]), d = value(parts[0]);
        // The month is tested first because GetTageImMonat gives 31 for month 0 or 13, which would
        // let "1.13.2007" through. The order also keeps the casts to int within range.
        if (m < 1 || m > 12 || d < 1 || d > GetTageImMonat(static_cast<int>(y), static_cast<int>(m))) return false;
        day = static_cast<int>(d);
        month = static_cast<int>(m);
        year = static_cast<int>(y);
        return true;
    };
    std::vector<std::string> texts = {"1.1.2007", " 05.01.07\t", "31.12.37", "1.1.38", "29.2.2008", "29.2.2100",
                                      "1.2.", ".1.2007", "1..2007", "..", "", " ", "1.2", "1.2.3.4", "1.13.2007",
                                      "1.1.1900", "1.1.9999", "31.12.9999", "1.1.10000", "99999999999999.1.2007",
                                      "1.1.99999999999999", "5,3,2007", "1 .1.2007", std::string("1.1\0.2007", 9)};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(2007);
    // Dots and blanks are listed more than once to be drawn more often. The zero byte is included
    // because it is one of the separators tried below.
    const std::string alphabet = std::string("0123456789....  \t/x", 20) + '\0';
    for (int i = 0; i < 60000; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 13); n > 0; --n) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    // Numbers at the edges of each rule, between separators of every kind.
    const char* numbers[] = {"", "0", "1", "07", "28", "29", "30", "31", "32", "12", "13", "37", "38", "99", "100",
                             "0100", "1970", "1971", "2007", "9999", "10000", "999999999999"};
    const char* glue[] = {".", "/", " ", "5", ",", "\t"};
    for (int i = 0; i < 60000; ++i) {
        std::string text = random() % 4 ? "" : " ";
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
            text += numbers[random() % std::size(numbers)];
            // Four times out of five the glue is a dot; otherwise it is drawn from the whole list,
            // where "5" merges two numbers into one unless 5 is the separator.
            if (n > 1) text += glue[random() % 5 ? 0 : random() % std::size(glue)];
        }
        texts.push_back(text);
    }
    for (char separator : {'.', '/', ' ', '5', '\0'}) {
        for (const std::string& text : texts) {
            // Both sides start at -1, so the comparisons below also show that a refused text
            // leaves all three outputs untouched.
            int day = -1, month = -1, year = -1, wantDay = -1, wantMonth = -1, wantYear = -1;
            const bool want = tokens(text, separator, wantDay, wantMonth, wantYear);
            // ASSERT ends the test at the first difference instead of reporting one for each of
            // more than 120,000 texts.
            ASSERT_EQ(ParseDateParts(text, separator, day, month, year), want) << '"' << text << "\" " << separator;
            ASSERT_EQ(day, wantDay) << text;
            ASSERT_EQ(month, wantMonth) << text;
            ASSERT_EQ(year, wantYear) << text;
        }
    }
}

TEST(DateTexts, MidnightOnBothSidesOfDaylightSaving)
{
    // Tests run with TZ=Europe/Berlin: midnight in winter is 23:00 UTC, in
    // summer 22:00 UTC of the day before.
    std::time_t winter = 0, summer = 0;
    ASSERT_TRUE(ParseDate("15.1.2007", '.', winter));
    ASSERT_TRUE(ParseDate("15.7.2007", '.', summer));
    // UTC midnight of that January day is 1168819200, one hour more; for the July day it is
    // 1184457600, two hours more.
    EXPECT_EQ(winter, 1168815600);
    EXPECT_EQ(summer, 1184450400);
}

TEST(DateTexts, ParseTime)
{
    // ParseTime needs a string it can change, since it trims the caller's text. The time it gives
    // lies on the current day.
    std::string text = " 13:05:09 ";
    std::time_t t = 0;
    ASSERT_TRUE(ParseTime(text, ':', t));
    EXPECT_EQ(text, "13:05:09");
    std::tm tm{};
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_hour, 13);
    EXPECT_EQ(tm.tm_min, 5);
    EXPECT_EQ(tm.tm_sec, 9);
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    EXPECT_EQ(tm.tm_mday, today.tm_mday);

    std::string carried = "10:75:00";   // 75 minutes carry into the hour
    ASSERT_TRUE(ParseTime(carried, ':', t));
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_hour, 11);
    EXPECT_EQ(tm.tm_min, 15);
    // Too few, too many or no parts are refused; only the count is wrong here, as large minutes
    // are accepted above.
    for (const char* bad : {"10:00", "1:2:3:4", ""}) {
        std::string s = bad;
        EXPECT_FALSE(ParseTime(s, ':', t)) << bad;
    }
}

TEST(Calendar, ParseDatumAndFormatDatum)
{
    std::time_t t = 0;
    ASSERT_TRUE(ParseDatum("1.1.2007", t));
    const Ymd d = localDate(t);
    EXPECT_EQ(d.y, 2007);
    EXPECT_EQ(d.m, 1);
    EXPECT_EQ(d.d, 1);
    ASSERT_TRUE(ParseDatum(" ..24..12...2024 ", t));   // runs of "." collapse
    EXPECT_EQ(localDate(t).d, 24);

    for (const char* bad : {"", "12.2007", "31.2.2007", "0.1.2007", "1.13.2007", "x.y.z"}) {
        // Unlike ParseDate, a refused text does set the result. The clock is read before and after
        // the call to bracket the value.
        const std::time_t before = std::time(nullptr);
        std::time_t out = 0;
        EXPECT_FALSE(ParseDatum(bad, out)) << bad;
        EXPECT_GE(out, before) << bad;   // the current time
        EXPECT_LE(out, std::time(nullptr)) << bad;
    }
    std::time_t out = 0;
    EXPECT_FALSE(ParseDatum(nullptr, out));

    // Written with "." whatever the regional date separator is, so the
    // program reads its own dates back.
    zlv::RegionalSettings slash;
    slash.dateSeparator = '/';
    // Set before both the parse and the format, so each is tried with a slash as the regional
    // separator. Passing nullptr below takes the setting away again.
    zlv::setRegionalSettings(&slash);
    std::string text;
    ASSERT_TRUE(ParseDatum("5.1.2007", t));
    EXPECT_TRUE(FormatDatum(t, text));
    EXPECT_EQ(text, "05.01.2007");
    zlv::setRegionalSettings(nullptr);
    ASSERT_TRUE(ParseDatum("31.12.2999", t));
    FormatDatum(t, text);
    EXPECT_EQ(text, "31.12.2999");
}

TEST(Calendar, LeapYearsAndMonthLengths)
{
    struct Leap { int year; bool leap; };
    for (const Leap c : {Leap{2000, true}, Leap{1900, false}, Leap{2004, true}, Leap{2007, false},
                         Leap{2100, false}, Leap{2400, true}})
        EXPECT_EQ(IsSchaltjahr(c.year), c.leap) << c.year;
    struct Days { int year, month, days; };
    // A month outside 1 to 12 gives 31 and no error, so callers have to check the month
    // themselves.
    for (const Days c : {Days{2008, 2, 29}, Days{2007, 2, 28}, Days{2007, 13, 31}, Days{2007, 4, 30},
                         Days{2007, 11, 30}, Days{2007, 12, 31}, Days{2007, 0, 31}, Days{1900, 2, 28}})
        EXPECT_EQ(GetTageImMonat(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(Calendar, FormatDatumsZahl)
{
    struct Case { long number; const char* want; };
    // The number is year * 10000 + month * 100 + day. A part that cannot be is left out together
    // with the smaller ones: day 32 leaves "1.2007", month 13 leaves "2007". 105 has year 0 and
    // keeps day and month; 2007 would be month 20 and gives nothing.
    const Case cases[] = {
        {20070105, "5.1.2007"}, {20070100, "1.2007"}, {20070132, "1.2007"}, {20071305, "2007"},
        {0, ""}, {2007, ""}, {-20070105, ""}, {99991231, "31.12.9999"}, {100000101, ""}, {105, "5.1."},
    };
    for (const auto& c : cases) {
        char buffer[16];
        EXPECT_STREQ(FormatDatumsZahl(c.number, buffer), c.want) << c.number;
    }
    EXPECT_EQ(FormatDatumsZahl(20070105, nullptr), nullptr);
}

TEST(Calendar, RundenGoesHalfAwayFromZero)
{
    struct Case { double value; int want; };
    // 0.49999999999999994 is the largest double below one half; adding 0.5 to it rounds up to 1.0,
    // so a plain add-and-cut would give 1. Values beyond int stop at its limits.
    for (const Case c : {Case{2.5, 3}, Case{2.4, 2}, Case{-1.7, -2}, Case{-1.5, -2}, Case{-1.4, -1},
                         Case{0.49999999999999994, 0}, Case{-0.5, -1}, Case{1e300, 2147483647},
                         Case{-1e300, -2147483647 - 1}})
        EXPECT_EQ(Runden(c.value), c.want) << c.value;
}

} // namespace
