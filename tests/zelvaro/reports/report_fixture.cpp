/*
 * Builds a temporary company for the report tests and writes finished bookings straight into its
 * tables. SetUpTestSuite binds the engine first; SetUp then creates the data folder, points the
 * company list at it and opens the company, with Prompts giving the wizard's answers. Write needs
 * that open company. It also keeps each booking with its id and computed amounts in written, where
 * later split parts find their main booking and tests find the figures for expected totals.
 */
#include "report_fixture.h"
#include "../data/company_session.h"

#include <cmath>
#include <cstring>
#include <cstdio>

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {

namespace {

std::string Amount(long long cents)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
    return text;
}

} // namespace

bool ReportCompanyTest::Prompts::RunNewCompanyWizard(CEinstellungen& record, const std::string&)
{
    record[CEinstellungen::NAME] = "Testfirma";
    record[CEinstellungen::KONTENRAHMEN] = kontenrahmen;
    record[CEinstellungen::KONTENRAHMEN_FIRMA] = "0";
    record[CEinstellungen::UEBERSCHUSSRECHNUNG] = "1";
    return true;
}

void ReportCompanyTest::SetUpTestSuite()
{
    BindEngineOnce(true);
}

void ReportCompanyTest::SetUp()
{
    ASSERT_TRUE(theKorvaxApi.IsBound()) << theKorvaxApi.MissingExport();
    data = StartShippedCompanyFolder(ui, ZLV_PROGRAM_DIR, "zlv-daten-");
    ASSERT_FALSE(data.empty());
    PointCompaniesAt(zlv::engineName(data));
    ASSERT_TRUE(theGlobal.OpenCompany(nullptr, false, prompts));
}

void ReportCompanyTest::TearDown()
{
    EndShippedCompany(data);
}

std::time_t ReportCompanyTest::Day(int day, int month, int year)
{
    return LocalDay(day, month, year);
}

int32_t ReportCompanyTest::AccountId(int nummer, int year)
{
    // The lookup takes a date and not a year, so a day in the middle of the year stands for it.
    const std::time_t date = Day(1, 6, year);
    return FindKontoByNummer(std::to_string(nummer), &date);
}

std::string ReportCompanyTest::Value(KORVAX_DB table, int field, int32_t id)
{
    return FieldText(table, field, id);
}

int32_t ReportCompanyTest::Write(const TestBooking& spec)
{
    WrittenBooking w;
    w.spec = spec;
    const int year = std::atoi(std::strrchr(spec.date, '.') + 1);
    if (spec.rate > 0) {
        // The gross includes the tax: 23800 at 19 % gives 2380000 / 119 = 20000 net. The tax is
        // the remainder, 3800, so net and tax add up to the gross even after rounding.
        w.net = std::llround(static_cast<double>(spec.gross) * 100.0 / (100.0 + spec.rate));
        w.tax = spec.gross - w.net;
    } else {
        w.net = spec.gross;
    }
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    // The record is added before its fields are filled because SPLIT_CHAIN below may need the
    // booking's own id.
    const int32_t id = theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    EXPECT_GE(id, 0);
    CBuchung b;
    b[CBuchung::BELEGDATUM] = spec.date;
    b[CBuchung::BUCHUNGSDATUM] = spec.date;
    b[CBuchung::BELEGNUMMER] = spec.receipt;
    b[CBuchung::BUCHUNGSTEXT] = spec.text;
    const int32_t soll = spec.soll ? AccountId(spec.soll, year) : -1;
    const int32_t haben = spec.haben ? AccountId(spec.haben, year) : -1;
    if (spec.soll) {
        EXPECT_GE(soll, 0) << spec.soll;
    }
    if (spec.haben) {
        EXPECT_GE(haben, 0) << spec.haben;
    }
    b[CBuchung::SOLLKONTO_NAME] = b[CBuchung::SOLLKONTO_NUMMER] = std::to_string(soll);
    b[CBuchung::HABENKONTO_NAME] = b[CBuchung::HABENKONTO_NUMMER] = std::to_string(haben);
    b[CBuchung::BRUTTO_BETRAG] = Amount(spec.gross);
    b[CBuchung::NETTO_BETRAG] = Amount(w.net);
    b[CBuchung::STEUERSATZ_IN_PROZENT] = std::to_string(spec.rate);
    const bool vat = spec.rate > 0;
    b[CBuchung::UST_SOLL] = Amount(vat && spec.vatOnSoll ? w.tax : 0);
    b[CBuchung::UST_HABEN] = Amount(vat && !spec.vatOnSoll ? w.tax : 0);
    // Just the side that carries the VAT gets the net amount; the other side keeps the gross.
    // Without VAT both sides hold the gross.
    b[CBuchung::SOLL_NETTO] = Amount(vat && spec.vatOnSoll ? w.net : spec.gross);
    b[CBuchung::HABEN_NETTO] = Amount(vat && !spec.vatOnSoll ? w.net : spec.gross);
    b[CBuchung::STORNO] = spec.storno ? "1" : "0";
    b[CBuchung::IM_STAPEL] = spec.stapel ? "1" : "0";
    b[CBuchung::INVALID] = "0";
    // A part takes its main booking's id, any other booking its own. The main must therefore be
    // written before its parts.
    b[CBuchung::SPLIT_CHAIN] = std::to_string(spec.splitMain >= 0 ? written[spec.splitMain].id : id);
    if (spec.splitMain >= 0 || spec.splitHead) {
        b[CBuchung::IST_SPLIT] = "1";
        // A part names its main here and a main holds -1, which is how the journal filters tell
        // them apart.
        b[CBuchung::SPLITBUCHUNGS_ID] = spec.splitMain >= 0 ? std::to_string(written[spec.splitMain].id) : "-1";
    }
    b.Write(id, true);
    w.id = id;
    written.push_back(w);
    return id;
}

} // namespace zlvtest
