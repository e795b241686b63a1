// The DATEV export of a real SKR03 company: the worked record in a whole
// file, the selection, split bookings, the automatic flag, the list of
// accounts the user created, and the refusals that write nothing.
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/temp_files.h"
#include "zelvaro/reports/report_fixture.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/datev_export.h"

using namespace zelvaro::exchange;

namespace zlvtest {

class DatevExportTest : public ReportCompanyTest {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        folder = zlv::makeTempFolder("zlv-datev-");
        ASSERT_FALSE(folder.empty());
        CEinstellungen& s = theGlobal.m_Einstellungen;
        s[35] = "1234567";
        s[36] = "Steuerberater";
        s[37] = "42";
        s[38] = "MM";
        s[39] = "7";
        s[40] = "3";
        period.m_Jahr = 2024;
        period.m_ShowAll = false;
        period.ComputeRange();
    }
    void TearDown() override
    {
        zlv::removeTree(folder);
        ReportCompanyTest::TearDown();
    }

    static void SetAutomatic(int nummer, int year, bool on)
    {
        const int32_t id = AccountId(nummer, year);
        ASSERT_GE(id, 0);
        const std::time_t day = Day(1, 6, year);
        KORVAX_DB konten = theGlobal.GetKontenDB(&day);
        theKorvaxApi.SetData(konten, 20, on ? "1" : "0", id, 0, nullptr, nullptr);
    }

    DatevExportResult Export(int selection)
    {
        return WriteDatevExport(folder, selection, theGlobal.m_Einstellungen, period);
    }

    std::string File(const char* name)
    {
        std::string bytes;
        EXPECT_TRUE(zlv::readWholeFile(folder + name, bytes)) << name;
        return bytes;
    }

    // The records of the data file: the bytes between the header and the
    // padding behind the last record.
    std::string Records()
    {
        std::string data = File("/ED00001");
        if (data.size() < kDatevHeaderSize) return {};
        data.erase(0, kDatevHeaderSize);
        while (!data.empty() && data.back() == '\0') data.pop_back();
        return data;
    }

    std::string folder;
    CDateSelection period;
};

TEST_F(DatevExportTest, WorkedRecordInAWholeFile)
{
    SetAutomatic(8400, 2024, false);
    Write({"05.03.2024", 1200, 8400, 11900, 19, false, "Miete M\xE4rz", "RE-12/\xE4"});
    const DatevExportResult result = Export(0);
    ASSERT_EQ(result.status, DatevExportResult::Status::Written) << result.message;
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(result.blocks, 1);
    EXPECT_TRUE(result.manualAccounts.Empty());

    const std::string header = std::string("\x1D\x18" "1") + "7  " + "11" + "MM" + "1234567" + "00042" + "0003" +
                               "24" + "010124" + "311224" + "001" + std::string(36, ' ') + "y\xB5" "1,4,4,-ZLV\x1Cy";
    const std::string record = "+11900l3a8400\xBDRE-12/ae\x1C" "d0503e1200\x1EMiete Maerz\x1C\xB3" "EUR\x1Cy" "x11900yz";
    std::string expected = header + record;
    expected.resize(256, '\0');
    EXPECT_EQ(File("/ED00001"), expected);

    const std::string ev01 = File("/EV01");
    ASSERT_EQ(ev01.size(), 256u);
    EXPECT_EQ(ev01.substr(0, 33), std::string("7  ") + "   " + "1234567" + "Steuerber" + " " + "00001" + "00001");
    EXPECT_EQ(ev01.substr(128, 75), std::string("V") + "00001" + "11" + "MM" + "1234567" + "00042" + "0003" + "24" +
                                        "0000" + "010124" + "311224" + "001" + "    " + "00001" + "001" + " " + "1" +
                                        "1,4,4,-ZLV    ");
}

TEST_F(DatevExportTest, SelectionOrderAndTotal)
{
    SetAutomatic(8400, 2024, false);
    Write({"10.04.2024", 4930, 1200, 2380, 19, true, "B\xFCro", "2"});
    Write({"05.03.2024", 1200, 8400, 11900, 19, false, "Miete", "1"});
    Write({"06.03.2024", 1200, 8400, 500, 19, false, "Stapel", "3", true});
    Write({"07.03.2023", 1200, 8400, 700, 19, false, "Vorjahr", "4"});

    // The journal of 2024 in receipt-date order; only the last record
    // carries the total; the input-tax booking gets key 9.
    DatevExportResult journal = Export(0);
    ASSERT_EQ(journal.status, DatevExportResult::Status::Written) << journal.message;
    EXPECT_EQ(Records(), "+11900l3a8400\xBD" "1\x1C" "d0503e1200\x1EMiete\x1C\xB3" "EUR\x1Cy"
                         "+2380l9a1200\xBD" "2\x1C" "d1004e4930\x1E" "Buero\x1C\xB3" "EUR\x1Cy" "x14280yz");

    // The batch alone, then both.
    ASSERT_EQ(Export(1).status, DatevExportResult::Status::Written);
    EXPECT_EQ(Records(), "+500l3a8400\xBD" "3\x1C" "d0603e1200\x1EStapel\x1C\xB3" "EUR\x1Cy" "x500yz");
    ASSERT_EQ(Export(2).status, DatevExportResult::Status::Written);
    EXPECT_NE(Records().find("x14780yz"), std::string::npos);

    // The automatic flag on either side suppresses the key.
    SetAutomatic(8400, 2024, true);
    ASSERT_EQ(Export(0).status, DatevExportResult::Status::Written);
    EXPECT_EQ(Records().substr(0, 11), "+11900a8400");
}

TEST_F(DatevExportTest, CreditNotesReversalsAndNeutralBookingsWithVat)
{
    SetAutomatic(8400, 2024, false);
    Write({"05.03.2024", 1200, 8400, 11900, 19, false, "V", "1"});
    // A credit note keeps its sides as a general reversal and lowers the
    // total; a reversed booking is not sent.
    Write({"06.03.2024", 1200, 8400, -5950, 19, false, "G", "2"});
    Write({"07.03.2024", 1200, 8400, 23800, 19, false, "S", "3", false, true});
    // VAT between two neutral accounts gets the key of its side.
    Write({"08.03.2024", 1000, 1360, 9492, 7, false, "N", "4"});
    Write({"09.03.2024", 1590, 1200, 10700, 7, true, "N", "5"});
    const DatevExportResult result = Export(0);
    ASSERT_EQ(result.status, DatevExportResult::Status::Written) << result.message;
    EXPECT_EQ(Records(), "+11900l3a8400\xBD" "1\x1C" "d0503e1200\x1EV\x1C\xB3" "EUR\x1Cy"
                         "+5950l23a8400\xBD" "2\x1C" "d0603e1200\x1EG\x1C\xB3" "EUR\x1Cy"
                         "+9492l2a1360\xBD" "4\x1C" "d0803e1000\x1EN\x1C\xB3" "EUR\x1Cy"
                         "+10700l8a1200\xBD" "5\x1C" "d0903e1590\x1EN\x1C\xB3" "EUR\x1Cy"
                         "x26142yz");

    // A total below zero is written with "w".
    Write({"10.03.2024", 4930, 1200, -50000, 19, true, "G", "6"});
    ASSERT_EQ(Export(0).status, DatevExportResult::Status::Written);
    const std::string records = Records();
    EXPECT_EQ(records.substr(records.size() - 8), "w23858yz");
}

TEST_F(DatevExportTest, SplitMainBookingGetsNoRecordAndTheTotalFollowsTheLastOne)
{
    SetAutomatic(8400, 2024, false);
    Write({"05.03.2024", 1200, 0, 11900, 0, false, "Sammel", "B", false, false, -1, true});
    Write({"05.03.2024", 0, 8400, 10000, 0, false, "Teil 1", "A", false, false, 0});
    Write({"05.03.2024", 0, 8400, 1900, 0, false, "Teil 2", "A", false, false, 0});
    // The main booking sorts last (its receipt number), and still the
    // records end with the total and the end mark.
    DatevExportResult result = Export(0);
    ASSERT_EQ(result.status, DatevExportResult::Status::Written) << result.message;
    EXPECT_EQ(result.records, 2);
    EXPECT_EQ(Records(), "+10000a8400\xBD" "A\x1C" "d0503e1200\x1ETeil 1\x1C\xB3" "EUR\x1Cy"
                         "+1900a8400\xBD" "A\x1C" "d0503e1200\x1ETeil 2\x1C\xB3" "EUR\x1Cy" "x11900yz");
}

TEST_F(DatevExportTest, AccountsTheUserCreatedAreListedOnce)
{
    const std::time_t day = Day(1, 6, 2024);
    KORVAX_DB konten = theGlobal.GetKontenDB(&day);
    const int32_t own = AccountId(8400, 2024);
    theKorvaxApi.SetData(konten, 21, "1", own, 0, nullptr, nullptr);
    Write({"05.03.2024", 1200, 8400, 100, 0});
    Write({"06.03.2024", 1200, 8400, 200, 0});
    DatevExportResult result = Export(0);
    ASSERT_EQ(result.status, DatevExportResult::Status::Written);
    ASSERT_EQ(result.manualAccounts.Accounts().size(), 1u);
    EXPECT_EQ(result.manualAccounts.Accounts()[0].id, own);
    EXPECT_EQ(result.manualAccounts.Accounts()[0].date, Day(5, 3, 2024));
    const std::string text = result.manualAccounts.Text();
    EXPECT_EQ(text.rfind("Folgende Konten wurden im Programm manuell angelegt", 0), 0u);
    EXPECT_NE(text.find(":\n\nKonto: Erl\xF6se 19 % USt\nNummer: 8400\nTyp: Einnahmen\nSteuersatz: "),
              std::string::npos)
        << text;
}

TEST_F(DatevExportTest, NothingIsWrittenWhenRefused)
{
    // Earlier files stay as they were.
    ASSERT_TRUE(zlv::writeFileAtomically(folder + "/EV01", "alt"));
    ASSERT_TRUE(zlv::writeFileAtomically(folder + "/ED00001", "alt"));

    DatevExportResult none = Export(0);
    EXPECT_EQ(none.status, DatevExportResult::Status::NoBookings);
    EXPECT_EQ(none.message, "In dem augew\xE4hlten Bereich existieren keine Buchungen.");

    Write({"05.03.2024", 1200, 8400, 100, 0});
    theGlobal.m_Einstellungen[35] = "12345678";
    DatevExportResult tooLong = Export(0);
    EXPECT_EQ(tooLong.status, DatevExportResult::Status::Refused);
    EXPECT_NE(tooLong.message.find("Beraternummer"), std::string::npos);
    theGlobal.m_Einstellungen[35] = "1";

    CDateSelection old;
    old.m_Jahr = 1999;
    old.m_ShowAll = false;
    old.ComputeRange();
    DatevExportResult before2000 = WriteDatevExport(folder, 0, theGlobal.m_Einstellungen, old);
    EXPECT_EQ(before2000.status, DatevExportResult::Status::Refused);

    // The file names one year for every booking: a period that crosses the
    // turn of a year is refused, all bookings of two years as well as a
    // range of the user's.
    Write({"05.03.2023", 1200, 8400, 100, 0});
    CDateSelection all;
    all.m_ErstesDatum = Day(5, 3, 2023);
    all.m_LetztesDatum = Day(5, 3, 2024);
    all.ComputeRange();
    CDateSelection range;
    range.m_ShowAll = false;
    range.m_UserRange = true;
    range.m_Start = Day(1, 7, 2023);
    range.m_Ende = Day(30, 6, 2024);
    for (const CDateSelection& twoYears : {all, range}) {
        DatevExportResult crossing = WriteDatevExport(folder, 0, theGlobal.m_Einstellungen, twoYears);
        EXPECT_EQ(crossing.status, DatevExportResult::Status::Refused);
        EXPECT_EQ(crossing.message, "Der DATEV-Export ist nur f\xFCr einen Zeitraum innerhalb eines Kalenderjahres "
                                    "m\xF6glich.");
    }
    EXPECT_EQ(File("/EV01"), "alt");
    EXPECT_EQ(File("/ED00001"), "alt");

    // A carrier number of 1234 is written as 999 in both files.
    theGlobal.m_Einstellungen[39] = "1234";
    ASSERT_EQ(Export(0).status, DatevExportResult::Status::Written);
    EXPECT_EQ(File("/EV01").substr(0, 3), "999");
    EXPECT_EQ(File("/ED00001").substr(3, 3), "999");
}

} // namespace zlvtest
