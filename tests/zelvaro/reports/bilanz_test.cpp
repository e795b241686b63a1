// The balance sheet and GUV of a double-entry company whose books balance,
// checked against balances summed from the raw bookings; the clamp of a
// position on the other side and its warning; a missing template.
#include <map>

#include "platform/file_lookup.h"
#include "report_fixture.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/bilanz.h"

using namespace zelvaro::reports;

namespace zlvtest {
namespace {

// Sums stay in whole cents and are divided only for the text, so the comparisons are free of
// rounding: 497250 becomes "4.972,50".
std::string Amount(long long cents) { return zelvaro::FormatNumber(cents / 100.0, 2, true, true); }

// Every test starts from the same small set of bookings, and Rows reads back what the last
// calculation left in the balance table.
class BilanzTest : public ReportCompanyTest {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        // A fatal failure in the base SetUp returns only from there, so it has to be asked for
        // before anything is written.
        if (HasFatalFailure()) return;
        // Needed per test: the missing-template test can fail as intended only if no mapping is
        // left over from an earlier test in the same process.
        ResetBilanzMapping();
        // The values are date, Soll, Haben, gross cents, VAT rate, whether the VAT lies on the
        // Soll side, text, receipt and Stapel flag. Without the Stapel booking the bank ends at
        // 520000 + 23800 - 11900 - 40000 = 491900 and the cash at 5350.
        const TestBooking bookings[] = {
            {"02.01.2007", 1200, 9000, 520000, 0, false, "Er\xF6" "ffnung Bank", "EB1"},
            {"02.01.2007", 9000, 880, 520000, 0, false, "Er\xF6" "ffnung Kapital", "EB2"},
            {"10.02.2007", 1200, 8400, 23800, 19, false, "Beratung", "R1"},
            {"05.03.2007", 1000, 8300, 5350, 7, false, "B\xFC" "cher", "R2"},
            {"20.04.2007", 4930, 1200, 11900, 19, true, "Toner", "K1"},
            {"30.04.2007", 4200, 1200, 40000, 0, false, "Miete", "K2"},
            {"15.05.2007", 4200, 1200, 99900, 0, false, "Stapel", "S1", true},
        };
        for (const TestBooking& b : bookings) Write(b);
    }

    // Text (without tabs) to amount text of the rows.
    std::map<std::string, std::string> Rows()
    {
        std::map<std::string, std::string> rows;
        zlv::IdList list;
        zlv::ListEntries(theGlobal.m_dbBilanz, nullptr, list);
        for (int32_t id : list) {
            std::string text = Value(theGlobal.m_dbBilanz, 0, id);
            // For a text that is empty or holds tabs alone, find_first_not_of gives npos, and
            // erase then clears the whole string; the row is skipped below.
            text.erase(0, text.find_first_not_of('\t'));
            const std::string amount = Value(theGlobal.m_dbBilanz, 1, id);
            // A subgroup heading without amount may carry the position's text.
            if (!text.empty() && (!rows.count(text) || !amount.empty())) rows[text] = amount;
        }
        return rows;
    }
};

TEST_F(BilanzTest, AktivaEqualPassivaAndAgreeWithTheBalances)
{
    // Reference: the journal bookings of 2007 summed by hand.
    long long bank = 0, cash = 0, vat = 0, income = 0, expense = 0;
    for (const WrittenBooking& w : written) {
        // Stapel bookings are not in the journal; counting the 99900 would spoil both the bank and
        // the expense.
        if (w.spec.stapel) continue;
        const int s = w.spec.soll, h = w.spec.haben;
        if (s == 1200) bank += w.spec.gross;
        if (h == 1200) bank -= w.spec.gross;
        if (s == 1000) cash += w.spec.gross;
        if (h == 8400 || h == 8300) {
            income += w.net;
            // Output tax adds and input tax subtracts: 3800 + 350 - 1900 = 2250 owed.
            vat += w.tax;
        }
        if (s == 4930 || s == 4200) {
            expense += w.net;
            vat -= w.tax;
        }
    }
    const BilanzResult r = BerechneBilanz(0, Day(1, 1, 2007), Day(31, 12, 2007), {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.leftOut.empty());
    EXPECT_EQ(r.aktiva, bank + cash);
    // Worked through: income 25000 less expense 50000 gives -25000, and 520000 capital - 25000 +
    // 2250 VAT = 497250, the same as bank plus cash.
    EXPECT_EQ(r.passiva, r.aktiva) << "the books balance";
    EXPECT_EQ(r.guv, income - expense);

    const auto all = Rows();
    // A missing row is reported by its text and read as empty, so the remaining rows are still
    // checked; at() would throw and end the test.
    auto rows = [&](const char* text) -> std::string {
        const auto it = all.find(text);
        EXPECT_NE(it, all.end()) << text;
        return it == all.end() ? "" : it->second;
    };
    EXPECT_EQ(rows("IV. Kassenbestand, Guthaben bei Kreditinstituten, Postgiro"), Amount(bank + cash));
    EXPECT_EQ(rows("Einlagen/Entnahmen"), Amount(520000));
    EXPECT_EQ(rows("V. Jahres\xFC" "berschu\xDF/Jahresfehlbetrag"), Amount(income - expense));
    EXPECT_EQ(rows("8. Sonstige Verbindlichkeiten"), Amount(vat));  // the VAT owed
    EXPECT_EQ(rows("Summe Aktiva"), Amount(r.aktiva));
    EXPECT_EQ(rows("Umsatzerl\xF6se"), Amount(income));
    EXPECT_EQ(rows("Raumkosten"), Amount(-40000));
    // The rent makes a loss: a negative Jahresüberschuß, "Verlust" without sign.
    ASSERT_LT(income - expense, 0);
    EXPECT_EQ(all.count("Gewinn"), 0u);
    EXPECT_EQ(rows("Verlust"), Amount(expense - income));
    // Corrected spellings are printed.
    EXPECT_TRUE(all.count("3. sonstige R\xFC" "ckstellungen"));
    EXPECT_TRUE(all.count("2. Technische Anlagen und Maschinen"));
}

TEST_F(BilanzTest, APositionOnTheOtherSideIsNamedInTheWarning)
{
    // A private withdrawal makes "Einlagen/Entnahmen" a debit: the layout
    // shows 0,00 there, and the warning names it with its amount.
    Write({"30.06.2007", 1800, 1200, 600000, 0, false, "Privat", "P1"});
    // The withdrawal takes the bank from 4.919,00 to -1.081,00 and "Einlagen/Entnahmen" from
    // 5.200,00 to -800,00. The cash left out with the bank is 53,50.
    const BilanzResult r = BerechneBilanz(0, Day(1, 1, 2007), Day(31, 12, 2007), {});
    ASSERT_TRUE(r.ok);
    // The bank is overdrawn: it shows among the Passiva, but the cash in the
    // same Aktiva position is left out with it.
    ASSERT_EQ(r.leftOut.size(), 2u);
    const std::string text = BilanzLeftOutText(r.leftOut);
    EXPECT_NE(text.find("Passiva: Einlagen/Entnahmen: -800,00"), std::string::npos) << text;
    EXPECT_NE(text.find("Aktiva: IV. Kassenbestand, Guthaben bei Kreditinstituten, Postgiro: 53,50"),
              std::string::npos) << text;
    EXPECT_EQ(Rows().at("2. Verbindlichkeiten gegen\xFC" "ber Kreditinstituten"), "1.081,00");

    // Only the GUV: no balance rows at all.
    const BilanzResult guv = BerechneBilanz(0, Day(1, 1, 2007), Day(31, 12, 2007), {false, true});
    ASSERT_TRUE(guv.ok);
    const auto rows = Rows();
    EXPECT_FALSE(rows.count("Aktiva:"));
    EXPECT_TRUE(rows.count("GUV:"));
}

TEST_F(BilanzTest, AMissingTemplateIsAnErrorAndNotRemembered)
{
    const std::string vorlage = GetDataSubPath(theGlobal.m_VorlagenName) + "/bilanz_skr03.dbd";
    const std::string aside = vorlage + ".weg";
    ASSERT_EQ(std::rename(zlv::fileSystemName(vorlage).c_str(), zlv::fileSystemName(aside).c_str()), 0);
    // The folder is one the test does not create, so a template cannot be had from there either
    // while the real one is renamed.
    SetTemplateSourceFolder(data + "nirgends/");
    const BilanzResult missing = BerechneBilanz(0, Day(1, 1, 2007), Day(31, 12, 2007), {});
    EXPECT_FALSE(missing.ok);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves its further wording open.
    EXPECT_EQ(missing.error.rfind("Die Installation ist unvollst\xE4ndig.", 0), 0u);
    // Back in place, the next run reads it.
    ASSERT_EQ(std::rename(zlv::fileSystemName(aside).c_str(), zlv::fileSystemName(vorlage).c_str()), 0);
    // The source folder still points nowhere, so success has to come from the restored file and
    // from the earlier failure not being kept.
    EXPECT_TRUE(BerechneBilanz(0, Day(1, 1, 2007), Day(31, 12, 2007), {}).ok);
}

} // namespace
} // namespace zlvtest

#include "platform/temp_files.h"
#include "platform/text.h"
#include "run_tool.h"
#include "zelvaro/reports/report_print.h"

namespace zlvtest {
namespace {

// Stands in for the options dialog: it notes how the two boxes were preset and returns the
// prepared answer. The references are left untouched, so accepting means taking the preset
// options.
class BilanzChoice : public ReportDialogs {
public:
    bool ChooseBilanzOptions(bool& bilanz, bool& guv) override
    {
        ++asked;
        seenBilanz = bilanz;
        seenGuv = guv;
        return answer;
    }
    bool answer = true;
    bool seenBilanz = false, seenGuv = false;
    int asked = 0;
};

TEST_F(BilanzTest, TheCommandPrintsTheBalanceSheetIntoAPdf)
{
    CDateSelection& period = theGlobal.m_Buchungszeitraum;
    period.m_Jahr = 2007;
    // With no quarter or month and both range flags off, the filter stands for the whole of 2007.
    period.m_Quartal = period.m_Monat = -1;
    period.m_UserRange = period.m_ShowAll = false;
    BilanzChoice choice;
    // Only a pointer to a local object is handed over, so it is taken back below before choice
    // goes out of scope.
    InstallReportDialogs(&choice);
    // Cancelled: nothing computed, the table emptied.
    choice.answer = false;
    EXPECT_FALSE(PrintBalanceSheet(0));
    EXPECT_TRUE(choice.seenBilanz && choice.seenGuv) << "both options start ticked";
    choice.answer = true;
    EXPECT_TRUE(PrintBalanceSheet(0));
    InstallReportDialogs(nullptr);
    // reportprint is a separate process that reads bilanz.dbd from disk, so the calculated table
    // must be saved first.
    ASSERT_TRUE(theGlobal.SaveAll());

    const std::string folder = zlv::makeTempFolder("zlv-bilanz-pdf-");
    ASSERT_FALSE(folder.empty());
    const std::string pdf = folder + "bilanz.pdf";
    // Starts as a failure, so that a run which never sets the code does not pass for a success.
    int exitCode = -1;
    const std::string printed =
        RunTool(std::string(ZLV_PROGRAM_DIR) + "/reportprint",
                {"pdf", zlv::utf8FromCp1252(theGlobal.m_FirmenPath + "bilanz.dbd"), "DruckBilanz", "2", "2", pdf,
                 "Testfirma", "Bilanz 2007", "-"},
                &exitCode);
    ASSERT_EQ(exitCode, 0) << printed;
    // The final "-" sends the text to standard output, where RunTool can pick it up; -layout keeps
    // labels and amounts in their printed arrangement.
    const std::string out = RunTool("pdftotext", {"-layout", pdf, "-"});
    for (const char* expected : {"Aktiva:", "Summe Aktiva", "Passiva:", "Summe Passiva", "GUV:", "Verlust",
                                 "4.972,50", "Einlagen/Entnahmen", "5.200,00"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    // The copy has to be taken before the temporary folder is removed.
    if (const char* keep = getenv("ZLV_KEEP_REPORT_PDF"))
        RunTool("cp", {pdf, std::string(keep) + "/bilanz.pdf"});
    zlv::removeTree(folder);
}

} // namespace
} // namespace zlvtest
