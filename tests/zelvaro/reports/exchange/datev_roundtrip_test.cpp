// A year's journal of an SKR03 company with the shipped chart's DATEV
// automatic flags, sent through the DATEV files into a fresh company,
// transferred into its batch and posted: both companies then have the same
// Summen und Salden and the same UStVA figures.
#include <gtest/gtest.h>

#include "exchange_fixture.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/reports/exchange/booking_transfer.h"
#include "zelvaro/reports/exchange/datev_export.h"
#include "zelvaro/reports/exchange/datev_import.h"

using namespace zelvaro::exchange;

namespace zlvtest {
namespace {

const TestBooking kYear[] = {
    // 0 % on an expense account whose own rate is 19 % (no DATEV automatic).
    {"10.01.2024", 4930, 1000, 2000, 0, false, "Porto", "K1"},
    // 7 % and 19 % on automatic accounts (no key) and on an expense account
    // without the automatic (key 9).
    {"15.01.2024", 1000, 8300, 10700, 7, false, "B\xFC" "cher", "R1"},
    {"20.01.2024", 3300, 1200, 21400, 7, true, "Ware", "K2"},
    {"05.02.2024", 1200, 8400, 11900, 19, false, "Beratung", "R2"},
    {"06.02.2024", 4930, 1200, 2380, 19, true, "Toner", "K3"},
    // Intra-EU acquisition and reverse charge: no rate on the booking.
    {"10.03.2024", 3425, 1200, 10000, 0, false, "Erwerb EU", "K4"},
    {"11.03.2024", 3125, 1200, 10000, 0, false, "Leistung Ausland", "K5"},
    // A reversed booking counts nowhere.
    {"12.04.2024", 1200, 8400, 23800, 19, false, "storniert", "R3", false, true},
    // VAT between two neutral accounts, output and input tax.
    {"15.05.2024", 1000, 1360, 9492, 7, false, "Neutral mit USt", "N1"},
    {"16.05.2024", 1590, 1200, 10700, 7, true, "Neutral mit VSt", "N2"},
    // Credit notes: a negative sale and a negative purchase.
    {"20.06.2024", 1200, 8400, -5950, 19, false, "Gutschrift Kunde", "G1"},
    {"21.06.2024", 4930, 1200, -1190, 19, true, "Gutschrift Lieferant", "G2"},
};

class DatevRoundTripTest : public ExchangeTest {};

TEST_F(DatevRoundTripTest, AYearsJournalGivesTheSameTotalsAndKennzahlen)
{
    for (const TestBooking& b : kYear) Write(b);
    const Susa susa = JournalSummenUndSalden(2024);
    const auto kennzahlen = JournalKennzahlen("1.1.2024", "31.12.2024");
    // The sender's figures, worked out by hand from the bookings above: 81 is
    // the sale less the credit note, 86 the 7 % sale and the neutral one
    // (100,00 + 88,71), 66 the input tax 14,00 + 3,80 + 7,00 - 1,90.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"52", "100"}, {"53", "19,00"}, {"61", "19,00"}, {"66", "22,90"}, {"67", "19,00"},
        {"81", "50"},  {"86", "188"},   {"89", "100"},   {"83", "-0,24"},
    };
    ASSERT_EQ(kennzahlen, expected);

    CDateSelection period;
    period.m_Jahr = 2024;
    period.m_ShowAll = false;
    period.ComputeRange();
    const DatevExportResult exported = WriteDatevExport(work, 0, theGlobal.m_Einstellungen, period);
    ASSERT_EQ(exported.status, DatevExportResult::Status::Written) << exported.message;

    FreshCompany();
    dialogs.taxAnswer = 0;   // the answer preselected at program start
    scripted.messages.clear();
    TransferCounts counts;
    ASSERT_TRUE(RunDatevImport(work + "/EV01", nullptr, [&](const std::vector<int32_t>& ids) {
        counts = TransferImportedBookings(ids, true);
    }));
    EXPECT_EQ(counts.transferred, static_cast<int>(std::size(kYear)) - 1);
    EXPECT_EQ(counts.invalid, 0);
    EXPECT_EQ(theGlobal.BucheStapel(), counts.transferred);

    EXPECT_EQ(JournalSummenUndSalden(2024), susa);
    EXPECT_EQ(JournalKennzahlen("1.1.2024", "31.12.2024"), kennzahlen);
}

} // namespace
} // namespace zlvtest
