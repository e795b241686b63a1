// The print buttons of the master-data dialogs on a company made from the
// shipped templates: each list prints through the engine's print call with a
// set-up the table carries, and that set-up prints the list into a PDF
// (read back with poppler).
#include <cstdlib>

#include "../data/company_fixture.h"
#include "../reports/run_tool.h"
#include "platform/file_lookup.h"
#include "platform/text.h"
#include "zelvaro/bookings/master_data_print.h"
#include "zelvaro/data/company_rules.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;

// What the print call asked of the lists' callback.
int prepareCalls = 0;
std::string title2Seen;

// Passes the request on to MasterListPrintCallback and returns its answer unchanged, so the engine
// prints as it does with the dialogs' own callback. A plain function has no object to write to, so
// what it sees goes into the two variables above and is read after PrintTable has returned.
int32_t RecordingCallback(PrintRequest* request, int32_t code)
{
    // The real callback runs first because the title is read from the request afterwards. Reading
    // it earlier would miss a title that the callback puts there.
    const int32_t answer = MasterListPrintCallback(request, code);
    if (code == KORVAX_PRINT_PREPARE && request) {
        ++prepareCalls;
        // The text is copied, so the later comparison does not depend on the request still
        // existing. A null title is recorded as an empty string, since a std::string must not be
        // built from null.
        title2Seen = request->title2Template ? request->title2Template : "";
    }
    return answer;
}

// Goes through the table's print set-ups by index and compares the names exactly, capitals
// included. A table without set-ups gives false, and an entry without a name is skipped.
bool HasPrintSetup(KORVAX_DB table, const std::string& name)
{
    const int32_t n = theKorvaxApi.KORVAX_NumOptions(table, KORVAX_OPTION_PRINT, -1);
    for (int32_t i = 0; i < n; ++i) {
        const char* found = theKorvaxApi.KORVAX_GetOptionName(table, KORVAX_OPTION_PRINT, i, -1, nullptr, 0, 0,
                                                              nullptr, nullptr);
        if (found && name == found) return true;
    }
    return false;
}

class MasterListPrintTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The shipped Standard/ and Vorlagen/ come into the data folder.
        SetTemplateSourceFolder(zlv::engineName(std::string(ZLV_PROGRAM_DIR) + "/"));
        // Open(nullptr) names no company, so the wizard's answer has to be in place before the
        // call.
        prompts.wizard = NewCompany("Druckfirma", 0, false);
        ASSERT_TRUE(Open(nullptr));
        // The result is checked because an empty folder name would turn the PDF paths into plain
        // file names in the working directory.
        pdfFolder = zlv::makeTempFolder("zlv-stamm-pdf-");
        ASSERT_FALSE(pdfFolder.empty());
    }
    void TearDown() override
    {
        zlv::removeTree(pdfFolder);
        // The template folder is set outside the fixture object, so it is cleared here to keep it
        // from reaching the next test.
        SetTemplateSourceFolder("");
        CompanyTest::TearDown();
    }
    // The function returns void because ASSERT_EQ needs that. A failed write leaves only this
    // helper and the test goes on, so the message carries the field and the value.
    static void Set(KORVAX_DB t, int field, int32_t id, const char* v)
    {
        ASSERT_EQ(theKorvaxApi.SetData(t, field, v, id, 0, nullptr, nullptr), 1) << field << " " << v;
    }
    // The company table printed with its stored set-up into a PDF, as text;
    // the first page is kept as a picture when ZLV_KEEP_PRINT_PNG names a folder.
    std::string PrintToText(const std::string& file, const char* setup, const char* title2,
                            const std::vector<int32_t>& ids = {})
    {
        // The set-up name becomes the file name, so a second print with the same set-up in one
        // test replaces the first PDF. No separator is added, so pdfFolder has to end with one.
        const std::string pdf = pdfFolder + setup + ".pdf";
        // The tool reads its arguments by position, with the record ids last. Path and title are
        // held in code page 1252 and are converted to UTF-8 for the command line.
        std::vector<std::string> arguments = {"pdf", zlv::utf8FromCp1252(theGlobal.m_FirmenPath + file), setup, "-1",
                                              "0", pdf, "Druckfirma", zlv::utf8FromCp1252(title2), "-"};
        for (int32_t id : ids) arguments.push_back(std::to_string(id));
        // Starts at a failing value, so a run that never sets it is not taken for a success.
        int exitCode = -1;
        // The tool opens the table's file on disk, so callers have to save the company first or
        // the PDF shows old content.
        const std::string output = RunTool(std::string(ZLV_PROGRAM_DIR) + "/reportprint", arguments, &exitCode);
        EXPECT_EQ(exitCode, 0) << output;
        if (const char* keep = std::getenv("ZLV_KEEP_PRINT_PNG"))
            RunTool("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, std::string(keep) + "/" + setup});
        // The final "-" sends the text to standard output, which RunTool returns. It arrives as
        // UTF-8, so expected words with umlauts must be converted before they are searched for.
        return RunTool("pdftotext", {"-layout", pdf, "-"});
    }

    std::string pdfFolder;
};

TEST_F(MasterListPrintTest, EveryListPrintsWithItsShippedSetup)
{
    // A few rows of the user's own beside the built-in ones.
    KORVAX_DB rates = theGlobal.m_dbSteuersaetze;
    const int32_t rate = theKorvaxApi.AddRecord(rates, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    Set(rates, 1, rate, "USt. Land");
    Set(rates, 2, rate, "Durchschnittssatz Landwirtschaft");
    // Rate and date are entered in short form, "10.7" and "1.1.2007". The print is expected to
    // show "10,70" and "01.01.2007", so the formatting is tested along with the content.
    Set(rates, 3, rate, "10.7");
    Set(rates, 5, rate, "1.1.2007");
    KORVAX_DB ranges = theGlobal.m_dbBelegnummern;
    for (auto [shortName, name, counter, account] :
         {std::tuple{"KA", "Kasse Laden", "41", "1000"}, std::tuple{"SPK", "Sparkasse Musterstadt", "7", "1200"}}) {
        const int32_t id = theKorvaxApi.AddRecord(ranges, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        Set(ranges, 1, id, shortName);
        Set(ranges, 2, id, name);
        Set(ranges, 3, id, counter);
        Set(ranges, 6, id, account);
        // Field 5 links to the account by its record id, while field 6 above holds the account
        // number as text.
        Set(ranges, 5, id, std::to_string(FindKontoByNummer(account)).c_str());
    }
    KORVAX_DB texts = theGlobal.m_dbBuchungstexte;
    const int32_t text = theKorvaxApi.AddRecord(texts, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    Set(texts, 1, text, "Miete Lager");
    Set(texts, 7, text, "4210");
    Set(texts, 6, text, "1200");
    Set(texts, 2, text, std::to_string(FindKontoByNummer("4210")).c_str());
    Set(texts, 3, text, std::to_string(FindKontoByNummer("1200")).c_str());
    Set(texts, 4, text, "850");
    Set(texts, 8, text, "2007");

    // Titles and expected words are in code page 1252. A hex escape takes in every hex digit that
    // follows it, so a new word with a letter from a to f right after an escape has to be split
    // into two literals.
    struct Case {
        KORVAX_DB table;
        const char* file;
        const char* sort;
        const char* setup;
        const char* title;
        std::vector<const char*> texts;
    } cases[] = {
        {rates, "Steuersaetze.dbd", CGlobal::kSteuersaetzeView, "DruckSteuersaetze", "Steuers\xE4tze",
         {"K\xFCrzel", "g\xFCltig ab", "USt. normal", "Umsatzsteuer erm\xE4\xDFigt", "USt. Land", "10,70", "01.01.2007",
          "Durchschnittssatz Landwirtschaft"}},
        {ranges, "Belegnummern.dbd", CGlobal::kBelegnummernView, "DruckBelegnummern", "Belegnummern",
         {"Z\xE4hlerstand", "Kasse Laden", "Sparkasse Musterstadt", "41", "1200", "Bank"}},
        {texts, "Buchungstexte.dbd", CGlobal::kBuchungstexteView, "DruckBuchungstexte", "Buchungstexte",
         {"Buchungstext", "Haben-Konto", "Miete Lager", "4210", "850,00", "2007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // The shipped table carries the set-up the button prints with.
        EXPECT_TRUE(HasPrintSetup(c.table, c.setup));
        // The counter is global and would otherwise carry the calls of the previous list into this
        // one.
        prepareCalls = 0;
        // The callback has no parameter for the title, so it is set before the direct print call.
        // PrintMasterList below gets the title as an argument.
        SetMasterListTitle(c.title);
        ASSERT_EQ(theKorvaxApi.PrintTable(c.table, c.setup, nullptr, RecordingCallback, 0, nullptr, -1, 0), 1);
        EXPECT_EQ(prepareCalls, 1);
        EXPECT_EQ(title2Seen, c.title);
        // The button itself: sort by the list's setting, then print.
        EXPECT_TRUE(PrintMasterList(c.table, c.sort, c.setup, c.title));
        // Writes the rows added above to disk, where the separate print program reads them.
        ASSERT_TRUE(theGlobal.SaveAll());
        const std::string printed = PrintToText(c.file, c.setup, c.title);
        EXPECT_NE(printed.find("Druckfirma"), std::string::npos) << printed;
        for (const char* expected : c.texts)
            EXPECT_NE(printed.find(zlv::utf8FromCp1252(expected)), std::string::npos) << expected << "\n" << printed;
    }
}

TEST_F(MasterListPrintTest, ChartPrintsInNumberOrder)
{
    KORVAX_DB accounts = theGlobal.GetKontenDB(nullptr);
    ASSERT_NE(accounts, nullptr);
    EXPECT_TRUE(HasPrintSetup(accounts, "DruckKonten"));
    EXPECT_TRUE(PrintAccountChart(accounts));
    // The ids the button prints: the chart's records by number.
    int32_t count = 0;
    int32_t* ids = nullptr;
    ASSERT_EQ(theKorvaxApi.KORVAX_SortFlat(accounts, "DruckKontenPlan", &count, &ids), 1);
    // Copied before the engine's list is handed back in the next line; ids must not be used after
    // that.
    std::vector<int32_t> order(ids, ids + count);
    theKorvaxApi.GetCategoryDeleteChildList(ids);
    // A full chart has well over a hundred accounts. Without this check a nearly empty list could
    // pass as ordered.
    ASSERT_GT(order.size(), 100u);
    ASSERT_TRUE(theGlobal.SaveAll());
    // The print program needs a file name, so the table handle decides which of the two account
    // files is meant.
    const std::string file = accounts == theGlobal.m_dbKonten07 ? "Konten07.dbd" : "Konten.dbd";
    const std::string printed = PrintToText(file, "DruckKonten", "Konten", order);
    for (const char* expected : {"Konto", "Bezeichnung", "Kontentyp", "Steuersatz", "Kasse", "Neutral", "Ohne USt."})
        EXPECT_NE(printed.find(expected), std::string::npos) << expected << "\n" << printed.substr(0, 2000);
    // 1000 Kasse comes before 1200 Bank, which comes before 8400.
    const size_t kasse = printed.find("1000Kasse"), bank = printed.find("1200Bank"), revenue = printed.find("8400Erl");
    // All three must be found before they are compared: npos is the largest size_t, so a missing
    // 8400 would still count as lying after 1200.
    ASSERT_NE(kasse, std::string::npos);
    ASSERT_NE(bank, std::string::npos);
    ASSERT_NE(revenue, std::string::npos);
    EXPECT_LT(kasse, bank);
    EXPECT_LT(bank, revenue);
}

} // namespace
} // namespace zlvtest
