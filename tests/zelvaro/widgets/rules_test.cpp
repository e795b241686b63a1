// The controls' rules without widgets: date completion, the number edit's
// character rule and reformatting, combo completion, tree names, drop
// placement, delete questions, data list widths and the report period menu.
#include <gtest/gtest.h>

#include "../data/local_day.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/widgets/control_rules.h"
#include "zelvaro/widgets/period_rules.h"

#include <ctime>

using namespace zelvaro::controls;
using zlvtest::LocalDay;

// A missing or one-digit year and a missing month come from the reference date, so "5" gives
// 05.09.2007 and "1.2.6" gives 01.02.2007. Two-digit years land in 20xx, even 99, which becomes
// 2099. Empty input yields the reference day itself.
TEST(DateEditRules, CompletesTypedDatesAgainstTheReferenceDate)
{
    // The arguments are day, month, year; the row with empty text depends on this order.
    const std::time_t reference = LocalDay(17, 9, 2007);
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"0102", "01.02.2007"},       {"010206", "01.02.2006"},   {"01022006", "01.02.2006"},
        {"1.2.06", "01.02.2006"},     {"29.2.2008", "29.02.2008"}, {"", "17.09.2007"},
        {"5", "05.09.2007"},          {"5.3", "05.03.2007"},
        // A day that does not exist is never made another day: it stays for
        // the reader to refuse.
        {"31.2.2007", "31.2.2007"},   {"29.2.2007", "29.2.2007"},  {"31022026", "31.02.2026"},
        {"0.0.0", "0.0.0"},           {"1.13.1970", "1.13.1970"},  {"31.4.3000", "31.4.3000"},
        {" 3 . 4 . 2008 ", "03.04.2008"}, {"1..2.2005", "01.02.2005"}, {"1.2.6", "01.02.2007"},
        {"1.2.99", "01.02.2099"},
    };
    // The typed text is streamed so that a failing row can be told apart, as all rows share this
    // one assertion.
    for (const auto& c : cases) EXPECT_EQ(CompleteDateText(c.typed, '.', reference), c.expected) << c.typed;
}

// The separator is a parameter of both functions, so a dot is refused as soon as the slash is the
// separator.
TEST(DateEditRules, OtherSeparatorIsUsedForInsertingAndJoining)
{
    const std::time_t reference = LocalDay(17, 9, 2007);
    EXPECT_EQ(CompleteDateText("0102", '/', reference), "01/02/2007");
    EXPECT_EQ(CompleteDateText("010206", '/', reference), "01/02/2006");
    EXPECT_EQ(CompleteDateText("3/4/2008", '/', reference), "03/04/2008");
    EXPECT_TRUE(DateEditAcceptsChar('/', '/'));
    EXPECT_FALSE(DateEditAcceptsChar('.', '/'));
    // A blank cannot be typed, yet completion tolerates blanks in text it is given: " 3 . 4 . 2008
    // " above still becomes 03.04.2008.
    for (char ch : std::string("a!\"#$%&'(-x ")) EXPECT_FALSE(DateEditAcceptsChar(ch, '.')) << ch;
}

// The two rule sets differ in their second member, the number of decimals, and in their third.
// With the first set comma and minus pass, with the second both are refused, while the dot passes
// in both.
TEST(NumberEditRules, TypedCharactersByRule)
{
    const NumberEditRules amount{false, 2, true};
    const NumberEditRules count{false, 0, false};
    const struct {
        char ch;
        bool amount, count;
    } cases[] = {
        {'0', true, true}, {'9', true, true}, {',', true, false}, {'-', true, false}, {'.', true, true},
        {'!', false, false}, {'(', false, false}, {'%', false, false}, {'a', false, false}, {' ', false, false},
        {'+', false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberEditAcceptsChar(c.ch, amount, ','), c.amount) << c.ch;
        EXPECT_EQ(NumberEditAcceptsChar(c.ch, count, ','), c.count) << c.ch;
    }
    // Text is accepted when its characters are, so a grouped amount passes and a single letter
    // refuses the whole.
    EXPECT_TRUE(NumberEditAcceptsText("-1.234,56", amount, ','));
    EXPECT_FALSE(NumberEditAcceptsText("12a", amount, ','));
}

// The first member of the rules lets an empty field stay empty; otherwise it turns into zero with
// the set decimals, "0,00" for two and "0" for none. Both comma and dot are read as the decimal
// sign here: "12,345" rounds to 12,35 and "1.5" without decimals rounds to 2, not 15.
TEST(NumberEditRules, FocusLossFormatsTheValue)
{
    const struct {
        const char* text;
        NumberEditRules rules;
        const char* expected;
    } cases[] = {
        {"", {true, 2, true}, ""},          {"", {false, 2, true}, "0,00"},   {"", {false, 0, true}, "0"},
        {"12,345", {false, 2, true}, "12,35"}, {"1.5", {false, 0, true}, "2"}, {"-3", {false, 2, true}, "-3,00"},
        {"7", {false, 1, true}, "7,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberEditTextAtFocusLoss(c.text, c.rules), c.expected) << c.text;
}

TEST(ComboRules, PrefixAndExactSearchIgnoreCase)
{
    const std::vector<std::string> entries = {"Miete", "Porto", "B\xFC" "romaterial", "Portokasse"};
    // Porto (1) and Portokasse (3) both begin with "po"; the lower index wins.
    EXPECT_EQ(FindEntryWithPrefix(entries, "po"), 1);
    EXPECT_EQ(FindEntryWithPrefix(entries, "PORTOK"), 3);
    // The entry holds byte FC and the search DC, the small and capital umlaut, so case folding has
    // to reach beyond ASCII.
    EXPECT_EQ(FindEntryWithPrefix(entries, "B\xDC"), 2);
    EXPECT_EQ(FindEntryWithPrefix(entries, "x"), -1);
    // An empty prefix would match the first entry, so it is answered with -1 explicitly.
    EXPECT_EQ(FindEntryWithPrefix(entries, ""), -1);
    EXPECT_EQ(FindEntryExact(entries, "porto"), 1);
    EXPECT_EQ(FindEntryExact(entries, "Port"), -1);
}

// The whole name has to match: a longer name that starts with a built-in one, or one with a
// trailing blank, is an ordinary folder.
TEST(TreeRules, BuiltInFoldersKeepTheirNamesWhateverTheCase)
{
    for (const char* name : {"Kapital", "KAPITAL", "kapital", "kApItAl", "Finanzkonto", "ANLAGEVERM\xD6GEN",
                             "umsatzsteuervorauszahlung", "Privat"})
        EXPECT_TRUE(IsBuiltInFolderName(name)) << name;
    for (const char* name : {"Kapitalkonten", "Sachkonten", "", "Kapital ", "Debitoren"})
        EXPECT_FALSE(IsBuiltInFolderName(name)) << name;
}

// The first argument says whether the target is a folder, the second whether Control is held. Just
// one of the four combinations puts the entry inside.
TEST(TreeRules, DropPlacementAndDeleteQuestions)
{
    EXPECT_EQ(PlacementForDrop(true, false), DropPlacement::IntoFolder);
    EXPECT_EQ(PlacementForDrop(true, true), DropPlacement::BesideTarget);
    EXPECT_EQ(PlacementForDrop(false, false), DropPlacement::BesideTarget);
    EXPECT_EQ(PlacementForDrop(false, true), DropPlacement::BesideTarget);

    // The two blanks after the closing quote belong to the expected text, and umlauts are single
    // bytes, not UTF-8. The tree list's delete test compares the same wording, so a change here
    // has to be made there too.
    EXPECT_EQ(DeleteEntryQuestion(true, "Bank"), "Wollen Sie den aktuellen Ordner 'Bank'  wirklich l\xF6schen?");
    EXPECT_EQ(DeleteEntryQuestion(false, "1200"), "Wollen Sie den aktuellen Eintrag '1200'  wirklich l\xF6schen?");
    EXPECT_EQ(DeleteSubFoldersQuestion(1),
              "Soll der Unterordner des ausgew\xE4hlten Ordners ebenfalls entfernt werden?");
    EXPECT_EQ(DeleteSubFoldersQuestion(3),
              "Sollen die 3 Unterordner des ausgew\xE4hlten Ordners ebenfalls entfernt werden?");
    EXPECT_EQ(DeleteEntriesQuestion(1), "Soll der Eintrag des ausgew\xE4hlten Ordners ebenfalls entfernt werden?");
    EXPECT_EQ(DeleteEntriesQuestion(12),
              "Sollen die 12 Eintr\xE4ge des ausgew\xE4hlten Ordners ebenfalls entfernt werden?");
}

TEST(DataListRules, WidthsToggleAndSortDirection)
{
    // Widths are held between 60 and 600, both ends included; a negative stored width also comes
    // out as 60.
    const std::pair<int, int> widths[] = {{10, 60}, {59, 60}, {60, 60}, {100, 100}, {600, 600}, {1000, 600}, {-5, 60}};
    for (const auto& [stored, shown] : widths) EXPECT_EQ(ClampColumnWidth(stored), shown) << stored;

    // The stored text is judged as a number: anything non-zero, even "2" or "-1", toggles to "0",
    // while empty, null or non-numeric text counts as zero and toggles to "1".
    const std::pair<const char*, const char*> toggles[] = {
        {"0", "1"}, {"1", "0"}, {"", "1"}, {nullptr, "1"}, {"2", "0"}, {"-1", "0"}, {"abc", "1"}};
    for (const auto& [raw, stored] : toggles) EXPECT_EQ(ToggledYesNo(raw), stored) << (raw ? raw : "null");

    // In the first two calls the flag contradicts the expected result, which proves that a
    // successful unequal compare overrides it.
    EXPECT_FALSE(AscendingAfterCompare(-1, true, true));   // rows run up: sort down
    EXPECT_TRUE(AscendingAfterCompare(1, true, false));    // rows run down: sort up
    EXPECT_TRUE(AscendingAfterCompare(0, true, true));     // equal: the flag decides
    EXPECT_FALSE(AscendingAfterCompare(0, true, false));
    EXPECT_TRUE(AscendingAfterCompare(-1, false, true));   // failed compare counts as equal
}

TEST(PeriodRules, MenuInOrderWithSeparators)
{
    const auto items = PeriodMenuItems({2006, 2007});
    // Years, quarters, months, date choice and all bookings, with four separators between them,
    // give 24 items. Months therefore start at index 8, and March sits at 10.
    ASSERT_EQ(items.size(), 2u + 1 + 4 + 1 + 12 + 1 + 1 + 1 + 1);
    // A year's id is 23100 plus the year, here 25106; quarters and months count from zero above
    // 21000 and 22000.
    EXPECT_EQ(items[0].id, 23100 + 2006);
    EXPECT_EQ(items[1].text, "2007");
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].id, 21000);
    EXPECT_EQ(items[3].text, "1. Quartal");
    EXPECT_EQ(items[10].text, "M\xE4rz");
    EXPECT_EQ(items[8].id, 22000);
    EXPECT_EQ(items[19].id, 22011);
    EXPECT_EQ(items[21].text, "Datumsauswahl...");
    EXPECT_EQ(items[21].id, 23000);
    EXPECT_EQ(items[23].text, "Alle Buchungen");
    EXPECT_EQ(items[23].id, 24000);
}

// One selection runs through all steps, so each expectation builds on the choices before it and
// the order cannot be changed freely.
TEST(PeriodRules, CommandsChangeTheSelectionAsTheMenuPromises)
{
    CDateSelection s;
    s.m_Jahre = {2005, 2006, 2007};
    // A quarter while "Alle Buchungen" is active takes the highest year.
    ASSERT_TRUE(s.m_ShowAll);
    // 21001 is the second quarter: ids count from zero, m_Quartal from one, and -1 means none.
    ASSERT_TRUE(ApplyPeriodChoice(s, 21001));
    EXPECT_EQ(s.m_Jahr, 2007);
    EXPECT_EQ(s.m_Quartal, 2);
    EXPECT_FALSE(s.m_ShowAll);
    EXPECT_EQ(s.GetText(false), "2. Quartal 2007");
    // A year after a quarter keeps the quarter.
    ASSERT_TRUE(ApplyPeriodChoice(s, 23100 + 2006));
    EXPECT_EQ(s.GetText(false), "2. Quartal 2006");
    EXPECT_TRUE(PeriodItemChecked(s, 23100 + 2006));
    EXPECT_FALSE(PeriodItemChecked(s, 23100 + 2007));
    EXPECT_TRUE(PeriodItemChecked(s, 21001));
    // The same quarter again clears it.
    ASSERT_TRUE(ApplyPeriodChoice(s, 21001));
    EXPECT_EQ(s.m_Quartal, -1);
    EXPECT_EQ(s.GetText(false), "2006");
    // A month clears the quarter; the range is the month.
    ApplyPeriodChoice(s, 21000);
    // 22002 is the third month. The quarter chosen just before gives this step something to clear,
    // and the year 2006 is still the one picked earlier.
    ApplyPeriodChoice(s, 22002);
    EXPECT_EQ(s.m_Quartal, -1);
    s.ComputeRange();
    EXPECT_EQ(zlv::FormatDateDMY(s.m_Start), "01.03.2006");
    EXPECT_EQ(zlv::FormatDateDMY(s.m_Ende), "31.03.2006");
    EXPECT_EQ(s.GetText(false), "M\xE4rz 2006");
    // A user range, then all bookings.
    ApplyUserRange(s, LocalDay(3, 2, 2006), LocalDay(9, 4, 2006));
    EXPECT_TRUE(PeriodItemChecked(s, 23000));
    EXPECT_EQ(s.GetText(false), "03.02.2006-09.04.2006");
    ApplyShowAll(s);
    EXPECT_TRUE(PeriodItemChecked(s, 24000));
    EXPECT_FALSE(PeriodItemChecked(s, 23000));
    EXPECT_EQ(s.GetText(false), "Alle Buchungen");
    // The date choice needs two dates, which an id cannot carry, so it is refused here and goes
    // through ApplyUserRange. The year 1800 is not among m_Jahre.
    EXPECT_FALSE(ApplyPeriodChoice(s, 23000));
    EXPECT_FALSE(ApplyPeriodChoice(s, 23100 + 1800));
    EXPECT_STREQ(BookingModeCaption(true), "Buchen im Stapel");
    EXPECT_STREQ(BookingModeCaption(false), "Buchen im Journal");
}

// With both quarter and month set, the text follows the quarter but the range follows the month.
// The fields are set directly because choosing a month through ApplyPeriodChoice would clear the
// quarter.
TEST(PeriodRules, MonthAndQuarterFromAnOldProfile)
{
    CDateSelection s;
    s.m_Jahr = 2007;
    s.m_Quartal = 3;
    s.m_Monat = 2;
    // A new selection starts with everything shown, so this has to be switched off for quarter and
    // month to count.
    s.m_ShowAll = false;
    s.ComputeRange();
    EXPECT_EQ(s.GetText(false), "3. Quartal 2007");
    EXPECT_EQ(zlv::FormatDateDMY(s.m_Start), "01.02.2007");
    EXPECT_EQ(zlv::FormatDateDMY(s.m_Ende), "28.02.2007");
}
