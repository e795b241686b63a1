// A round trip: bookings of one company exported through the merge library
// into a text file, imported from it into a fresh company through an import
// definition, transferred into the batch and posted; both companies then
// have the same Summen und Salden.
#include <sys/stat.h>

#include <fstream>

#include "exchange_fixture.h"
#include "platform/file_lookup.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/booking_exchange.h"

using namespace zelvaro::exchange;

namespace zlvtest {
namespace {

class RoundTripTest : public ExchangeTest {
protected:
    void TearDown() override
    {
        SetImportSource("");
        SetExportTarget("");
        ExchangeTest::TearDown();
    }
    // The merge library beside the engine the test loaded.
    static bool MergeLibraryInstalled()
    {
        const std::string& engine = theKorvaxApi.LibraryPath();
        struct stat info{};
        return stat((engine.substr(0, engine.rfind('/')) + "/libodbc_merge.so").c_str(), &info) == 0;
    }
};

const TestBooking kBookings[] = {
    {"02.01.2007", 1200, 9000, 520000, 0, false, "Er\xF6" "ffnung Bank", "EB1"},
    {"10.02.2007", 1200, 8400, 23800, 19, false, "Beratung Februar", "R1"},
    {"05.03.2007", 1000, 8300, 5350, 7, false, "B\xFC" "cher", "R2"},
    {"20.04.2007", 4930, 1200, 11900, 19, true, "Toner", "K1"},
    {"20.05.2007", 4210, 1200, 80000, 0, false, "Miete Mai", "K2"},
    {"30.06.2007", 1200, 8400, 123456, 19, false, "Gro\xDF" "auftrag", "R3"},
    {"01.07.2007", 1800, 1200, 10000, 0, false, "Privat", "P1"},
};

TEST_F(RoundTripTest, ExportedBookingsImportedIntoAFreshCompanyGiveTheSameTotals)
{
    if (!MergeLibraryInstalled()) GTEST_SKIP() << "the merge library is not built";
    const auto& bookings = kBookings;
    for (const TestBooking& b : bookings) Write(b);
    const Susa before = JournalSummenUndSalden(2007);
    ASSERT_FALSE(before.empty());

    const std::string csv = work + "/buchungen.csv";
    SetExportTarget(zlv::engineName(csv));
    ASSERT_TRUE(ExportBuchungen(0));
    {
        std::ifstream in(csv);
        std::string header;
        std::getline(in, header);
        EXPECT_NE(header.find("SOLLKONTO_NUMMER_SICHERUNG"), std::string::npos) << header;
    }

    FreshCompany();
    const std::string definition = work + "/buchungen.imp";
    {
        std::ofstream out(definition);
        out << "[ODBC_IMPORT]\nDATASOURCE=" << zlv::engineName(csv)
            << "\nTXT_IMPORT_USE=1\nTXT_IMPORT_USECOLUMNS=0\nTXT_IMPORT_SEPTYPE=1\nTXT_IMPORT_STRING_DELIM=\"\n"
            << "[FIELDS]\nBELEGDATUM=BELEGDATUM\nBUCHUNGSDATUM=BUCHUNGSDATUM\nBELEGNUMMER=BELEGNUMMER\n"
            << "BUCHUNGSTEXT=BUCHUNGSTEXT\nSOLLKONTO_NUMMER=SOLLKONTO_NUMMER_SICHERUNG\n"
            << "HABENKONTO_NUMMER=HABENKONTO_NUMMER_SICHERUNG\nSTEUERSATZ_IN_PROZENT=STEUERSATZ_IN_PROZENT\n"
            << "STEUERSCHL\xDCSSEL=STEUERSCHL\xDCSSEL\nBRUTTO_BETRAG=BRUTTO_BETRAG\nSTORNO=STORNO\n";
    }
    SetImportSource(zlv::engineName(definition));
    scripted.messages.clear();
    const TransferCounts counts = ImportBuchungen();
    EXPECT_EQ(counts.transferred, static_cast<int>(std::size(bookings)));
    EXPECT_EQ(counts.invalid, 0);
    EXPECT_EQ(counts.removed, 0);
    EXPECT_TRUE(IsImportFeldVerknuepft("BRUTTO_BETRAG"));
    EXPECT_EQ(dialogs.taxDialogs, 0);
    EXPECT_EQ(theGlobal.BucheStapel(), static_cast<int>(std::size(bookings)));
    EXPECT_EQ(JournalSummenUndSalden(2007), before);
}

// The same road where the merge library is missing: the rows it would hand
// over (the display values of the exported columns, linked as the import
// definition above links them) reach the engine as a ready exchange file.
TEST_F(RoundTripTest, TheSameThroughAReadyExchangeFile)
{
    for (const TestBooking& b : kBookings) Write(b);
    const Susa before = JournalSummenUndSalden(2007);
    SetExportTarget(zlv::engineName(work + "/buchungen.csv"));
    ExportBuchungen(0);   // writes the tax keys, whatever the library does
    // Export column -> the import field it is linked to.
    const std::pair<int, const char*> links[] = {
        {CBuchung::BELEGDATUM, "BELEGDATUM"},
        {CBuchung::BUCHUNGSDATUM, "BUCHUNGSDATUM"},
        {CBuchung::BELEGNUMMER, "BELEGNUMMER"},
        {CBuchung::BUCHUNGSTEXT, "BUCHUNGSTEXT"},
        {CBuchung::SOLLKONTO_NUMMER_SICHERUNG, "SOLLKONTO_NUMMER"},
        {CBuchung::HABENKONTO_NUMMER_SICHERUNG, "HABENKONTO_NUMMER"},
        {CBuchung::STEUERSATZ_IN_PROZENT, "STEUERSATZ_IN_PROZENT"},
        {CBuchung::STEUERSCHLUESSEL, "STEUERSCHL\xDCSSEL"},
        {CBuchung::BRUTTO_BETRAG, "BRUTTO_BETRAG"},
        {CBuchung::STORNO, "STORNO"},
    };
    std::vector<std::string> columns;
    for (const auto& [field, name] : links) columns.emplace_back(name);
    std::vector<std::vector<std::string>> rows;
    {
        zlv::IdList list;
        ASSERT_TRUE(zlv::ListBookings(ExportFilter(0), list));
        for (int32_t id : list) {
            std::vector<std::string> row;
            for (const auto& [field, name] : links) {
                const char* shown = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, field, id, 0, 1);
                row.emplace_back(shown ? shown : "");
            }
            rows.push_back(std::move(row));
        }
    }
    ASSERT_EQ(rows.size(), std::size(kBookings));

    FreshCompany();
    ClearLinkedImportFields();
    for (size_t i = 0; i < columns.size(); ++i)
        ASSERT_TRUE(ImportFeldCallback(0, columns[i].c_str(), 1, i + 1 == columns.size()));
    const std::vector<int32_t> ids = ImportRaw(columns, rows);
    const TransferCounts counts = TransferImportedBookings(ids, IsImportFeldVerknuepft("BRUTTO_BETRAG"),
                                                           IsImportFeldVerknuepft("BUCHUNGSDATUM"));
    EXPECT_EQ(counts.transferred, static_cast<int>(std::size(kBookings)));
    EXPECT_EQ(counts.invalid, 0);
    EXPECT_EQ(theGlobal.BucheStapel(), static_cast<int>(std::size(kBookings)));
    EXPECT_EQ(JournalSummenUndSalden(2007), before);
}

} // namespace
} // namespace zlvtest
