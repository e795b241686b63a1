// The report print callback on a company with bookings: what code 1 gives
// (filter, ids, titles), that code 3 releases the list, every report type
// through the engine's print call, and reports printed into PDF files from
// the shipped set-ups, read back with poppler.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "report_fixture.h"
#include "run_tool.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/anlage_euer.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_print.h"
#include "zelvaro/reports/report_types.h"

using namespace zelvaro::reports;

namespace zlvtest {
namespace {

// Bookings, titles and paths are held in code page 1252, while the print tool's arguments and the
// text read back from the PDF are UTF-8.
std::string Utf8(const std::string& cp1252) { return zlv::utf8FromCp1252(cp1252); }

// Answers the account book's range question with account 1200 for both ends, so no dialog is
// needed, and counts how often it was asked.
class AccountRange : public ReportDialogs {
public:
    bool ChooseAccountRange(std::string& from, std::string& to, bool& all) override
    {
        ++asked;
        from = this->from;
        to = this->to;
        // With all set, the range would be ignored and the account book would cover every account.
        all = false;
        return true;
    }
    std::string from = "1200", to = "1200";
    int asked = 0;
};

class ReportPrintTest : public ReportCompanyTest {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the bookings would be written with no company open.
        if (HasFatalFailure()) return;
        // Four journal bookings and one in the Stapel, the rent of 800,00, which journal reports
        // must leave out. The expected figures further down follow from these rows, so a changed
        // amount changes them too. The literals are split after an umlaut because a hex escape
        // would otherwise take the following f or c as another digit.
        const TestBooking bookings[] = {
            {"02.01.2007", 1200, 9000, 520000, 0, false, "Er\xF6" "ffnung Bank", "EB1"},
            {"10.02.2007", 1200, 8400, 23800, 19, false, "Beratung Februar", "R1"},
            {"05.03.2007", 1000, 8300, 5350, 7, false, "B\xFC" "cher", "R2"},
            {"20.04.2007", 4930, 1200, 11900, 19, true, "Toner", "K1"},
            {"20.05.2007", 4200, 1200, 80000, 0, false, "Miete Mai", "K2", true},
        };
        for (const TestBooking& b : bookings) Write(b);
        // The tool pane's period: the year 2007.
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        period.m_Jahr = 2007;
        // With -1 for quarter and month the whole year counts: the filters run from 01.01.2007 to
        // 31.12.2007 and the titles show just "2007".
        period.m_Quartal = period.m_Monat = -1;
        period.m_UserRange = period.m_ShowAll = false;
        CEinstellungen settings;
        settings.Read(theGlobal.m_dbEinstellungen);
        // The value that <STEUERNR> expands to in the title test.
        settings[CEinstellungen::FINANZAMT_STEUERNUMMER] = "12/345/67890";
        settings.Write(theGlobal.m_dbEinstellungen);
        // The dialogs are installed as a pointer to a member of this fixture, so TearDown has to
        // take it out again before the fixture object is gone.
        InstallReportDialogs(&range);
    }
    void TearDown() override
    {
        InstallReportDialogs(nullptr);
        ReportCompanyTest::TearDown();
    }

    AccountRange range;
};

TEST_F(ReportPrintTest, CodeOneGivesFilterIdsAndTitles)
{
    // The filter is compared by its start only, so the journal rows can stop after the IM_STAPEL
    // term. An empty filterStart matches any filter and just requires that there is one. The ids
    // flag says whether the report hands over a list of record ids or selects by its filter alone.
    struct Case {
        int type;
        const char* filterStart;
        bool ids;
        const char* title2;
    } cases[] = {
        {8, "\\eval{MARKIERT|=|1};", true, "Summen - und Saldenliste in EUR , 2007"},
        {9, "", true, "Einnahme- \xDC" "berschussrechnung in EUR , 2007"},
        {22, "", true, "BWA f\xFCr den Buchungsstapel in EUR , 2007"},
        {24, "", true, "Kontobuch in EUR , 2007"},
        {0, "\\eval{BELEGDATUM|>=|01.01.2007} and \\eval{BELEGDATUM|<=|31.12.2007} and \\eval{IM_STAPEL|=|0}", false,
         "Journal ausf\xFChrlich in EUR , 2007"},
        {19, "\\eval{BELEGDATUM|>=|01.01.2007} and \\eval{BELEGDATUM|<=|31.12.2007} and \\eval{IM_STAPEL|=|1}", false,
         "Buchungsstapel vereinfacht in EUR , 2007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_nBerichtTyp = c.type;
        PrintRequest request{};
        // Empty templates hold no placeholder, so the callback has to put the default templates
        // into the request and expand those.
        request.title1Template = "";
        request.title2Template = "";
        ASSERT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_PREPARE), 1);
        ASSERT_NE(request.filter, nullptr);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(request.filter).rfind(c.filterStart, 0), 0u) << request.filter;
        EXPECT_EQ(request.ids != nullptr, c.ids);
        EXPECT_EQ(request.idCount > 0, c.ids);
        EXPECT_STREQ(request.title1Template, "<MANDANT>");
        EXPECT_STREQ(request.title2Template, "<TITEL>, <DATUMSBEREICH>");
        EXPECT_EQ(std::string(request.title1Text), theGlobal.m_FirmenName);
        EXPECT_STREQ(request.title2Text, c.title2);
        // The list is released only after the checks above have read it. The call must also answer
        // 1 for types 0 and 19, which have no list.
        EXPECT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_IDS_COPIED), 1);
        EXPECT_EQ(request.ids, nullptr);
    }
    // Six reports but one question: only the account book, type 24, works on a range of accounts.
    EXPECT_EQ(range.asked, 1);

    // A template of the set-up is kept and expanded; the tax number comes
    // from the settings.
    g_nBerichtTyp = 21;
    PrintRequest request{};
    request.title1Template = "<STEUERNR>";
    // <-> expands to nothing, but it counts as a placeholder. The title keeps its own trailing
    // blank, hence "BWA in EUR " in the check below.
    request.title2Template = "<TITEL><->";
    ASSERT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_PREPARE), 1);
    EXPECT_STREQ(request.title1Template, "<STEUERNR>");
    EXPECT_STREQ(request.title1Text, "12/345/67890");
    EXPECT_STREQ(request.title2Text, "BWA in EUR ");
    // Type 21 belongs to the evaluations with an id list, so the list is released before the
    // request is used again for the other codes.
    BerichtDruckCallback(&request, KORVAX_PRINT_IDS_COPIED);

    // Codes 0 and 2 answer false, 4 asks (the headless default cancels).
    EXPECT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_SETTINGS_OPENING), 0);
    EXPECT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_SETTINGS_CLOSED), 0);
    EXPECT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_DATE_RANGE), 0);
    // Code 3 without a list does nothing.
    EXPECT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_IDS_COPIED), 1);
}

TEST_F(ReportPrintTest, EveryReportTypePrintsThroughTheEngine)
{
    // Runs over the table itself, so a type added there is printed here without a change to this
    // test.
    for (const ReportTypeInfo& info : ReportTypes()) {
        SCOPED_TRACE(info.type);
        // Stapel and journal together are refused for the Anlage EÜR of 2007.
        const bool refused = info.type == 32;
        EXPECT_EQ(PrintReport(info.type), !refused);
        if (!refused) {
            // A successful print leaves its type in the global that the callback reads. After a
            // refusal the value is not checked.
            EXPECT_EQ(g_nBerichtTyp, info.type);
        }
    }
    // The totals-and-balances list of 2007 was computed into the 2007 accounts.
    const int32_t bank = AccountId(1200, 2007);
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 7, bank), "1");
    // 99 is in no row of the type table, so the call has to fail instead of printing.
    EXPECT_FALSE(PrintReport(99));
}

TEST_F(ReportPrintTest, ReportsPrintIntoPdfFiles)
{
    const std::string folder = zlv::makeTempFolder("zlv-report-pdf-");
    ASSERT_FALSE(folder.empty());
    // The amounts come from the bookings of SetUp. Bank account: 5200,00 + 238,00 - 119,00 =
    // 5.319,00. Income and expense count gross: 238,00 + 53,50 - 119,00 = 172,50. The BWA counts
    // net: 200,00 + 50,00 - 100,00 = 150,00. Type 13 evaluates the Stapel, so the rent appears
    // there as -800,00 and in none of these sums.
    const struct {
        int type;
        KORVAX_DB table;
        const char* file;
        std::vector<const char*> texts;
    } cases[] = {
        {8, theGlobal.m_dbKonten07, "Konten07.dbd",
         {"Summen - und Saldenliste in EUR , 2007", "Testfirma", "Bank", "8400", "Zwischensumme", "5.200,00"}},
        {9, theGlobal.m_dbEA, "EA.dbd", {"Betriebseinnahmen", "Summe Betriebsausgaben", "Betriebsergebnis", "172,50"}},
        {24, theGlobal.m_dbKassenbericht, "Kassenbericht.dbd", {"Konto '1200' (Bank)", "Summe", "5.319,00"}},
        {21, theGlobal.m_dbEA, "EA.dbd", {"BWA in EUR , 2007", "Gesamtleistung", "Gesamtkosten", "150,00"}},
        {13, theGlobal.m_dbEA, "EA.dbd", {"Einnahmen", "Miete Mai", "-800,00"}},
        {15, theGlobal.m_dbEA, "EA.dbd", {"Beratung Februar", "10.02.2007", "\xDC" "berschuss"}},
        {0, theGlobal.m_dbBuchungen, "Buchungen.dbd", {"Journal ausf\xFChrlich in EUR , 2007", "Beratung Februar", "Toner"}},
        {19, theGlobal.m_dbBuchungen, "Buchungen.dbd", {"Buchungsstapel vereinfacht", "Miete Mai", "Raumkosten"}},
        {30, theGlobal.m_dbEuer, "e\xFCr.dbd",
         {"Ausf\xFCllhilfe Anlage E\xDCR in EUR , 2007", "Konten mit Zuordnung:", "Konten ohne Zuordnung:", "8400",
          "250,00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const ReportTypeInfo* info = FindReportType(c.type);
        // This report has no evaluation of its own in the type table, so its figures are computed
        // by hand before the callback runs and before SaveAll writes the tables.
        if (c.type == 30) BerechneAnlageEUR(2007, 0);
        g_nBerichtTyp = c.type;
        PrintRequest request{};
        request.title1Template = "";
        request.title2Template = "";
        ASSERT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_PREPARE), 1);
        // The tool reads its arguments by position. An empty filter is passed as "-" so that the
        // place stays filled and the ids can follow behind it.
        std::vector<std::string> arguments = {"pdf", Utf8(theGlobal.m_FirmenPath + c.file), info->setup,
                                              std::to_string(info->rowFormatField), std::to_string(info->flags),
                                              folder + std::to_string(c.type) + ".pdf",
                                              Utf8(request.title1Text), Utf8(request.title2Text),
                                              *request.filter ? std::string(request.filter) : std::string("-")};
        // The ids are turned into text here because the next call releases the list they come
        // from.
        for (int32_t i = 0; i < request.idCount; ++i) arguments.push_back(std::to_string(request.ids[i]));
        BerichtDruckCallback(&request, KORVAX_PRINT_IDS_COPIED);
        // The print tool is a process of its own and reads the table files, so everything computed
        // so far has to be on disk before it starts.
        ASSERT_TRUE(theGlobal.SaveAll());

        int exitCode = -1;
        // The tool's output is shown only when it fails; the report itself goes into the PDF.
        const std::string output = RunTool(std::string(ZLV_PROGRAM_DIR) + "/reportprint", arguments, &exitCode);
        ASSERT_EQ(exitCode, 0) << output;
        const std::string pdf = folder + std::to_string(c.type) + ".pdf";
        // -layout keeps the printed rows together as text lines, and the final "-" sends the text
        // to standard output.
        const std::string text = RunTool("pdftotext", {"-layout", pdf, "-"});
        for (const char* expected : c.texts)
            EXPECT_NE(text.find(zlv::utf8FromCp1252(expected)), std::string::npos) << expected << "\n" << text;
        // When the variable names a folder, the PDF is copied there before the temporary folder is
        // removed.
        if (const char* keep = getenv("ZLV_KEEP_REPORT_PDF"))
            RunTool("cp", {pdf, std::string(keep) + "/" + std::to_string(c.type) + ".pdf"});
    }
    zlv::removeTree(folder);
}

// The journal print-outs count a split booking once: its parts are the
// postings, each shown with the account it takes from the main booking;
// the totals are those of the postings, and no amount touches its neighbour.
TEST_F(ReportPrintTest, JournalPrintOutsCountASplitBookingOnce)
{
    // A split main with an open Soll side. Its 13.986,50 is the sum of the two parts below,
    // 11.900,00 + 2.086,50, so counting main and parts together would double that amount.
    Write({"25.04.2007", 0, 1200, 1398650, 0, false, "Sammel\xFC" "berweisung", "K3", false, false, -1, true});
    // The main is the booking written last, and the parts refer to it by this index. It must be
    // taken before the parts are written.
    const int main = static_cast<int>(written.size()) - 1;
    Write({"25.04.2007", 4930, 0, 1190000, 19, true, "Druckerpatronen", "K3", false, false, main});
    Write({"25.04.2007", 4200, 0, 208650, 0, false, "Nebenkosten", "K3", false, false, main});
    // Six postings remain without the Stapel booking and the split main. In cents they give
    // 1763650 net and 196050 tax, together the gross of 1959700.
    long long gross = 0, net = 0, tax = 0;
    for (const WrittenBooking& w : written)
        if (!w.spec.stapel && !w.spec.splitHead) {
            gross += w.spec.gross;
            net += w.net;
            tax += w.tax;
        }
    auto amount = [](long long cents) { return Utf8(zelvaro::CentsDisplay(cents, true)); };

    const std::string folder = zlv::makeTempFolder("zlv-journal-pdf-");
    ASSERT_FALSE(folder.empty());
    // Both are journals with the same filter. They differ in the set-up, and the simplified one,
    // 18, has a tax column as well.
    for (int type : {0, 18}) {
        SCOPED_TRACE(type);
        const ReportTypeInfo* info = FindReportType(type);
        g_nBerichtTyp = type;
        PrintRequest request{};
        request.title1Template = "";
        request.title2Template = "";
        // These types select by filter and return no ids, so no release call follows.
        ASSERT_EQ(BerichtDruckCallback(&request, KORVAX_PRINT_PREPARE), 1);
        ASSERT_TRUE(theGlobal.SaveAll());
        const std::string pdf = folder + "/" + std::to_string(type) + ".pdf";
        int exitCode = -1;
        const std::string output = RunTool(std::string(ZLV_PROGRAM_DIR) + "/reportprint",
                                           {"pdf", Utf8(theGlobal.m_FirmenPath + "Buchungen.dbd"), info->setup,
                                            std::to_string(info->rowFormatField), std::to_string(info->flags), pdf,
                                            Utf8(request.title1Text), Utf8(request.title2Text), request.filter},
                                           &exitCode);
        ASSERT_EQ(exitCode, 0) << output;
        if (const char* keep = getenv("ZLV_KEEP_REPORT_PDF"))
            RunTool("cp", {pdf, std::string(keep) + "/journal" + std::to_string(type) + ".pdf"});
        const std::string text = RunTool("pdftotext", {"-layout", pdf, "-"});
        // The sum row: the net and gross totals of the postings (and the
        // tax for the simplified journal), each a word of its own.
        std::string sumLine;
        // Goes through all hits and keeps the line of the last one, as the sum row stands at the
        // end. The step of 5 is the length of "Summe".
        for (size_t at = 0; (at = text.find("Summe", at)) != std::string::npos; at += 5) {
            // On the first line rfind finds no line break and returns npos; adding 1 wraps that to
            // 0, the start of the text.
            const size_t start = text.rfind('\n', at) + 1;
            sumLine = text.substr(start, text.find('\n', at) - start);
        }
        std::vector<std::string> words;
        for (size_t i = 0; i < sumLine.size();) {
            const size_t begin = sumLine.find_first_not_of(' ', i);
            if (begin == std::string::npos) break;
            // The last word has no blank behind it; the minimum turns npos into the end of the
            // line, which also ends the loop.
            const size_t end = std::min(sumLine.find(' ', begin), sumLine.size());
            words.push_back(sumLine.substr(begin, end - begin));
            i = end;
        }
        // The whole word list is compared, not single amounts. Two amounts printed without a gap
        // would be read as one word, and the lists would differ.
        std::vector<std::string> want = {"Summe", amount(net)};
        if (type == 18) want.push_back(amount(tax));
        want.push_back(amount(gross));
        EXPECT_EQ(words, want) << text;
        // Neighbouring amounts keep a gap of at least 2 points (0,7 mm).
        struct Word {
            double xMin, yMin, xMax;
            std::string text;
        };
        std::vector<Word> amounts;
        const std::string boxes = RunTool("pdftotext", {"-bbox", pdf, "-"});
        // -bbox lists each word with the corners of its box in points. Moving on by one character
        // is enough to get past the current hit, even when its numbers can't be read.
        for (size_t at = 0; (at = boxes.find("<word xMin=\"", at)) != std::string::npos; ++at) {
            Word w{};
            if (std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\"", &w.xMin, &w.yMin,
                            &w.xMax) != 3)
                continue;
            const size_t open = boxes.find('>', at) + 1;
            w.text = boxes.substr(open, boxes.find('<', open) - open);
            // The decimal comma picks out the amounts; dates and account numbers have none.
            if (w.text.find(',') != std::string::npos) amounts.push_back(w);
        }
        // With too few words found, the gap check below would pass without having compared
        // anything.
        ASSERT_GT(amounts.size(), 10u);
        // Only words next to each other in the output are compared, and only when they stand in
        // the same row, less than 1 point apart in height, and from left to right. The gap runs
        // from the right edge of one to the left edge of the next: 300.0 and 301.5 leave 1.5 and
        // fail.
        for (size_t i = 1; i < amounts.size(); ++i)
            if (std::abs(amounts[i].yMin - amounts[i - 1].yMin) < 1 && amounts[i].xMin > amounts[i - 1].xMin) {
                EXPECT_GE(amounts[i].xMin - amounts[i - 1].xMax, 2.0) << amounts[i - 1].text << " " << amounts[i].text;
            }
        // Every posting once, the parts with the bank as counter account.
        EXPECT_EQ(text.find(Utf8("Sammel\xFC" "berweisung")), std::string::npos) << text;
        for (const char* part : {"Druckerpatronen", "Nebenkosten"}) {
            const size_t at = text.find(part);
            ASSERT_NE(at, std::string::npos) << text;
            // Takes the rest of the row from the booking text on. The parts were written without a
            // Haben account, so a 1200 found there has to come from the main booking.
            const std::string line = text.substr(at, text.find('\n', at) - at);
            EXPECT_NE(line.find("1200"), std::string::npos) << line;
        }
    }
    zlv::removeTree(folder);
}

} // namespace
} // namespace zlvtest
