/*
 * Checks the text helpers behind the dialogs: numbers to text and back, replacing text, and
 * cleaning file names. The number tests share a fixture that installs regional settings, since the
 * decimal separator comes from there and not from the C locale; the others need no setup. Most
 * tests run a table of cases, so a new rule is usually added as a row. Strings are single-byte,
 * with umlauts written as escapes such as \xC4.
 */
#include "korvax/ui/dialog_strings.h"

#include "german_locale.h"
#include "platform/regional.h"

#include <gtest/gtest.h>
#include <clocale>

namespace korvax {
namespace {

class NumberText : public ::testing::Test {
protected:
    void SetUp() override { zlv::setRegionalSettings(&settings_); }
    // Resets the pointer while settings_ still exists.
    void TearDown() override { zlv::setRegionalSettings(nullptr); }
    zlv::RegionalSettings settings_;  // German: decimal ","
};

TEST_F(NumberText, FormatsWithDecimalsAndRegionalSeparator)
{
    EXPECT_EQ(FormatNumber(1234.5L, 2, true), "1234,50");
    EXPECT_EQ(FormatNumber(1234.5L, 2, false), "1234.50");
    EXPECT_EQ(FormatNumber(-0.125L, 1, true), "-0,1");
    // An exact tie goes to the even digit, so 2.5 gives "2" and not "3".
    EXPECT_EQ(FormatNumber(2.5L, 0, true), "2");
    EXPECT_EQ(FormatNumber(7, -3, true), "7");  // negative decimals count as none
    // 301 digits before the point, the point itself and two decimals make 304 characters.
    EXPECT_EQ(FormatNumber(1e300L, 2, false).size(), 304u);  // no fixed buffer to overrun
}

TEST_F(NumberText, IgnoresTheProcessLocale)
{
    // Qt sets the locale from the environment; a German C locale must not
    // turn the point into a comma before the separator is applied.
    ::test::GermanLocale german(LC_NUMERIC);
    // Without such a locale the checks would pass without proving anything, so the test is
    // skipped.
    if (!german.active()) GTEST_SKIP() << "no German locale could be made";
    EXPECT_EQ(FormatNumber(3.25L, 2, false), "3.25");
    EXPECT_DOUBLE_EQ(static_cast<double>(NumberFromText("3.25", 2)), 3.25);
}

TEST_F(NumberText, UsesTheSeparatorOfTheUserProfile)
{
    zlv::RegionalSettings english;
    english.decimalSeparator = '.';
    zlv::setRegionalSettings(&english);
    EXPECT_EQ(FormatNumber(1234.5L, 2, true), "1234.50");
}

TEST_F(NumberText, ReadsTheLeadingNumberRounded)
{
    struct Case {
        const char* text;
        int decimals;
        long double expected;
    };
    // Reading stops at the first character that cannot continue the number, so " mm" is ignored
    // and "abc" gives 0. Only one sign is allowed, which makes "+-4" zero. Rounding comes last:
    // "9,999" with two decimals gives 10.
    const Case cases[] = {
        {"3,14159", 2, 3.14L},
        {"", 2, 0},
        {"abc", 2, 0},
        {"  12,5 mm", 2, 12.5L},
        {"-2,675", 1, -2.7L},
        {"+4", 0, 4},
        {"+-4", 0, 0},
        {"1.234,56", 2, 1.23L},  // "," becomes ".", so the number ends at the second point
        {"1e3", 0, 1000},
        {"9,999", 2, 10},
    };
    // Compared with a tolerance because values such as 3.14 have no exact binary form.
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(NumberFromText(c.text, c.decimals)), static_cast<double>(c.expected), 1e-12)
            << c.text;
}

TEST(ReplaceAll, ReplacesFirstOrEveryOccurrence)
{
    struct Case {
        const char* source;
        const char* search;
        const char* replacement;
        bool caseSensitive;
        bool all;
        const char* expected;
    };
    // An empty search text leaves the source as it is. In the rescanning rows "aaaa" shrinks to
    // "aaa", "aa" and "a", and "xaabb" becomes "xab" and then "x".
    const Case cases[] = {
        {"a-b-c", "-", "+", true, false, "a+b-c"},
        {"a-b-c", "-", "+", true, true, "a+b+c"},
        {"Abc abc ABC", "abc", "x", true, true, "Abc x ABC"},
        {"Abc abc ABC", "abc", "x", false, true, "x x x"},
        {"\xC4pfel \xE4pfel", "\xE4pfel", "Birnen", false, true, "Birnen Birnen"},  // Äpfel äpfel
        {"none here", "xyz", "q", true, true, "none here"},
        {"abc", "", "x", true, true, "abc"},
        // A shorter replacement is searched again from the start, so new
        // occurrences made by it are replaced as well.
        {"aaaa", "aa", "a", true, true, "a"},
        {"xaabb", "ab", "", true, true, "x"},
    };
    for (const Case& c : cases) {
        std::string out;
        ReplaceAll(c.source, out, c.search, c.replacement, c.caseSensitive, c.all);
        EXPECT_EQ(out, c.expected) << c.source << " / " << c.search;
    }
}

TEST(ReplaceAll, EndsWhenTheReplacementHoldsTheSearchText)
{
    struct Case {
        const char* source;
        const char* search;
        const char* replacement;
        bool caseSensitive;
        const char* expected;
    };
    // A replacement as long as the search text or longer is stepped over, or "x" for "x" would
    // never end.
    const Case cases[] = {
        {"a.b.c", ".", "..", true, "a..b..c"},
        {"cat", "a", "xax", true, "cxaxt"},
        {"Ort ORT", "ort", "Wort", false, "Wort Wort"},
        {"x", "x", "x", true, "x"},
    };
    for (const Case& c : cases) {
        std::string out;
        ReplaceAll(c.source, out, c.search, c.replacement, c.caseSensitive, true);
        EXPECT_EQ(out, c.expected) << c.source;
    }
}

TEST(ReplaceAll, GrowingReplacementDoesNotFeedOnItself)
{
    // Searching "ba" from the start again after each "aabb" would double the
    // text for every "b" in front.
    std::string out;
    ReplaceAll(std::string(40, 'b') + "a", out, "ba", "aabb", true, true);
    // One "b" is used up by the only match, which leaves 39. The "ba" newly formed in front of the
    // insertion stays.
    EXPECT_EQ(out, std::string(39, 'b') + "aabb");
}

TEST(StripInvalidFileNameChars, RemovesWhatNoFileNameMayHold)
{
    struct Case {
        const char* in;
        bool strict;
        const char* out;
        int removed;
    };
    // Strict mode also removes ":" and "\", so it suits bare names; without it "a:\x.txt" keeps
    // its path. "/" goes in both modes.
    const Case cases[] = {
        {"a:\\x?.txt", true, "ax.txt", 3},
        {"a:\\x?.txt", false, "a:\\x.txt", 1},
        {"/*?\"<>|", false, "", 7},
        {"Bericht 2026.pdf", true, "Bericht 2026.pdf", 0},
        {"\xC4nderung:\\neu", true, "\xC4nderungneu", 2},
    };
    for (const Case& c : cases) {
        // The function edits its argument and returns the number of characters removed, so each
        // case works on a copy.
        std::string text = c.in;
        EXPECT_EQ(StripInvalidFileNameChars(text, c.strict), c.removed) << c.in;
        EXPECT_EQ(text, c.out);
    }
}

} // namespace
} // namespace korvax
