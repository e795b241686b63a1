// The report type table, the command mapping, filters, title templates, the
// cut at the end of 2006 and the account book's range rules.
#include <gtest/gtest.h>

#include "zelvaro/data/date_selection.h"
#include "zelvaro/reports/report_types.h"

using namespace zelvaro::reports;

namespace {

// Builds dates with the same helper as the program's date code, so the expected values are local
// dates as well.
std::time_t Day(int d, int m, int y)
{
    std::time_t t = 0;
    zlv::MakeLocalDate(d, m, y, t);
    return t;
}

TEST(ReportTypes, TableOfTypes)
{
    // One expected row per report type. The engine column names the evaluation that fills the
    // table, and the owner column says whose id list it is: the engine's, the program's or none.
    struct Row {
        int type;
        int variant;
        ReportTable table;
        const char* setup;
        int rowFormat;
        int flags;
        ReportEngine engine;
        IdOwner owner;
        const char* filter;  // with the period terms "D"
    };
    using T = ReportTable;
    using E = ReportEngine;
    using O = IdOwner;
    // The split condition drops main bookings only. An ordinary booking passes because IST_SPLIT
    // is not 1, and a part passes because it holds its main's id. A main has IST_SPLIT 1 and -1,
    // so it fails both, and its amount is not counted on top of its parts.
    const char* j = "D and \\eval{IM_STAPEL|=|0} and \\eval{INVALID|=|0} and (\\eval{IST_SPLIT|<>|1} or "
                    "\\eval{SPLITBUCHUNGS_ID|<>|-1|1});";
    const char* s = "D and \\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|0} and (\\eval{IST_SPLIT|<>|1} or "
                    "\\eval{SPLITBUCHUNGS_ID|<>|-1|1});";
    // The filter for journal and Stapel together: it differs from the other two only in leaving
    // out the IM_STAPEL term.
    const char* b = "D and \\eval{INVALID|=|0} and (\\eval{IST_SPLIT|<>|1} or \\eval{SPLITBUCHUNGS_ID|<>|-1|1});";
    // Evaluated accounts are selected by their mark. The period is not repeated here, as it has
    // already gone into the evaluation.
    const char* m = "\\eval{MARKIERT|=|1};";
    // Within each group the variant is 0 for the journal, 1 for the Stapel and 2 for both. The
    // type numbers don't follow that order everywhere: the totals-and-balances list uses 8, 4 and
    // 2.
    const Row rows[] = {
        {0, 0, T::Buchungen, "DruckDoppelteBJournal", -1, 1, E::None, O::None, j},
        {1, 1, T::Buchungen, "DruckDoppelteBJournal", -1, 1, E::None, O::None, s},
        {3, 2, T::Buchungen, "DruckDoppelteBJournal", -1, 1, E::None, O::None, b},
        {18, 0, T::Buchungen, "DruckDoppelteBJournal2", -1, 1, E::JournalVereinfacht, O::None, j},
        {19, 1, T::Buchungen, "DruckDoppelteBJournal2", -1, 1, E::JournalVereinfacht, O::None, s},
        {20, 2, T::Buchungen, "DruckDoppelteBJournal2", -1, 1, E::JournalVereinfacht, O::None, b},
        {8, 0, T::Konten, "DruckSummenUndSalden", 25, 0, E::SummenUndSalden, O::Engine, m},
        {4, 1, T::Konten, "DruckSummenUndSalden", 25, 0, E::SummenUndSalden, O::Engine, m},
        {2, 2, T::Konten, "DruckSummenUndSalden", 25, 0, E::SummenUndSalden, O::Engine, m},
        {9, 0, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {10, 1, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {11, 2, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {12, 0, T::EA, "DruckEA2", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {13, 1, T::EA, "DruckEA2", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {14, 2, T::EA, "DruckEA2", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {15, 0, T::EA, "DruckEA3", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {16, 1, T::EA, "DruckEA3", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {17, 2, T::EA, "DruckEA3", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {21, 0, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {22, 1, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {23, 2, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben, O::Engine, ""},
        {24, 0, T::Kassenbericht, "DruckKassenbericht", 13, 3, E::Kontobuch, O::Program, ""},
        {25, 1, T::Kassenbericht, "DruckKassenbericht", 13, 3, E::Kontobuch, O::Program, ""},
        {26, 2, T::Kassenbericht, "DruckKassenbericht", 13, 3, E::Kontobuch, O::Program, ""},
        {30, 0, T::Euer, "csEURView", 3, 0, E::None, O::None, ""},
        {31, 1, T::Euer, "csEURView", 3, 0, E::None, O::None, ""},
        {32, 2, T::Euer, "csEURView", 3, 0, E::None, O::None, ""},
    };
    // The loop below looks up only the types listed here; the equal size shows that the table
    // holds no further ones.
    EXPECT_EQ(ReportTypes().size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const ReportTypeInfo* info = FindReportType(r.type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->variant, r.variant);
        EXPECT_EQ(ReportVariant(r.type), r.variant);
        EXPECT_EQ(info->table, r.table);
        EXPECT_STREQ(info->setup, r.setup);
        EXPECT_EQ(info->rowFormatField, r.rowFormat);
        EXPECT_EQ(info->flags, r.flags);
        EXPECT_EQ(info->engine, r.engine);
        EXPECT_EQ(ReportIdOwner(r.type), r.owner);
        // The period terms lose trailing blanks and ";" before the rest.
        EXPECT_EQ(PrintFilter(r.type, "D ;"), r.filter);
    }
    // Numbers in the gaps of the table and outside it. They get no table entry but still a title,
    // so a caller always has a text to show.
    for (int unknown : {5, 6, 7, 27, 33, -1}) {
        EXPECT_EQ(FindReportType(unknown), nullptr);
        EXPECT_EQ(ReportTitle(unknown), "Ung\xFCltige Ausgabe in EUR ");
    }
    // The titles end in a blank. The default template puts a comma and the period behind it, which
    // gives "in EUR , 2007" in print.
    EXPECT_EQ(ReportTitle(8), "Summen - und Saldenliste in EUR ");
    EXPECT_EQ(ReportTitle(11), "Vorl\xE4ufige Einnahme- \xDC" "berschussrechnung in EUR ");
}

TEST(ReportTypes, CommandsAndToolPaneButtons)
{
    // Menu commands name a fixed type, so both columns are equal. The tool pane buttons from 10002
    // on choose by mode: 10002 gives 8 for the journal and 4 for the Stapel. No button leads to a
    // variant 2 report; those have menu commands only.
    const struct {
        int command, journalType, stapelType;
    } cases[] = {
        {32782, 0, 0},   {32830, 18, 18}, {32783, 1, 1},   {32831, 19, 19}, {32800, 3, 3},   {32832, 20, 20},
        {32814, 8, 8},   {32813, 4, 4},   {32815, 2, 2},   {32816, 9, 9},   {32817, 10, 10}, {32818, 11, 11},
        {32821, 12, 12}, {32822, 13, 13}, {32823, 14, 14}, {32824, 15, 15}, {32825, 16, 16}, {32826, 17, 17},
        {32837, 21, 21}, {32838, 22, 22}, {32839, 23, 23}, {32840, 24, 24}, {32841, 25, 25}, {32842, 26, 26},
        // "Journal" and "Stapel" ignore the Stapel mode; the others follow it.
        {10000, 0, 0},   {10001, 1, 1},   {10002, 8, 4},   {10003, 9, 10},  {10004, 12, 13}, {10005, 21, 22},
        {10006, 24, 25},
        {32863, 30, 30}, {32864, 31, 31}, {32865, 32, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(ReportTypeOfCommand(c.command, false), c.journalType);
        EXPECT_EQ(ReportTypeOfCommand(c.command, true), c.stapelType);
    }
    // A command added to the mapping without a row here makes the sizes differ.
    EXPECT_EQ(ReportCommands().size(), std::size(cases));
    EXPECT_EQ(ReportTypeOfCommand(32844, false), -1);  // the UStVA is no report of this table
}

TEST(ReportTypes, TitleTemplates)
{
    // In the order period, title, company, tax number. The title ends in a blank, as the real ones
    // do.
    const TitleValues values{"2007", "BWA in EUR ", "M\xFCller GmbH", "12/345/67890"};
    const struct {
        const char *t1, *t2;
        const char *template1, *template2;
        bool store1, store2;
        const char *text1, *text2;
    } cases[] = {
        // No placeholder (also empty): the defaults, stored back.
        {"", "", "<MANDANT>", "<TITEL>, <DATUMSBEREICH>", true, true, "M\xFCller GmbH", "BWA in EUR , 2007"},
        {"Bericht", "fest", "<MANDANT>", "<TITEL>, <DATUMSBEREICH>", true, true, "M\xFCller GmbH",
         "BWA in EUR , 2007"},
        // Only "<->": an empty title that stays in the set-up.
        {"<->", "<->", "<->", "<->", false, false, "", ""},
        // Blanks around template 1 go, around template 2 they stay.
        {" <MANDANT> ", " <TITEL> ", "<MANDANT>", " <TITEL> ", false, false, "M\xFCller GmbH", " BWA in EUR  "},
        {"<STEUERNR> <MANDANT>", "<DATUMSBEREICH><->/<DATUMSBEREICH>", "<STEUERNR> <MANDANT>",
         "<DATUMSBEREICH><->/<DATUMSBEREICH>", false, false, "12/345/67890 M\xFCller GmbH", "2007/2007"},
    };
    // The store flags are true only where a default replaced the given template. Trimming alone
    // doesn't set them: " <MANDANT> " loses its blanks, yet store1 stays false. In " <TITEL> " the
    // blank of the template follows the title's own, so the text ends in two. A placeholder may
    // occur twice, as in "2007/2007".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t1);
        const TitleResult r = MakeTitles(c.t1, c.t2, values);
        EXPECT_EQ(r.template1, c.template1);
        EXPECT_EQ(r.template2, c.template2);
        EXPECT_EQ(r.storeTemplate1, c.store1);
        EXPECT_EQ(r.storeTemplate2, c.store2);
        EXPECT_EQ(r.text1, c.text1);
        EXPECT_EQ(r.text2, c.text2);
    }
    // A value that holds a placeholder is not expanded again.
    EXPECT_EQ(ExpandTitle("<MANDANT>", {"", "", "<TITEL>", ""}), "<TITEL>");
}

TEST(ReportTypes, CutAtTheEndOf2006)
{
    // A cut needs a start in 2006 or earlier and an end in 2007 or later. A period that ends
    // exactly on 31.12.2006 or starts on 01.01.2007 lies on one side and stays as it is.
    const struct {
        std::time_t from, to;
        bool cut;
    } cases[] = {
        {Day(1, 7, 2006), Day(30, 6, 2007), true},
        {Day(1, 10, 2005), Day(31, 1, 2008), true},
        {Day(1, 1, 2006), Day(31, 12, 2006), false},
        {Day(1, 1, 2007), Day(31, 12, 2008), false},
        {Day(1, 1, 2005), Day(31, 12, 2006), false},
    };
    for (const auto& c : cases) {
        // The function writes the new end into its argument, so each case works on a copy.
        std::time_t to = c.to;
        EXPECT_EQ(CutAtEnd2006(c.from, to), c.cut);
        // 01.07.2006 to 30.06.2007 must end on 31.12.2006 afterwards. Without a cut the end may
        // not change at all.
        EXPECT_EQ(to, c.cut ? Day(31, 12, 2006) : c.to);
    }
}

TEST(ReportTypes, KontobuchAccountRanges)
{
    // An empty side takes the value of the other, and a reversed pair is swapped: "4000" and
    // "1200" give 1200 to 4000. The smallest account is 1, so "0" becomes 1. Text is read up to
    // the first character that is no digit, "12ab" as 12. With all set, the input is ignored and 1
    // to 100000 applies; without it, two empty sides are refused.
    const struct {
        const char *from, *to;
        bool all;
        bool ok;
        long first, last;
    } cases[] = {
        {"0", "", false, true, 1, 1},
        {"4000", "1200", false, true, 1200, 4000},
        {"1200", "", false, true, 1200, 1200},
        {"", "8400", false, true, 8400, 8400},
        {"", "", false, false, 0, 0},
        {"", "", true, true, 1, 100000},
        {"1200", "1300", true, true, 1, 100000},
        {"12ab", "13", false, true, 12, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "/" + c.to);
        long first = -1, last = -1;
        EXPECT_EQ(KontobuchRange(c.from, c.to, c.all, first, last), c.ok);
        // After a refusal the two ends mean nothing, so they are compared only for accepted
        // ranges.
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

TEST(ReportTypes, ModesOfTheIncomeExpenseEvaluation)
{
    // The mode goes with the print set-up: 0 for DruckEA, which the income-expense statement and
    // the BWA share, 2 for DruckEA2 and 1 for DruckEA3. The variant makes no difference here.
    for (int t : {9, 10, 11, 21, 22, 23}) EXPECT_EQ(EvaluationMode(t), 0) << t;
    for (int t : {12, 13, 14}) EXPECT_EQ(EvaluationMode(t), 2) << t;
    for (int t : {15, 16, 17}) EXPECT_EQ(EvaluationMode(t), 1) << t;
}

} // namespace
