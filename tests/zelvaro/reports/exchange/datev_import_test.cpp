// The DATEV import into a real SKR03 company: the raw bookings of the worked
// record, the sides, the automatic VAT accounts, tax key 40, the file
// checks, and the export read back into a fresh company.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/atomic_file.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/file_lookup.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/booking_transfer.h"
#include "zelvaro/reports/exchange/datev_export.h"
#include "zelvaro/reports/exchange/datev_format.h"
#include "zelvaro/reports/exchange/datev_import.h"
#include "zelvaro/base/booking_text.h"
#include "zelvaro/reports/report_fixture.h"

using namespace zelvaro::exchange;

namespace zlvtest {

namespace {

// Writes small DATEV files into a temporary folder, runs the import on them and compares the
// bookings it stores in the company with expected fields. WriteFiles has to come before Import,
// which looks at nothing but the folder and hands back the ids of the new records; Booking then
// loads a record by such an id. The fixture holds the folder and the messages of the latest Import
// call. Some tests call RunDatevImport instead, which passes the ids on to a transfer callback.
// The last two tests export first, replace the company with an empty one and import into that.
DatevHeader Header(int year)
{
    DatevHeader header;
    // Day, month, year. The year matters most: a record gives just day and month, so d0503 becomes
    // 05.03.2024 through this header.
    header.start = {1, 1, year};
    header.end = {31, 12, year};
    return header;
}

// Amount 11900 in cents, key 3 after l, account 8400 after a, receipt from 0xBD to 0x1C, date
// 05.03. after d, account 1200 after e, text from 0x1E to 0x1C, currency after 0xB3, and y as the
// end of the record. The literal is split after \x1C and \xB3 because the d and E that follow are
// hex digits and would be read as part of the escape.
const char kWorked[] = "+11900l3a8400\xBDRE-12/ae\x1C" "d0503e1200\x1EMiete Maerz\x1C\xB3" "EUR\x1Cy";

} // namespace

class DatevImportTest : public ReportCompanyTest {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        folder = zlv::makeTempFolder("zlv-datev-in-");
        // File names are appended straight to this path, so an empty one would put the test files
        // into the working directory.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        zlv::removeTree(folder);
        ReportCompanyTest::TearDown();
    }

    // EV01 and ED00001 with the records (the total and end mark appended).
    void WriteFiles(const std::string& records, int year = 2024)
    {
        DatevDataWriter data(DatevHeaderRecord(Header(year)));
        // The total is 0 whatever the records add up to. The tests still expect the import to
        // succeed, so they do not depend on a matching sum.
        data.Append(records + "x0yz");
        ASSERT_TRUE(zlv::writeFileAtomically(folder + "ED00001", data.Finish()));
        // Blocks is asked after Finish, so the administration file states the size of the
        // completed data file.
        ASSERT_TRUE(zlv::writeFileAtomically(folder + "EV01", DatevAdministrationFile(Header(year), data.Blocks())));
    }

    DatevImportResult Import()
    {
        // Leaves just the messages of this run, which lets a test with several imports compare the
        // whole list each time.
        messages.clear();
        return ReadDatevImport(folder + "EV01", [this](const std::string& text) { messages.push_back(text); });
    }

    static CBuchung Booking(int32_t id)
    {
        CBuchung b;
        b.Read(id);
        return b;
    }

    static int BookingCount()
    {
        // No filter is passed, so this counts raw and transferred bookings alike. Tests compare it
        // with an earlier count rather than with a fixed number.
        zlv::IdList list;
        zlv::ListBookings(nullptr, list);
        return list.count;
    }

    std::string folder;
    std::vector<std::string> messages;
};

TEST_F(DatevImportTest, WorkedRecordBecomesARawBooking)
{
    WriteFiles(kWorked);
    const DatevImportResult result = Import();
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.ids.size(), 1u);
    // The record is looked up through the returned id, not by position, because a test may import
    // more than once into the same company.
    const CBuchung b = Booking(result.ids[0]);
    EXPECT_EQ(zlv::ReadNumber(b[CBuchung::BRUTTO_BETRAG]), 119.0);
    EXPECT_EQ(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], "1200");
    EXPECT_EQ(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG], "8400");
    EXPECT_EQ(b[CBuchung::STEUERSCHLUESSEL], "3");
    EXPECT_EQ(b[CBuchung::STEUERAUTOMATIK], "0");
    EXPECT_EQ(b[CBuchung::BELEGNUMMER], "RE-12/ae");
    EXPECT_EQ(b[CBuchung::BELEGDATUM], "05.03.2024");
    EXPECT_EQ(b[CBuchung::BUCHUNGSTEXT], "Miete Maerz");
    EXPECT_TRUE(messages.empty());

    // The sign "-" swaps the sides.
    std::string minus = kWorked;
    minus[0] = '-';
    // Overwrites both files of the first run. The booking of that run stays in the company, and
    // the new result lists just the new id.
    WriteFiles(minus);
    const DatevImportResult swapped = Import();
    ASSERT_EQ(swapped.ids.size(), 1u);
    EXPECT_EQ(Booking(swapped.ids[0])[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], "8400");
    EXPECT_EQ(Booking(swapped.ids[0])[CBuchung::HABENKONTO_NUMMER_SICHERUNG], "1200");
}

TEST_F(DatevImportTest, WhatTheKeyTellsOfRateAndSign)
{
    // With "+" the account after a is the Haben side and the one after e the Soll side. In
    // -1190l29a4930e1200 the minus moves 4930 to Soll and 1200 to Haben, while the 2 of key 29
    // makes the amount -11.90 and leaves 9 as the key.
    const struct {
        const char* record;
        const char* gross;
        const char *soll, *haben, *key, *automatic, *rate;
    } cases[] = {
        // Without a key no rate either (the transfer then asks its question).
        {"+2000a1000d1001e4930y", "20.00", "4930", "1000", "", "0", ""},
        {"+11900l3a8400d0503e1200y", "119.00", "1200", "8400", "3", "0", ""},
        // A general reversal is a negative amount on the sides as read; its
        // second digit is the key, "0" none.
        {"+5950l23a8400d2006e1200y", "-59.50", "1200", "8400", "3", "0", ""},
        {"+5950l20a8400d2006e1200y", "-59.50", "1200", "8400", "", "0", ""},
        {"-1190l29a4930d2106e1200y", "-11.90", "4930", "1200", "9", "0", ""},
        // Keys of other correction digits stay as they are.
        {"+100l13a8400d0503e1200y", "1.00", "1200", "8400", "13", "0", ""},
    };
    for (const auto& c : cases) {
        WriteFiles(c.record);
        const DatevImportResult result = Import();
        ASSERT_EQ(result.ids.size(), 1u) << c.record;
        const CBuchung b = Booking(result.ids[0]);
        // Compared as numbers, so the way the stored amount is formatted does not matter. The
        // other fields must match as text.
        EXPECT_EQ(zlv::ReadNumber(b[CBuchung::BRUTTO_BETRAG]), zlv::ReadNumber(c.gross)) << c.record;
        EXPECT_EQ(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], c.soll) << c.record;
        EXPECT_EQ(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG], c.haben) << c.record;
        EXPECT_EQ(b[CBuchung::STEUERSCHLUESSEL], c.key) << c.record;
        EXPECT_EQ(b[CBuchung::STEUERAUTOMATIK], c.automatic) << c.record;
        // Empty in each case, even with key 3 or 9: the raw booking carries the key and no rate.
        EXPECT_EQ(b[CBuchung::STEUERSATZ_IN_PROZENT], c.rate) << c.record;
    }
}

TEST_F(DatevImportTest, AutomaticVatAccountsAreNotTakenOver)
{
    // 1576 stands once on the Haben side and once on the Soll side, so a check of a single side
    // would let one of the two through. The third record touches no VAT account and must survive.
    WriteFiles("+1900a1576d0503e1200y+1900a1200d0503e1576y+100a8400d0503e1200y");
    const DatevImportResult result = Import();
    ASSERT_TRUE(result.ok);
    // Skipped VAT records are counted here and leave no id behind, so the two numbers add up to
    // the three records read.
    EXPECT_EQ(result.automaticVat, 2);
    ASSERT_EQ(result.ids.size(), 1u);
    EXPECT_EQ(Booking(result.ids[0])[CBuchung::HABENKONTO_NUMMER_SICHERUNG], "8400");
}

TEST_F(DatevImportTest, TaxKey40IsANetAmount)
{
    const struct {
        const char* record;
        // The amount after tax is added: 10000 cents are 100.00 net, which gives 119.00 at 19 %
        // and 107.00 at 7 %. Where no rate is found it stays 100.00.
        double gross;
        const char* key;
        // Whether the import reports an error. This is separate from the key: the account at 0 %
        // also keeps key 40, but without a message. The booking is stored in either case.
        bool error;
    } cases[] = {
        // Haben "Einnahmen" at 19 %, Soll at 0 %.
        {"+10000l40a8400d0503e1200y", 119.0, "3", false},
        // Haben "Ausgaben" at 7 % (the sign makes 3300 the Haben side).
        {"-10000l40a1200d0503e3300y", 107.0, "8", false},
        // The larger rate counts, the type is the Haben account's: neutral.
        {"+10000l40a1200d0503e8400y", 119.0, "40", true},
        // No account found at all.
        {"+10000l40a99d0503e98y", 100.0, "40", true},
        // Found, of type "Einnahmen", but at 0 %: no key for that rate.
        {"+10000l40a2500d0503e1200y", 100.0, "40", false},
    };
    for (const auto& c : cases) {
        WriteFiles(c.record);
        const DatevImportResult result = Import();
        ASSERT_EQ(result.ids.size(), 1u) << c.record;
        const CBuchung b = Booking(result.ids[0]);
        EXPECT_EQ(zlv::ReadNumber(b[CBuchung::BRUTTO_BETRAG]), c.gross) << c.record;
        EXPECT_EQ(b[CBuchung::STEUERSCHLUESSEL], c.key) << c.record;
        // Set for each of these records, even where key 40 could not be resolved, whereas the
        // records with ordinary keys above get "0".
        EXPECT_EQ(b[CBuchung::STEUERAUTOMATIK], "1") << c.record;
        EXPECT_EQ(messages, c.error ? std::vector<std::string>{"Fehler beim DATEV-Import!"} : std::vector<std::string>{})
            << c.record;
    }
}

TEST_F(DatevImportTest, FilesThatCannotBeReadAddNothing)
{
    const int before = BookingCount();
    const std::string ev01 = DatevAdministrationFile(Header(2024), 1);
    std::string ed = DatevHeaderRecord(Header(2024)) + kWorked + "x1yz";
    // Fills up one block of 256 bytes, which agrees with the block count of 1 given to the
    // administration file. Adding 44 bytes later makes 300, which is no multiple of 256.
    ed.resize(256, '\0');
    const struct {
        const char* name;
        // An empty string here or in ed means that the file is not written at all, not that it is
        // written empty.
        std::string ev01;
        std::string ed;
        const char* error;
    } cases[] = {
        {"no EV01", "", "", "Die Verwaltungsdatei konnte nicht ge\xF6" "ffnet werden."},
        {"EV01 of 255 bytes", ev01.substr(0, 255), ed, "Ung\xFCltiges Dateiformat."},
        {"EV01 of 257 bytes", ev01 + " ", ed, "Ung\xFCltiges Dateiformat."},
        {"no data file", ev01, "", "Die Buchungsdatendatei wurde nicht gefunden."},
        {"data file of 300 bytes", ev01, ed + std::string(44, '\0'), "Ung\xFCltiges Dateiformat."},
    };
    for (const auto& c : cases) {
        // Each case starts in a new folder. Otherwise the "no data file" case would find the
        // ED00001 left by the case before it.
        zlv::removeTree(folder);
        folder = zlv::makeTempFolder("zlv-datev-in-");
        if (!c.ev01.empty()) {
            ASSERT_TRUE(zlv::writeFileAtomically(folder + "EV01", c.ev01));
        }
        if (!c.ed.empty()) {
            ASSERT_TRUE(zlv::writeFileAtomically(folder + "ED00001", c.ed));
        }
        const DatevImportResult result = Import();
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_TRUE(result.ids.empty()) << c.name;
    }
    // Checked once after all the cases, so a booking stored by any of the refused imports would
    // show up here.
    EXPECT_EQ(BookingCount(), before);

    // The data file is found whatever the case of its name.
    zlv::removeTree(folder);
    folder = zlv::makeTempFolder("zlv-datev-in-");
    ASSERT_TRUE(zlv::writeFileAtomically(folder + "EV01", ev01));
    ASSERT_TRUE(zlv::writeFileAtomically(folder + "ed00001", ed));
    // The same bytes as in the cases above now give a booking, which shows that those refusals
    // came from the missing file or the wrong length and not from the contents.
    EXPECT_EQ(Import().ids.size(), 1u);
}

TEST_F(DatevImportTest, HandOverToTheTransfer)
{
    const int before = BookingCount();
    std::vector<std::string> said;
    auto message = [&](const std::string& text) { said.push_back(text); };

    // A total in the first record position: no bookings.
    WriteFiles("");
    // The callback fails the test if it is called at all: with no bookings there is nothing to
    // transfer, and the return value is false.
    EXPECT_FALSE(RunDatevImport(folder + "EV01", message, [](const std::vector<int32_t>&) { FAIL(); }));
    EXPECT_EQ(said, std::vector<std::string>{"Es wurden keine Buchungen gefunden."});

    // Two records and one with an unknown code: the two are handed over, the
    // user hears of the third.
    said.clear();
    // The "?" is the unknown code. It stands in the last record, so the two complete ones before
    // it have already been read.
    WriteFiles(std::string(kWorked) + kWorked + "+1a1?e2y");
    std::vector<int32_t> handed;
    // Still true although a record was lost: the result tells that bookings were handed over, and
    // the loss is reported through the message.
    EXPECT_TRUE(RunDatevImport(folder + "EV01", message, [&](const std::vector<int32_t>& ids) { handed = ids; }));
    EXPECT_EQ(handed.size(), 2u);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("nicht \xFC" "bernommen"), std::string::npos);
    EXPECT_EQ(BookingCount(), before + 2);
    // This callback just notes the ids, so the raw bookings are still in the company. They are
    // deleted here because the last check compares with the count taken at the start.
    for (int32_t id : handed) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 0, 0, nullptr, 1);

    // Without a transfer no raw record stays behind.
    said.clear();
    WriteFiles(kWorked);
    // The record is read and stored first, then removed again because nobody takes it over, so the
    // count is unchanged and the user gets one message.
    EXPECT_FALSE(RunDatevImport(folder + "EV01", message, nullptr));
    EXPECT_EQ(BookingCount(), before);
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(DatevImportTest, OverlongTextsAreCutWithOneNote)
{
    // The text alone fills more than 780 blocks of 256 bytes, so the reader has to carry one field
    // across many block borders.
    const std::string overlong = "+11900l3a8400d0503e1200\x1E" + std::string(200'000, 'T') + "\x1Cy";
    // The ordinary record comes last to show that reading goes on at the right place after the
    // long texts and that their cut does not affect it.
    WriteFiles(overlong + overlong + kWorked);
    std::vector<std::string> said;
    std::vector<int32_t> handed;
    ASSERT_TRUE(RunDatevImport(
        folder + "EV01", [&](const std::string& text) { said.push_back(text); },
        [&](const std::vector<int32_t>& ids) { handed = ids; }));
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(Booking(handed[0])[CBuchung::BUCHUNGSTEXT], std::string(zelvaro::kMaxBookingTextLength, 'T'));
    EXPECT_EQ(Booking(handed[1])[CBuchung::BUCHUNGSTEXT], std::string(zelvaro::kMaxBookingTextLength, 'T'));
    EXPECT_EQ(Booking(handed[2])[CBuchung::BUCHUNGSTEXT], "Miete Maerz");
    // One message for the whole import, with the number of shortened bookings in it, instead of
    // one for each.
    EXPECT_EQ(said, std::vector<std::string>{"Bei 2 Buchungen wurde der Buchungstext auf " +
                                             std::to_string(zelvaro::kMaxBookingTextLength) + " Zeichen gek\xFCrzt."});
    for (int32_t id : handed) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 0, 0, nullptr, 1);
}

TEST_F(DatevImportTest, ExportReadsBackIntoAFreshCompany)
{
    const std::time_t day = Day(1, 6, 2024);
    KORVAX_DB konten = theGlobal.GetKontenDB(&day);
    // The revenue and goods accounts carry the DATEV automatic in the chart;
    // without it the keys are written.
    for (int nummer : {8400, 3300}) theKorvaxApi.SetData(konten, 20, "0", AccountId(nummer, 2024), 0, nullptr, nullptr);
    // Amounts are in cents. The rate and the flag after it decide the key expected below: 19 %
    // gives 3 with false and 9 with true, 7 % with true gives 8, and 0 % gives none.
    const TestBooking bookings[] = {
        {"05.03.2024", 1200, 8400, 11900, 19, false, "Miete M\xE4rz", "RE-12/\xE4"},
        {"06.03.2024", 3300, 1200, 10700, 7, true, "Ware", "7"},
        {"07.03.2024", 4930, 1000, 2380, 19, true, "B\xFCro & Co", "K-1"},
        {"08.03.2024", 1200, 1000, 50000, 0, false, "Einzahlung", ""},
        {"09.03.2024", 1000, 8400, 123456789, 19, false, "Gro\xDF" "auftrag", "G/2024"},
    };
    for (const TestBooking& b : bookings) Write(b);
    CDateSelection period;
    period.m_Jahr = 2024;
    period.m_ShowAll = false;
    period.ComputeRange();
    const DatevExportResult exported = WriteDatevExport(folder, 0, theGlobal.m_Einstellungen, period);
    ASSERT_EQ(exported.status, DatevExportResult::Status::Written) << exported.message;

    // A fresh company in a data folder of its own.
    theGlobal.CloseCompany();
    // The company is closed before its files are deleted. The exported files lie in the separate
    // import folder and survive this.
    zlv::removeTree(data);
    data = zlv::makeTempFolder("zlv-daten-");
    zlv::ProfileStore profile;
    // OpenCompany takes the data path from the profile, so the new folder must be entered before
    // the call.
    profile.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(data));
    ASSERT_TRUE(theGlobal.OpenCompany(nullptr, false, prompts));
    // Makes sure that the company is really empty and the bookings found later come from the
    // files.
    ASSERT_EQ(BookingCount(), 0);

    const DatevImportResult imported = Import();
    ASSERT_TRUE(imported.ok) << imported.error;
    ASSERT_EQ(imported.ids.size(), std::size(bookings));
    const char* keys[] = {"3", "8", "9", "", "3"};
    // The export writes umlauts and ß as ae, ue and ss, and the import does not turn them back. So
    // "Miete März" returns as "Miete Maerz", and the receipt "RE-12/ä" as "RE-12/ae".
    const char* texts[] = {"Miete Maerz", "Ware", "Buero & Co", "Einzahlung", "Grossauftrag"};
    const char* receipts[] = {"RE-12/ae", "7", "K-1", "", "G/2024"};
    for (size_t i = 0; i < std::size(bookings); ++i) {
        const CBuchung b = Booking(imported.ids[i]);
        const TestBooking& spec = bookings[i];
        EXPECT_EQ(b[CBuchung::BELEGDATUM], spec.date) << i;
        // Rounded to whole cents before comparing, since an amount such as 1234567.89 has no exact
        // binary value.
        EXPECT_EQ(std::llround(zlv::ReadNumber(b[CBuchung::BRUTTO_BETRAG]) * 100.0), spec.gross) << i;
        EXPECT_EQ(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], std::to_string(spec.soll)) << i;
        EXPECT_EQ(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG], std::to_string(spec.haben)) << i;
        EXPECT_EQ(b[CBuchung::STEUERSCHLUESSEL], keys[i]) << i;
        EXPECT_EQ(b[CBuchung::BUCHUNGSTEXT], texts[i]) << i;
        EXPECT_EQ(b[CBuchung::BELEGNUMMER], receipts[i]) << i;
    }
}

TEST_F(DatevImportTest, RoundTripThroughTheTransferGivesTheSameBookings)
{
    const std::time_t day = Day(1, 6, 2024);
    KORVAX_DB konten = theGlobal.GetKontenDB(&day);
    for (int nummer : {8400, 3300}) theKorvaxApi.SetData(konten, 20, "0", AccountId(nummer, 2024), 0, nullptr, nullptr);
    // Texts and receipts are plain ASCII here, unlike in the test above, because they must come
    // back unchanged to compare equal with the originals.
    const TestBooking bookings[] = {
        {"05.03.2024", 1200, 8400, 11900, 19, false, "Miete Maerz", "RE-12"},
        {"06.03.2024", 3300, 1200, 10700, 7, true, "Ware", "7"},
        {"07.03.2024", 4930, 1000, 2380, 19, true, "Buero & Co", "K-1"},
        {"08.03.2024", 1200, 1000, 50000, 0, false, "Einzahlung", "E-1"},
    };
    for (const TestBooking& b : bookings) Write(b);
    std::vector<CBuchung> before;
    // Loaded into memory now, because the company that holds these records is deleted before the
    // comparison.
    for (const WrittenBooking& w : written) before.push_back(Booking(w.id));
    CDateSelection period;
    period.m_Jahr = 2024;
    period.m_ShowAll = false;
    period.ComputeRange();
    ASSERT_EQ(WriteDatevExport(folder, 0, theGlobal.m_Einstellungen, period).status,
              DatevExportResult::Status::Written);

    // A fresh company in a data folder of its own.
    theGlobal.CloseCompany();
    zlv::removeTree(data);
    data = zlv::makeTempFolder("zlv-daten-");
    zlv::ProfileStore profile;
    profile.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(data));
    ASSERT_TRUE(theGlobal.OpenCompany(nullptr, false, prompts));

    // The 0 % booking comes without a key and without a rate: the transfer
    // asks how to tax it, and the answer preselected at start keeps it at
    // 0 % (neither account has the DATEV automatic).
    struct PresetAnswer : TransferDialogs {
        int asked = 0;
        // Counts the question and confirms it without touching the answer passed in, so the
        // preselected one applies.
        bool AskTaxTreatment(int&) override { return ++asked, true; }
    } preset;
    InstallTransferDialogs(&preset);
    TaxQuestionAnswer() = 0;
    TransferCounts counts;
    ASSERT_TRUE(RunDatevImport(folder + "EV01", nullptr, [&](const std::vector<int32_t>& ids) {
        counts = TransferImportedBookings(ids, true);
    }));
    // The dialogs were installed as a pointer to a local object, which must be taken out before
    // that object goes out of scope.
    InstallTransferDialogs(nullptr);
    // One question for four bookings: the other three bring a key, from which the transfer gets
    // their tax.
    EXPECT_EQ(preset.asked, 1);
    EXPECT_EQ(counts.transferred, 4);
    EXPECT_EQ(counts.invalid, 0);
    zlv::IdList list;
    // Takes the bookings that are in the batch and not marked invalid, which is where the four
    // transferred ones must be.
    zlv::ListBookings("\\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|0}", list);
    ASSERT_EQ(list.count, 4);
    auto cents = [](const std::string& text) { return std::llround(zlv::ReadNumber(text) * 100.0); };
    for (int32_t i = 0; i < list.count; ++i) {
        const CBuchung b = Booking(list.ids[i]);
        // The bookings come back in file order, which is the journal's.
        const CBuchung& a = before[static_cast<size_t>(i)];
        for (int f : {CBuchung::BELEGDATUM, CBuchung::BELEGNUMMER, CBuchung::BUCHUNGSTEXT,
                      CBuchung::SOLLKONTO_NUMMER_SICHERUNG, CBuchung::HABENKONTO_NUMMER_SICHERUNG})
            EXPECT_EQ(b[f], a[f]) << i << " field " << f;
        // Beyond the gross amount the file carries none of these values. The transfer works them
        // out again from key and accounts, so this loop is the real check of the tax calculation.
        for (int f : {CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG, CBuchung::STEUERSATZ_IN_PROZENT,
                      CBuchung::UST_SOLL, CBuchung::UST_HABEN, CBuchung::SOLL_NETTO, CBuchung::HABEN_NETTO})
            EXPECT_EQ(cents(b[f]), cents(a[f])) << i << " field " << f;
    }
}

} // namespace zlvtest
