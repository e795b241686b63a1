/*
 * Checks the text helpers against expected results, with weight on the edges: empty and null text,
 * start positions outside the text, and letters beyond ASCII held as single Windows-1252 bytes.
 * Several output arguments hold old content first, to show that it is replaced. The language and
 * GUID tests rest on the platform layer, and the language test clears the process-wide settings
 * when it is done.
 */
#include "korvax/base/text_helpers.h"

#include "platform/guid.h"
#include "platform/regional.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

using namespace korvax;

namespace {

TEST(TextHelpers, GroupThousands)
{
    // Dots group the digits before the comma, and what follows the comma is left alone. The minus
    // sign does not count as a digit, so -999 gets no dot. Surrounding blanks are dropped, and
    // blanks alone give an empty text.
    const struct { const char* in; const char* out; } cases[] = {
        {"999", "999"}, {"-999", "-999"}, {"1000", "1.000"}, {"1234567,891", "1.234.567,891"},
        {"1234567,5", "1.234.567,5"}, {"-1234", "-1.234"}, {"123", "123"}, {"", ""}, {"   ", ""},
        {" 12345 ", "12.345"}, {"1.234567", "1.234.567"},  // old dots are dropped first
        {"-1234,5678", "-1.234,5678"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        GroupThousands(text);
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
}

TEST(TextHelpers, FindWildcardMatch)
{
    // A trailing star takes the rest: ab* in xxabyy starts at 2 and has length 4. A leading star
    // is not part of the match, so *bc in abc starts at 1. Anchored, a match must span the text
    // apart from what a leading star skips; a*c in abcabc ends behind the first c, at 3 instead of
    // 6, and fails.
    const struct {
        const char* pattern; const char* text; bool caseSensitive, anchored; bool found; int32_t start, length;
    } cases[] = {
        {"ab*", "xxabyy", false, false, true, 2, 4},
        {"ab*", "xxabyy", false, true, false, 0, 0},
        {"a*c", "abcabc", false, true, false, 0, 0},   // c taken at its first occurrence
        {"a*c", "abcabc", false, false, true, 0, 3},
        {"*c", "abcabc", false, true, false, 0, 0},
        {"*bc", "abc", false, true, true, 1, 2},
        {"AB*", "xxabyy", true, false, false, 0, 0},
        {"AB*", "xxabyy", false, false, true, 2, 4},
        {"\xC4*", "x\xE4y", false, false, true, 1, 2},  // Ä matches ä without case
        {"abc", "xabcx", false, false, true, 1, 3},
        {"abc", "", false, false, false, 0, 0},
        {"*", "abc", false, false, false, 0, 0},        // nothing found: no match
        {"q*", "abc", false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t start = -7, length = -7;
        EXPECT_EQ(FindWildcardMatch(c.pattern, c.text, c.caseSensitive, c.anchored, start, length), c.found)
            << c.pattern << " / " << c.text;
        // After a miss the two outputs are not checked, so callers should not rely on them.
        if (c.found) {
            EXPECT_EQ(start, c.start) << c.pattern << " / " << c.text;
            EXPECT_EQ(length, c.length) << c.pattern << " / " << c.text;
        }
    }
    int32_t start = 0, length = 0;
    // The last argument is where the search starts: from 2 the first b is at 3, while from 0 it
    // would be at 1. A start beyond the text finds nothing.
    EXPECT_TRUE(FindWildcardMatch("b*", "abab", true, false, start, length, 2));
    EXPECT_EQ(start, 3);
    EXPECT_FALSE(FindWildcardMatch("b*", "abab", true, false, start, length, 9));
}

TEST(TextHelpers, FindSubString)
{
    EXPECT_EQ(FindSubString("Hallo Welt", "WELT", false, 0), 6);
    EXPECT_EQ(FindSubString("Hallo Welt", "WELT", true, 0), -1);
    // The result counts from the beginning of the text, not from the start position.
    EXPECT_EQ(FindSubString("abab", "ab", true, 1), 2);
    EXPECT_EQ(FindSubString(nullptr, "a", true, 0), -1);
    EXPECT_EQ(FindSubString("a", nullptr, true, 0), -1);
    // 4 lies beyond the three characters, and like a negative start it gives -1.
    EXPECT_EQ(FindSubString("abc", "c", true, 4), -1);
    EXPECT_EQ(FindSubString("abc", "c", true, -1), -1);
    // Ignoring case has to cover the umlauts too, here capital and small O umlaut.
    EXPECT_EQ(FindSubString("\xD6L", "\xF6l", false, 0), 0);
}

TEST(TextHelpers, EndsWithAndContainsNoCase)
{
    // The std::string form ignores blanks at the end of the text.
    EXPECT_TRUE(EndsWithNoCase(std::string("Hilfe.CHM "), std::string(".chm")));
    EXPECT_FALSE(EndsWithNoCase(std::string("a.chm.chm"), std::string(".chm")));
    EXPECT_FALSE(EndsWithNoCase(std::string("a.txt"), std::string(".chm")));
    EXPECT_TRUE(EndsWithNoCase("X.BAK", ".bak"));
    EXPECT_FALSE(EndsWithNoCase("x.bak ", ".bak"));  // the character form cuts no blanks
    EXPECT_FALSE(EndsWithNoCase("a.bak.bak", ".bak"));
    EXPECT_FALSE(EndsWithNoCase(nullptr, ".bak"));
    // The literal is split because a hexadecimal escape would otherwise take the following e as
    // another digit.
    EXPECT_TRUE(ContainsNoCase("Gr\xFC\xDF" "e", "\xDC\xDF"));
    EXPECT_FALSE(ContainsNoCase("abc", "abd"));
}

TEST(TextHelpers, CharacterHelpers)
{
    EXPECT_EQ(CountChar("a;b;;c", ';'), 3);
    std::string out = "old";
    RemoveChar("a;b;;c", out, ';');
    EXPECT_EQ(out, "abc");
    ReplaceChar("a;b", out, ';', ',');
    EXPECT_EQ(out, "a,b");
    std::string text = "xxabxx";
    // A trim removes the whole run of the character, but on one side only.
    TrimLeftChar(text, 'x');
    EXPECT_EQ(text, "abxx");
    TrimRightChar(text, 'x');
    EXPECT_EQ(text, "ab");
    text = "xxx";
    TrimRightChar(text, 'x');
    EXPECT_EQ(text, "");
    text = "a.b.c";
    // Gives the number of characters removed.
    EXPECT_EQ(RemoveCharInPlace(text, '.'), 2);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(FormatString("%d-%s-%.2f", 12, "x", 1.5), "12-x-1.50");
}

TEST(TextHelpers, GuidStringFormat)
{
    std::string first, second;
    CreateGuidString(first);
    CreateGuidString(second);
    // Upper-case hexadecimal but for the third group, no braces.
    const std::string shape = "UUUUUUUU-UUUU-llll-UUUU-UUUUUUUUUUUU";
    ASSERT_EQ(first.size(), shape.size()) << first;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = first[i];
        const bool digit = c >= '0' && c <= '9';
        if (shape[i] == '-')
            EXPECT_EQ(c, '-') << first;
        else if (shape[i] == 'U')
            EXPECT_TRUE(digit || (c >= 'A' && c <= 'F')) << first;
        else
            EXPECT_TRUE(digit || (c >= 'a' && c <= 'f')) << first;
    }
    // Two calls in a row must not give the same text.
    EXPECT_NE(first, second);
}

// Digit for digit the registry form without its braces, the third group
// lowered.
TEST(TextHelpers, GuidStringIsTheRegistryFormWithTheThirdGroupLowered)
{
    std::vector<zlv::Guid> guids(200);
    for (zlv::Guid& guid : guids)
        guid = zlv::createGuid();
    // Fixed digits show the order of the fields; the expected text is
    // 01234567-89AB-cdef-FEDC-BA9876543210.
    guids[0] = zlv::Guid{0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    guids[1] = zlv::Guid{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    for (const zlv::Guid& guid : guids) {
        // Skips the opening brace and takes 36 characters, which leaves out the closing one. The
        // third group then starts at 8 + 1 + 4 + 1 = 14 and ends at 17.
        std::string expected = zlv::guidText(guid).substr(1, 36);
        for (size_t i = 14; i < 18; ++i)
            expected[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(expected[i])));
        std::string text = "<unchanged>";
        GuidString(guid, text);
        EXPECT_EQ(text, expected);
    }
}

TEST(TextHelpers, GermanSystemFollowsTheLanguageId)
{
    // The language is in the low ten bits: 1031, 2055, 3079, 4103 and 5127 all leave 7 there,
    // while 1033 and 2057 leave 9.
    for (int id : {1031, 2055, 3079, 4103, 5127, 1033, 2057}) {
        zlv::RegionalSettings settings;
        settings.languageId = id;
        zlv::setRegionalSettings(&settings);
        EXPECT_EQ(IsGermanSystem(), id != 1033 && id != 2057) << id;
    }
    // Keeps the last id from carrying over into later tests.
    zlv::setRegionalSettings(nullptr);
}

} // namespace
