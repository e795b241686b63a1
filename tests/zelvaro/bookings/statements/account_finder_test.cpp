// The rule list: the matcher table, loading and saving (round trip, the
// finance list, repeats, what leaves the keyword texts) and the assignment
// of counter accounts from rules and booking texts.
#include <gtest/gtest.h>

#include "zelvaro/bookings/statements/account_finder.h"

namespace {

using namespace zelvaro::statements;

CKontoFinderData Rule(int bank, int number, int income, int flags, const char* keywords)
{
    CKontoFinderData r;
    r.m_Bank = bank;
    r.m_Kontonummer = number;
    r.m_Einnahme = income;
    r.m_Flags = flags;
    r.m_Stichworte = keywords;
    return r;
}

TEST(AccountFinderTest, MatcherTable)
{
    CKontoFinder finder;
    finder.AddKontoFinderRegel(Rule(0, 4210, 0, 1, "MIETE;Pacht"));
    finder.AddKontoFinderRegel(Rule(0, 4920, 0, 4, "telekom"));
    finder.AddKontoFinderRegel(Rule(1, 4530, 0, 0, "Shell"));
    finder.AddKontoFinderRegel(Rule(0, 8400, 1, 4, "Honorar;"));
    finder.AddKontoFinderRegel(Rule(0, 4980, 0, 0, "   ;;"));
    finder.AddKontoFinderRegel(Rule(0, 4650, 0, 0, "Stra\xDF" "e;m\xFC" "ller"));
    finder.AddKontoFinderRegel(Rule(0, 4211, 0, 0, "Miete Januar"));
    struct Case {
        const char* text;
        bool income;
        int bank;
        int number;   // 0: no rule
    } cases[] = {
        {"Pacht f\xFCr Mai", false, 0, 4210},     // second keyword, other case
        {"Miete Januar", false, 0, 4210},         // the earlier rule wins
        {"TELEKOM Rechnung", false, 0, 4920},
        {"Telekom Gutschrift", true, 0, 0},       // flag 4: directions differ
        {"Miete zur\xFC" "ck", true, 0, 4210},     // no flag 4: direction does not matter
        {"Shell Tanken", false, 0, 0},            // a rule of another bank
        {"Shell Tanken", false, 1, 4530},
        {"Honorar Meier", true, 0, 8400},
        {"Zinsen", true, 0, 0},                   // "Honorar;" does not match everything
        {"   ", false, 0, 0},                     // blank keywords match nothing
        {"M\xDCLLER GmbH", false, 0, 4650},       // umlauts fold
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CKontoFinderData out = Rule(9, 1, 0, 0, "unchanged");
        const bool found = finder.FindKontoFinderRegel(c.text, c.income, c.bank, out);
        EXPECT_EQ(found, c.number != 0);
        EXPECT_EQ(out.m_Kontonummer, c.number != 0 ? c.number : 1);
        if (found) {
            EXPECT_GT(out.m_Id, 0);
        }
    }
}

TEST(AccountFinderTest, IdsAddAndRemove)
{
    CKontoFinder finder;
    CKontoFinderData mine = Rule(0, 4210, 0, 1, "Miete");
    finder.AddKontoFinderRegel(mine);
    finder.AddKontoFinderRegel(mine);
    EXPECT_EQ(mine.m_Id, -1);
    ASSERT_EQ(finder.Regeln().size(), 2u);
    const int first = finder.Regeln()[0].m_Id, second = finder.Regeln()[1].m_Id;
    EXPECT_EQ(second, first + 1);
    finder.RemoveKontoFinderRegel(mine);   // id -1 removes nothing
    EXPECT_EQ(finder.Regeln().size(), 2u);
    CKontoFinderData found;
    ASSERT_TRUE(finder.FindKontoFinderRegel("Miete", false, 0, found));
    finder.RemoveKontoFinderRegel(found);
    ASSERT_EQ(finder.Regeln().size(), 1u);
    EXPECT_EQ(finder.Regeln()[0].m_Id, second);
}

TEST(AccountFinderTest, LoadSaveLoadKeepsEveryRule)
{
    const std::string stored[] = {
        // An empty finance list: its empty first line keeps the first rule a rule.
        "\n0|4210|0|5|Miete;Pacht\n1|4530|1|6|Shell\n",
        "0;1200;1;1000;\n0|4210|0|5|Miete\n0|4211|0|5|Miete Januar\n",
        "\n",
    };
    for (const std::string& text : stored) {
        SCOPED_TRACE(text);
        CKontoFinder finder;
        finder.LoadRegeln(text);
        const std::string saved = finder.SaveRegeln();
        EXPECT_EQ(saved, text);
        CKontoFinder again;
        again.LoadRegeln(saved);
        ASSERT_EQ(again.Regeln().size(), finder.Regeln().size());
        for (size_t i = 0; i < finder.Regeln().size(); ++i) {
            const CKontoFinderData &a = finder.Regeln()[i], &b = again.Regeln()[i];
            EXPECT_EQ(std::tie(a.m_Bank, a.m_Kontonummer, a.m_Einnahme, a.m_Flags, a.m_Stichworte),
                      std::tie(b.m_Bank, b.m_Kontonummer, b.m_Einnahme, b.m_Flags, b.m_Stichworte));
        }
        EXPECT_EQ(again.Finanzkonten(), finder.Finanzkonten());
    }
}

TEST(AccountFinderTest, LoadingEdgeCases)
{
    CKontoFinder finder;
    finder.LoadRegeln("  0 ;; 1200 ; 3;1800 ; 4 \r\n"
                      " 0 | 4210 | 7 | 5 |  Miete \n"
                      "0|4210|1|5|Miete\n"            // exact repeat (income 7 reads as 1)
                      "0|4210|1|5|Miete Januar\n"     // shares a keyword: the user's own rule, kept
                      "0|4210|1\n"                    // too few parts
                      "x|y|z|w|Zins\n");              // non-numbers read as 0
    EXPECT_EQ(finder.Finanzkonten(), (std::vector<std::string>{"0", "1200", "3", "1800", "4"}));
    EXPECT_EQ(finder.FinanzkontoFuerBank(3), 1800);
    EXPECT_EQ(finder.FinanzkontoFuerBank(4), 0);
    ASSERT_EQ(finder.Regeln().size(), 3u);
    EXPECT_EQ(finder.Regeln()[0].m_Einnahme, 1);
    EXPECT_EQ(finder.Regeln()[0].m_Stichworte, "Miete");
    EXPECT_EQ(finder.Regeln()[1].m_Stichworte, "Miete Januar");
    EXPECT_EQ(finder.Regeln()[2].m_Kontonummer, 0);
    // The lone "4" has no partner and is not written.
    EXPECT_EQ(finder.SaveRegeln().substr(0, 17), "0;1200;3;1800;\n0|");

    // Remembering finance accounts per bank.
    finder.SetFinanzkontoFuerBank(3, 1000);
    finder.SetFinanzkontoFuerBank(1, 0);      // no pair for 0
    finder.SetFinanzkontoFuerBank(2, 1200);
    EXPECT_EQ(finder.Finanzkonten(), (std::vector<std::string>{"0", "1200", "3", "1000", "2", "1200"}));

    // A keyword text with "|" and a line feed is stored without them, and
    // the list in memory loses them too.
    finder.AddKontoFinderRegel(Rule(2, 4000, 0, 4, "a|b\nc"));
    const std::string saved = finder.SaveRegeln();
    EXPECT_NE(saved.find("2|4000|0|4|abc\n"), std::string::npos);
    EXPECT_EQ(finder.Regeln().back().m_Stichworte, "abc");

    // An empty field empties both lists.
    finder.LoadRegeln("");
    EXPECT_TRUE(finder.Regeln().empty());
    EXPECT_TRUE(finder.Finanzkonten().empty());
}

TEST(AccountFinderTest, BookingTextsOverRules)
{
    CKontoFinder finder;
    finder.AddKontoFinderRegel(Rule(0, 4210, 0, 0, "Miete"));
    std::vector<CBuchDaten1> lines(4);
    lines[0].m_Buchungstext = "Miete B\xFCro";
    lines[1].m_Buchungstext = "Miete Lager Januar";
    lines[2].m_Buchungstext = "Honorar";
    lines[2].m_Einnahme = true;
    lines[3].m_Buchungstext = "Sonstiges";
    const std::vector<BookingTextTemplate> templates = {
        {"Lager", "", "4220"},
        {"Lager Januar", "", "4221"},   // later in the table: wins
        {"", "8400", "4900"},           // no name: matches nothing
        {"  ", "8400", "4900"},
        {"Honorar", "8400", ""},
        {"Sonstiges", "0", ""},         // no Soll number for an expense
    };
    AssignCounterAccounts(lines, 0, finder, templates);
    EXPECT_EQ(lines[0].m_Kontonummer, "4210");
    EXPECT_EQ(lines[0].m_BuchungstextLabel, "");
    EXPECT_EQ(lines[1].m_Kontonummer, "4221");
    EXPECT_EQ(lines[1].m_BuchungstextLabel, "Lager Januar");
    EXPECT_EQ(lines[2].m_Kontonummer, "8400");
    EXPECT_EQ(lines[2].m_BuchungstextLabel, "Honorar");
    EXPECT_EQ(lines[3].m_Kontonummer, "");
}

} // namespace
