// The asset print-outs: the plan print table holds the rows shown, once
// each however often it is printed, and prints into a PDF with its shipped
// set-up; the asset list prints the values of the rebuild.
#include "../../reports/run_tool.h"
#include "asset_fixture.h"
#include "platform/file_lookup.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "zelvaro/bookings/assets/afa_bookings.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/bookings/assets/asset_print.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;
namespace af = zelvaro::bookings::assetfield;

// Counts plain substrings, those inside longer numbers included: "150,00" is also found in
// "1.150,00". Choose the values to count with that in mind.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class AssetPrintTest : public AssetCompanyTest {
protected:
    void SetUp() override
    {
        AssetCompanyTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this line the
        // company would be opened on a folder that was not prepared.
        if (HasFatalFailure()) return;
        OpenCompany(GetParam());
        pdfFolder = zlv::makeTempFolder("zlv-afa-pdf-");
    }
    void TearDown() override
    {
        zlv::removeTree(pdfFolder);
        AssetCompanyTest::TearDown();
    }
    // The table printed with its stored set-up, as text.
    std::string PrintToText(const std::string& table, const char* setup, const char* title)
    {
        const std::string pdf = pdfFolder + "/" + setup + ".pdf";
        // Starts at a failing value, so the check below cannot pass on an exit code that was never
        // set.
        int exitCode = -1;
        const std::string output = RunTool(std::string(ZLV_PROGRAM_DIR) + "/reportprint",
                                           {"pdf", zlv::utf8FromCp1252(table), setup, "-1", "0", pdf, title, "", "-"},
                                           &exitCode);
        EXPECT_EQ(exitCode, 0) << output;
        // The option -layout keeps the columns of a row on one line, and the last "-" sends the
        // text to the output instead of a file.
        return RunTool("pdftotext", {"-layout", pdf, "-"});
    }
    std::string pdfFolder;
};

TEST_P(AssetPrintTest, PlanRowsPrintedOnce)
{
    const std::vector<PlanRowTexts> rows = PlanTexts(BerechneAfaPlan(15, 7, 2007, 5, 1000.00, false, false));
    ASSERT_EQ(rows.size(), 6u);
    // A first print with other rows, then the plan: only the plan's rows stay.
    ASSERT_TRUE(PrintAfaPlan(PlanTexts(BerechneAfaPlan(1, 1, 2005, 3, 999.00, true, false)), theGlobal.m_VorlagenPath));
    ASSERT_TRUE(PrintAfaPlan(rows, theGlobal.m_VorlagenPath));
    ASSERT_TRUE(PrintAfaPlan(rows, theGlobal.m_VorlagenPath));
    const std::string table = theGlobal.m_VorlagenPath + kPlanPrintFile;
    KORVAX_DB db = theKorvaxApi.OpenDB(table.c_str());
    ASSERT_NE(db, nullptr);
    zlv::IdList records;
    ASSERT_TRUE(zlv::ListEntries(db, nullptr, records));
    // Fatal, because the lines below read the records by index. Field numbers follow the order of
    // the row texts: 0 is the year, 2 the method, 5 the residual value. Record 3 is 2010, the
    // first linear year.
    ASSERT_EQ(records.count, 6);
    EXPECT_EQ(Value(db, 0, records.ids[0]), "2007");
    EXPECT_EQ(Value(db, 2, records.ids[3]), "Linear");
    EXPECT_EQ(Value(db, 5, records.ids[5]), "0.00");
    // Closed before the print, where a separate process opens the same table.
    theKorvaxApi.CloseDB(db);

    const std::string text = PrintToText(table, kPlanPrintSetup, "Abschreibungsplan");
    EXPECT_EQ(Count(text, "Degressiv"), 3u) << text;
    EXPECT_EQ(Count(text, "Linear"), 3u) << text;
    // 150,00 is AfA and cumulated AfA of 2007; the AfA column's sum is 1.000,00.
    EXPECT_EQ(Count(text, "150,00"), 2u) << text;
    // Each value belongs to one cell: 255,00 is the AfA of 2008, 178,50 that of 2009, 583,50 the
    // cumulated AfA of 2009 and 249,90 the residual value of 2010. Rows printed twice would double
    // them.
    for (const char* value : {"255,00", "178,50", "583,50", "249,90", "2012"})
        EXPECT_EQ(Count(text, value), 1u) << value << "\n" << text;
    // 2005 was the first year of the plan printed before; finding it would mean old rows had
    // stayed.
    EXPECT_EQ(Count(text, "2005"), 0u);
    EXPECT_NE(text.find("Abschreibungsplan"), std::string::npos);
}

TEST_P(AssetPrintTest, AssetListShowsTheValuesOfTheRebuild)
{
    // Not linear, so 2007 takes six months of 30 %, which is 150, and 2008 takes 30 % of 850,
    // which is 255. The residual value of 595,00 looked for below is 1000 less both.
    AddAsset({{af::Datum, "15.07.2007"}, {af::Titel, "Kopierer"}, {af::Jahre, "5"}, {af::Betrag, "1000"},
              {af::BetragNetto, "1000.00"}, {af::Anlagekonto, GetParam() ? "690" : "490"},
              {af::Konto, GetParam() ? "1800" : "1200"}, {af::Brutto, "0"}, {af::Steuern, "19.0"},
              {af::Erinnerungswert, "0"}});
    // Linear: 2400 over 120 months is 20 a month. March to May make 60, and the remaining 2340
    // leave the books with action 3.
    AddAsset({{af::Datum, "01.03.2008"}, {af::Titel, "Regal"}, {af::Jahre, "10"}, {af::Betrag, "2400"},
              {af::BetragNetto, "2400.00"}, {af::Anlagekonto, GetParam() ? "690" : "490"},
              {af::Konto, GetParam() ? "1800" : "1200"}, {af::Brutto, "0"}, {af::Steuern, "19.0"},
              {af::Linear, "1"}, {af::Erinnerungswert, "0"}, {af::Aktion, "3"}, {af::DatumAktion, "31.05.2008"},
              {af::Aktionsname, ActionName(3)}});
    EXPECT_TRUE(PrintAssetList(Day(31, 12, 2008)).empty());
    // The tool reads anlagen.dbd from disk in its own process, so the changes must be saved before
    // it starts.
    ASSERT_TRUE(theGlobal.SaveAll());
    const std::string text = PrintToText(theGlobal.m_FirmenPath + "anlagen.dbd", kAssetListSetup, "Anlagen");
    EXPECT_EQ(Count(text, "Kopierer"), 1u) << text;
    EXPECT_EQ(Count(text, "Regal"), 1u) << text;
    EXPECT_NE(text.find("595,00"), std::string::npos) << text;
    // Scrapped on 31.05.2008: three months of 20.00 booked, 2,340.00 went out.
    EXPECT_NE(text.find("2.340,00"), std::string::npos) << text;
    // The title is held in Windows-1252 while pdftotext writes UTF-8, so it is converted before
    // the search.
    EXPECT_NE(text.find(zlv::utf8FromCp1252("Au\xDF" "erplanm\xE4\xDF" "ige Verschrottung")), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Charts, AssetPrintTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "SKR04" : "SKR03"; });

} // namespace
} // namespace zlvtest
