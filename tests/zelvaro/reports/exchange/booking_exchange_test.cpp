// The booking import's link callback, the import and export commands on a
// company from the shipped templates: the tax keys the export writes, the
// accounts the user created, and what the user is told when the merge
// library cannot do the work.
#include <sys/stat.h>

#include "exchange_fixture.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/booking_exchange.h"

using namespace zelvaro::exchange;

namespace zlvtest {
namespace {

class ImportCallbackTest : public testing::Test {
protected:
    void SetUp() override
    {
        zlv::installUiServices(&ui);
        ClearLinkedImportFields();
    }
    void TearDown() override { zlv::installUiServices(nullptr); }

    // Reports the fields as the merge library does, the last one flagged.
    bool Link(const std::vector<std::string>& fields)
    {
        bool accepted = true;
        for (size_t i = 0; i < fields.size() && accepted; ++i)
            accepted = ImportFeldCallback(0, fields[i].c_str(), 1, i + 1 == fields.size()) != 0;
        return accepted;
    }
    ScriptedUi ui;
};

TEST_F(ImportCallbackTest, CompleteLinksAreKeptForTheTransfer)
{
    EXPECT_TRUE(Link({"BELEGDATUM", "BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER", "STEUERSCHL\xDCSSEL",
                      "NETTO_BETRAG"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(IsImportFeldVerknuepft("netto_betrag"));
    // Net amounts: the transfer reads NETTO_BETRAG.
    EXPECT_FALSE(IsImportFeldVerknuepft("BRUTTO_BETRAG"));
}

TEST_F(ImportCallbackTest, RefusalsShowTheirMessageAndEmptyTheList)
{
    // Only one of the split trio, with everything else linked.
    EXPECT_FALSE(Link({"BELEGDATUM", "BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER", "STEUERSCHL\xDCSSEL",
                       "BRUTTO_BETRAG", "SPLITBUCHUNGS_ID"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("Die Datenfelder 'Splitbuchungs-ID'", 0), 0u);
    EXPECT_FALSE(IsImportFeldVerknuepft("BELEGDATUM"));
    // BELEGDATUM missing and one split field: the split message comes first.
    EXPECT_FALSE(Link({"BUCHUNGSTEXT", "ID"}));
    EXPECT_EQ(ui.messages[1].rfind("Die Datenfelder 'Splitbuchungs-ID'", 0), 0u);
    EXPECT_FALSE(Link({"BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER", "BRUTTO_BETRAG", "STEUERSCHL\xDCSSEL"}));
    EXPECT_EQ(ui.messages[2], "Das Datenfeld 'Belegdatum' mu\xDF mit einem Importfeld verkn\xFCpft werden!");
}

TEST_F(ImportCallbackTest, NothingLinkedAlwaysRefuses)
{
    EXPECT_TRUE(ImportFeldCallback(0, "BELEGDATUM", 1, 0));
    EXPECT_FALSE(ImportFeldCallback(0, "", 0, 1));
    EXPECT_EQ(ui.messages.back(), "Bitte verkn\xFCpfen Sie zuerst die Datenfelder!");
    EXPECT_FALSE(IsImportFeldVerknuepft("BELEGDATUM"));
}

class BookingExportTest : public ExchangeTest {
protected:
    void SetAccount(int nummer, int year, int field, const char* value)
    {
        const std::time_t day = Day(1, 6, year);
        theKorvaxApi.SetData(theGlobal.GetKontenDB(&day), field, value, AccountId(nummer, year), 0, nullptr, nullptr);
    }
    // The merge library beside the engine the test loaded.
    static bool MergeLibraryInstalled()
    {
        const std::string& engine = theKorvaxApi.LibraryPath();
        struct stat info{};
        return stat((engine.substr(0, engine.rfind('/')) + "/libodbc_merge.so").c_str(), &info) == 0;
    }
};

TEST_F(BookingExportTest, EveryExportedBookingGetsItsDatevTaxKey)
{
    // Revenue and the 7 % input account without the DATEV automatic.
    for (int nummer : {8400, 8300, 3300}) SetAccount(nummer, 2007, 20, "0");
    struct Case {
        TestBooking booking;
        const char* key;
    } cases[] = {
        {{"10.02.2007", 1200, 8400, 11900, 19}, "3"},
        {{"11.02.2007", 4930, 1200, 11900, 19, true}, "9"},
        {{"12.02.2007", 1000, 8300, 10700, 7}, "2"},
        {{"13.02.2007", 3300, 1200, 10700, 7, true}, "8"},
        {{"14.02.2007", 420, 8400, 11900, 19}, "9"},     // below 1000 after the revenue test
        {{"15.02.2007", 3400, 1200, 11900, 19, true}, "0"}, // DATEV automatic
        {{"16.02.2007", 4210, 1200, 50000, 0}, "0"},
        {{"17.02.2007", 1200, 8400, 11900, 19, false, "", "", true}, "3"},   // the batch too with selection 2
    };
    for (const Case& c : cases) Write(c.booking);
    ExportBuchungen(2);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Field(written[i].id, CBuchung::STEUERSCHLUESSEL), cases[i].key) << cases[i].booking.date;
}

TEST_F(BookingExportTest, SelectionsAndSplitMainBookings)
{
    SetAccount(8400, 2007, 20, "0");
    const int32_t journal = Write({"10.02.2007", 1200, 8400, 11900, 19});
    const int32_t batch = Write({"11.02.2007", 1200, 8400, 11900, 19, false, "", "", true});
    TestBooking head{"12.02.2007", 1200, 0, 11900, 0};
    head.splitHead = true;
    const int32_t main = Write(head);
    TestBooking part{"12.02.2007", 0, 8400, 11900, 19};
    part.splitMain = 2;
    const int32_t piece = Write(part);
    ExportBuchungen(1);
    EXPECT_EQ(Field(journal, CBuchung::STEUERSCHLUESSEL), "");
    EXPECT_EQ(Field(batch, CBuchung::STEUERSCHLUESSEL), "3");
    ExportBuchungen(0);
    EXPECT_EQ(Field(journal, CBuchung::STEUERSCHLUESSEL), "3");
    EXPECT_EQ(Field(main, CBuchung::STEUERSCHLUESSEL), "");   // a split main booking stays as it is
    EXPECT_EQ(Field(piece, CBuchung::STEUERSCHLUESSEL), "3"); // its part takes the bank side of the main
    EXPECT_STREQ(ExportFilter(0), "\\eval{IM_STAPEL|=|0} and \\eval{INVALID|=|0};");
    EXPECT_STREQ(ExportFilter(2), "\\eval{INVALID|=|0};");
}

TEST_F(BookingExportTest, AccountsTheUserCreatedAreListedOnce)
{
    SetAccount(4930, 2007, 21, "1");
    Write({"20.03.2007", 4930, 1200, 1190, 19, true});
    Write({"10.03.2007", 4930, 1200, 2380, 19, true});
    Write({"10.04.2007", 4210, 1200, 50000, 0});
    ExportBuchungen(0);
    const std::string text = MessageAbout("Folgende Konten");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("Konto: B\xFCrobedarf\nNummer: 4930\nTyp: Ausgaben"), text.rfind("Konto: "));
    EXPECT_EQ(MessageAbout("Nummer: 4210"), "");
}

TEST_F(BookingExportTest, NoCreatedAccountNoMessageAndTheUserHearsOfAMissingLibrary)
{
    Write({"10.04.2007", 4210, 1200, 50000, 0});
    const bool handed = ExportBuchungen(0);
    EXPECT_TRUE(MessageAbout("Folgende Konten").empty());
    if (MergeLibraryInstalled()) GTEST_SKIP() << "the merge library is installed";
    EXPECT_FALSE(handed);
    EXPECT_NE(MessageAbout("libodbc_merge.so"), "");
    scripted.messages.clear();
    const TransferCounts counts = ImportBuchungen();
    EXPECT_EQ(counts.transferred, 0);
    EXPECT_NE(MessageAbout("nicht importiert werden: die Bibliothek"), "");
}

TEST_F(BookingExportTest, RowsOfACallerAreTransferredAsGrossAmounts)
{
    const auto ids = ImportRaw({"BELEGDATUM", "BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER",
                                "BRUTTO_BETRAG", "NETTO_BETRAG", "STEUERSCHL\xDCSSEL"},
                               {{"10.02.2007", "Beratung", "1200", "8400", "119,00", "", "3"}});
    EXPECT_EQ(ImportBuchungen(static_cast<int32_t>(ids.size()), ids.data()).transferred, 1);
    EXPECT_DOUBLE_EQ(Number(ids[0], CBuchung::NETTO_BETRAG), 100.00);
}

} // namespace
} // namespace zlvtest
