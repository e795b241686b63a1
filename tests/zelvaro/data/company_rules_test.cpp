// The bookkeeping rules on a company built by the test: the booking record,
// tax rates by date, automatic VAT accounts, balances, the batch and imports.
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <tuple>

#include "company_fixture.h"
#include "local_day.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"

namespace zlvtest {
namespace {

namespace fs = std::filesystem;

// Each test runs on a newly made company called Muster, opened with the chart chosen by chart_.
// SetUp reads chart_, so a derived fixture has to set it in its constructor, which runs before
// SetUp. The tests pick tax rates by position in rates.
class RulesTest : public CompanyTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be up before templates are made, and the templates and the
        // wizard's answer have to be in place before Open(nullptr), which passes no company name.
        CompanyTest::SetUp();
        MakeStandardTemplates();
        prompts.wizard = NewCompany("Muster", chart_);
        ASSERT_TRUE(Open(nullptr));
        prompts.messages.clear();
        // The order of this list matters: rates[1] is the 7 % record, rates[2] the one that
        // changes from 16 to 19 on 1.1.2007, and rates[3] a separate 16 % record. A fatal failure
        // here or at the next check stops the test body from running, so no test indexes a short
        // list.
        rates = Records(theGlobal.m_dbSteuersaetze);
        ASSERT_EQ(rates.size(), 4u); // none, 7 %, normal, 16 % old
    }

    // A booking written as the booking form writes it.
    int32_t Book(const char* date, const char* soll, const char* haben, double gross, double net, bool batch = false,
                 double taxRate = 0)
    {
        // Fields not set below keep the defaults of a new CBuchung. The tax amounts UST_SOLL and
        // UST_HABEN are among them, so a test about tax accounts has to fill those itself.
        CBuchung b;
        b[CBuchung::BELEGDATUM] = date;
        std::time_t when = 0;
        // The booking date decides which accounts table the lookups use: dates up to the end of
        // 2006 go to Konten, later ones to Konten07. The same account number can therefore lead to
        // different record ids, and the date has to be parsed before the lookups.
        zlv::ParseDateDMY(date, when);
        // Both link fields take the record id of the account, not its number. The number itself is
        // read back from SOLLKONTO_NUMMER_SICHERUNG, where the tests expect a text such as 3400.
        b[CBuchung::SOLLKONTO_NAME] = b[CBuchung::SOLLKONTO_NUMMER] = std::to_string(FindKontoByNummer(soll, &when));
        b[CBuchung::HABENKONTO_NAME] = b[CBuchung::HABENKONTO_NUMMER] =
            std::to_string(FindKontoByNummer(haben, &when));
        b[CBuchung::BRUTTO_BETRAG] = zlv::FormatAmount(gross);
        b[CBuchung::NETTO_BETRAG] = zlv::FormatAmount(net);
        // Both sides get the same net amount here. A test that must tell the two side nets apart
        // has to overwrite one of them after booking, as the 8400 booking with 190.00 does further
        // down.
        b[CBuchung::SOLL_NETTO] = zlv::FormatAmount(net);
        b[CBuchung::HABEN_NETTO] = zlv::FormatAmount(net);
        b[CBuchung::STEUERSATZ_IN_PROZENT] = zlv::FormatAmount(taxRate);
        b[CBuchung::IM_STAPEL] = batch ? "1" : "0";
        // Write fills a record that already exists, so the empty record is added first and its id
        // is handed on and returned to the test.
        const int32_t id = theKorvaxApi.AddRecord(theGlobal.m_dbBuchungen, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        b.Write(id, true);
        return id;
    }

    // 0 opens the company with SKR03 and 1 with SKR04; Skr04RulesTest changes it.
    int chart_ = 0;
    std::vector<int32_t> rates;
};

// A receipt date read as it is stored gives what its shown text gives:
// through the engine for what a date field keeps of typed texts, and on
// stored values of the plain form and of others by hand.
TEST_F(RulesTest, StoredDatesReadAsTheyAreShown)
{
    KORVAX_DB b = theGlobal.m_dbBuchungen;
    // One record serves the whole loop, so each typed text is set over what the one before it left
    // in the date field.
    const int32_t id = theKorvaxApi.AddRecord(b, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    int plain = 0;
    for (const char* typed : {"10.05.2007", "1.1.2000", "29.02.2008", "29.02.2007", "31.12.9999", "", "0.0.0",
                              "5.13.2007", "10.05.07", "10.05.2007 12:30", "1.2.2007.0.0.0.0", "morgen"}) {
        SCOPED_TRACE(typed);
        theKorvaxApi.SetData(b, CBuchung::BELEGDATUM, typed, id, 0, nullptr, nullptr);
        const std::string stored = Value(b, CBuchung::BELEGDATUM, id);
        const char* shown = theKorvaxApi.GetData(b, CBuchung::BELEGDATUM, id, 0, 0);
        // The shown text is tested for null before it goes to the parser, and the assertion ends
        // the test there.
        ASSERT_NE(shown, nullptr);
        int d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
        const bool fromShown = zlv::ParseDayMonthYear(shown, d1, m1, y1);
        const int fromStored = zlv::ParseStoredDate(stored, d2, m2, y2);
        if (fromStored < 0) continue; // not the plain form: the shown text is read
        // Texts not stored in the plain form are skipped above, so they are counted here. Without
        // the minimum checked after the loop, a ParseStoredDate that always returned -1 would pass
        // without a single comparison.
        ++plain;
        // ParseStoredDate has three results: 1 for a real date, 0 for the plain form without a
        // real date, and -1 for text that is not in the plain form. Only 1 may go together with a
        // shown text that parses.
        EXPECT_EQ(fromStored == 1, fromShown) << stored << " / " << shown;
        if (fromShown) {
            EXPECT_EQ(std::tie(d2, m2, y2), std::tie(d1, m1, y1)) << stored;
        }
    }
    EXPECT_GE(plain, 5); // the dates the field took are kept in the plain form
    // The plain form has seven groups of digits joined by dots, the date first. Leading zeros are
    // accepted up to 18 digits in a group. Inner groups may be empty, so "..2007....0" is plain
    // but no date (0), while an empty last group, as in "1.1.2007.0.0.0.", makes the text not
    // plain (-1).
    const struct {
        const char* stored;
        int result, day, month, year;
    } cases[] = {
        {"10.5.2007.0.0.0.0", 1, 10, 5, 2007},
        {"010.05.02007.12.30.0.0", 1, 10, 5, 2007},
        {"000000000000000001.1.2007.0.0.0.0", 1, 1, 1, 2007}, // 18 digits: still the plain form
        {"29.2.2008.0.0.0.0", 1, 29, 2, 2008},
        {"29.2.2007.0.0.0.0", 0, 0, 0, 0},
        {"1.1.0.0.0.0.0", 0, 0, 0, 0},
        {"1.1.100000.0.0.0.0", 0, 0, 0, 0},
        {"..2007....0", 0, 0, 0, 0},
        {"0000000000000000001.1.2007.0.0.0.0", -1, 0, 0, 0}, // 19 digits
        {"1.1.2007.0.0.0.", -1, 0, 0, 0},
        {"1.1.2007.0.0.0", -1, 0, 0, 0},
        {"1.1.2007.0.0.0.0.0", -1, 0, 0, 0},
        {"1.1.2007 0.0.0.0.0", -1, 0, 0, 0},
        {"10.05.2007", -1, 0, 0, 0},
        {"", -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int day = 0, month = 0, year = 0;
        EXPECT_EQ(zlv::ParseStoredDate(c.stored, day, month, year), c.result) << c.stored;
        // Day, month and year are compared just for result 1; the zeros in the other rows are
        // fillers and say nothing about what the parser leaves in its outputs.
        if (c.result == 1) {
            EXPECT_EQ(std::tie(day, month, year), std::tie(c.day, c.month, c.year)) << c.stored;
        }
    }
}

// Takes one booking across the change of accounts tables: it is booked on the last day of 2006,
// then a changed copy is written over the same record with the first day of 2007. The accounts
// have to be found in both years.
TEST_F(RulesTest, BookingRecordReadWriteAndCopies)
{
    const int32_t id = Book("31.12.2006", "3400", "1200", 119, 100);
    CBuchung b;
    b.Read(id);
    // The value is kept to show later that writing a record with another ID text leaves the stored
    // counter as it was.
    const std::string counter = b[CBuchung::ID]; // numbered by the engine
    EXPECT_FALSE(counter.empty());
    EXPECT_EQ(b[CBuchung::BELEGDATUM], "31.12.2006");
    EXPECT_EQ(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], "3400"); // refreshed from Konten.dbd
    EXPECT_EQ(b[CBuchung::HABENKONTO_NAME_SICHERUNG], "Bank");
    // The account types come from the accounts as well: 1 is an expense account such as 3400, 2 a
    // neutral one such as the bank, and 0, used further down, an income account.
    EXPECT_EQ(b[CBuchung::SOLLKONTOTYP_SICHERUNG], "1");
    EXPECT_EQ(b[CBuchung::HABENKONTOTYP_SICHERUNG], "2");
    // Asking b for its date before it is copied matters for the next step: a date object carried
    // over from b would then still say 31.12.2006 in the copy.
    ASSERT_NE(b.GetBelegdatum(), nullptr);
    EXPECT_EQ(*b.GetBelegdatum(), LocalDay(31, 12, 2006));

    // A copy has its own receipt date once asked; field 0 is never written.
    CBuchung copy(b);
    copy[CBuchung::BELEGDATUM] = "01.01.2007";
    ASSERT_NE(copy.GetBelegdatum(), nullptr);
    EXPECT_EQ(*copy.GetBelegdatum(), LocalDay(1, 1, 2007));
    copy[CBuchung::ID] = "4711";
    // The copy goes to the id of the original, so this changes the booking in place and adds no
    // second one.
    copy.Write(id, true);
    CBuchung again;
    again.Read(id);
    EXPECT_EQ(again[CBuchung::ID], counter);
    // From 2007 the accounts come from Konten07: same numbers there.
    EXPECT_EQ(again[CBuchung::SOLLKONTO_NUMMER_SICHERUNG], "3400");

    // A record id that names nothing reads as empty texts, not defaults.
    CBuchung none;
    // Reading a missing record has to clear each field, including those a new CBuchung fills with
    // a default such as "-1". Otherwise a failed read would look like a valid, empty booking.
    none.Read(999999);
    for (int i = 0; i < CBuchung::kFieldCount; ++i) EXPECT_EQ(none[i], "") << i;
    const CBuchung fresh;
    EXPECT_EQ(fresh[CBuchung::BRUTTO_BETRAG], "0.0");
    EXPECT_EQ(fresh[CBuchung::SPLITBUCHUNGS_ID], "-1");
    EXPECT_EQ(fresh[CBuchung::MERKE_BRUTTO], "1");
    EXPECT_EQ(fresh[CBuchung::BELEG], "");
}

// Follows a main booking of 300 and its parts of 100 and 200 through their life: linking,
// inheriting the date and Haben account, counting in a balance, and removal once the main booking
// is gone.
TEST_F(RulesTest, SplitBookingsWithTheirParts)
{
    // The main booking has to exist first, because the parts store its record id as their link.
    const int32_t main = Book("15.03.2007", "3400", "1200", 300, 300);
    CBuchung m;
    m.Read(main);
    // Two parts without Haben account: they take the main booking's Haben side.
    std::vector<int32_t> parts;
    for (double amount : {100.0, 200.0}) {
        CBuchung p;
        // The date is deliberately not that of the main booking, so that the later check for
        // 15.03.2007 proves UpdateSplitteile copied it down.
        p[CBuchung::BELEGDATUM] = "01.01.2000";
        p[CBuchung::IST_SPLIT] = "1";
        p[CBuchung::SPLITBUCHUNGS_ID] = std::to_string(main);
        p[CBuchung::SOLLKONTO_NAME] = p[CBuchung::SOLLKONTO_NUMMER] =
            std::to_string(FindKontoByNummer("4678", &theGlobal.m_Referenzdatum2007));
        p[CBuchung::BRUTTO_BETRAG] = zlv::FormatAmount(amount);
        const int32_t id = theKorvaxApi.AddRecord(theGlobal.m_dbBuchungen, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        p.Write(id, true);
        parts.push_back(id);
    }
    // The result is the number of parts updated. Date, chain and Haben side are taken from m, the
    // copy in memory, and go to the parts linked to the id given as the second argument.
    EXPECT_EQ(UpdateSplitteile(m, main), 2);
    for (int32_t id : parts) {
        CBuchung p;
        ASSERT_TRUE(p.ReadSplitPart(id));
        EXPECT_EQ(p[CBuchung::BELEGDATUM], "15.03.2007");
        EXPECT_EQ(zlv::ReadInteger(p[CBuchung::SPLIT_CHAIN]), main);
        EXPECT_EQ(p[CBuchung::HABENKONTO_NUMMER_SICHERUNG], "1200");
        // The parts were written without a net amount of their own; after the update their Haben
        // net equals their gross, 100 and 200.
        EXPECT_EQ(p[CBuchung::HABEN_NETTO], p[CBuchung::BRUTTO_BETRAG]);
    }
    // A part that carries the main booking's Haben number is counted on that
    // account with its own gross amount.
    for (int32_t id : parts)
        theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::HABENKONTO_NUMMER_SICHERUNG, "1200", id, 0, nullptr,
                             nullptr);
    // The main booking is passed as the excluded one, so just its parts count on the Haben side of
    // 1200: 0 - 100 - 200 = -300. Counting the main booking as well would take the same money
    // twice and give -600.
    const double saldo = theGlobal.GetKontoSaldo(1200, "01.01.2007", "31.12.2007", true, main, 0, 0, false, true,
                                                 nullptr, 2);
    EXPECT_DOUBLE_EQ(saldo, -300.0);
    // A part whose main booking id is below 0 is skipped.
    theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::SPLITBUCHUNGS_ID, "-5", parts[0], 0, nullptr, nullptr);
    CBuchung broken;
    EXPECT_FALSE(broken.ReadSplitPart(parts[0]));
    // The link is put back so that both parts hang on the main booking again when orphans are
    // looked for.
    theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::SPLITBUCHUNGS_ID, std::to_string(main).c_str(), parts[0], 0,
                         nullptr, nullptr);

    // Orphaned parts: none while the main booking exists; both once it is gone.
    EXPECT_EQ(DeleteVerwaisteSplitteile(), 0);
    // Deleting through the engine removes the main booking alone and leaves its parts behind,
    // which is the state DeleteVerwaisteSplitteile is there to clean up.
    ASSERT_EQ(theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, main, 6, 0, nullptr, 1), 1);
    EXPECT_EQ(DeleteVerwaisteSplitteile(), 2);
    EXPECT_EQ(theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, parts[0]), 0);
    // m still holds the deleted booking in memory, but no part points to its id any more, so
    // nothing is updated.
    EXPECT_EQ(UpdateSplitteile(m, main), 0);
}

// A rate record holds two rates, each with a day from which it is valid. GetSteuersatz goes from
// record and day to a percentage; FindSteuersatz goes the other way, from a percentage and an
// optional day to the record.
TEST_F(RulesTest, TaxRatesByDate)
{
    KORVAX_DB t = theGlobal.m_dbSteuersaetze;
    // Fields 3 and 4 take the two rates, 5 and 6 their valid-from dates in the same order; an
    // empty text leaves a date open. The new records come on top of the four from SetUp, whose ids
    // in rates stay usable.
    auto rate = [&](const char* r1, const char* r2, const char* v1, const char* v2) {
        const int32_t id = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        theKorvaxApi.SetData(t, 3, r1, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, 4, r2, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, 5, v1, id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, 6, v2, id, 0, nullptr, nullptr);
        return id;
    };
    const int32_t twoPeriods = rates[2];         // 16 from 1.4.1998, 19 from 1.1.2007
    const int32_t equalDates = rate("5", "6", "1.1.2000", "1.1.2000");
    const int32_t onlySecond = rate("5", "6", "", "1.1.2000");
    struct Case {
        int32_t id;
        std::time_t date;
        double expected;
        bool found;
    };
    // The rows sit on the edges of the periods: 31.12.2006 still gives 16 and 1.1.2007 already 19,
    // while 31.3.1998, one day before the first rate, gives no rate. With just the second date
    // filled, the second rate, 6, applies.
    const Case cases[] = {
        {twoPeriods, LocalDay(31, 12, 2006), 16, true},
        {twoPeriods, LocalDay(1, 1, 2007), 19, true},
        {twoPeriods, LocalDay(1, 4, 1998), 16, true},     // valid on its first day
        {twoPeriods, LocalDay(31, 3, 1998), 0, false},
        {equalDates, LocalDay(1, 1, 2010), 5, true},      // equal dates: rate 1
        {onlySecond, LocalDay(1, 1, 2010), 6, true},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected value, so a GetSteuersatz that forgets
        // to set it fails in every row.
        bool found = !c.found;
        EXPECT_DOUBLE_EQ(theGlobal.GetSteuersatz(c.id, &c.date, &found), c.expected) << c.id;
        EXPECT_EQ(found, c.found) << c.id;
    }
    // A valid-from text with only a year is no date.
    const int32_t yearOnly = rate("9", "", "1.4.1998", "");
    // Clearing the first date leaves a record with a rate of 9 and no valid-from date at all.
    // Asked without a day, it gives 0 and reports nothing found instead of falling back to the 9.
    theKorvaxApi.SetData(t, 5, "", yearOnly, 0, nullptr, nullptr);
    bool found = true;
    EXPECT_EQ(theGlobal.GetSteuersatz(yearOnly, nullptr, &found), 0.0);
    EXPECT_FALSE(found);

    std::time_t d2007 = LocalDay(1, 1, 2007), d2006 = LocalDay(31, 12, 2006);
    // The comparison allows for a small difference, so 19.004 still finds the 19 % record.
    EXPECT_EQ(theGlobal.FindSteuersatz(19.004), twoPeriods);   // either rate, no date
    EXPECT_EQ(theGlobal.FindSteuersatz(19, &d2007), twoPeriods);
    EXPECT_EQ(theGlobal.FindSteuersatz(16, &d2006), twoPeriods);
    // One day later the same 16 leads to another record: the two-period record stands at 19 from
    // 1.1.2007, which leaves the separate 16 % record. A lookup without regard to the day could
    // not tell these two apart.
    EXPECT_EQ(theGlobal.FindSteuersatz(16, &d2007), rates[3]);
    EXPECT_EQ(theGlobal.FindSteuersatz(0), rates[0]);
    // An unknown percentage gives -1 and not the 0 % record, so the caller can tell "no such rate"
    // from "no tax".
    EXPECT_EQ(theGlobal.FindSteuersatz(42), -1);
}

// Drives GetSteuerautomatikKonto through ordinary and special accounts. Ordinary bookings take the
// tax from the amounts stored in UST_SOLL and UST_HABEN; the special purchase accounts work it out
// from the gross amount and name, except for 3435, a second account.
TEST_F(RulesTest, AutomaticVatAccountsSkr03)
{
    struct Case {
        const char* soll;
        const char* haben;
        int sollType, habenType;
        double rate, ustSoll, ustHaben, gross;
        bool result;
        const char* account;
        double tax;
        bool special;
        const char* second;
    };
    // In the ordinary rows output VAT is positive and input VAT negative. Special accounts take
    // their percentage from the account: 3420 with a booking rate of 0 still gives 12.50 * 7 % =
    // 0.875, rounded to 0.88. Most of them change sign with the side, but 3435 keeps the sign of
    // the gross amount on both sides.
    const Case cases[] = {
        // Neutral booking at 19 % with output VAT, then with input VAT.
        {"1200", "1000", 2, 2, 19, 0, 19, 119, true, "1776", 19, false, ""},
        {"1200", "1000", 2, 2, 19, 19, 0, 119, true, "1576", -19, false, ""},
        // Income on the Haben side; expense on the Soll side.
        {"1200", "8400", 2, 0, 19, 0, 19, 119, true, "1776", 19, false, ""},
        {"3400", "1200", 1, 2, 19, 19, 0, 119, true, "1576", -19, false, ""},
        {"3400", "1200", 1, 2, 7, 7, 0, 107, false, "1571", 0, false, ""},   // 1571 not in the chart
        // Special purchase accounts.
        {"3420", "1200", 1, 2, 7, 0, 0, 100, true, "1772", -7, true, "1572"},
        {"1200", "3420", 2, 1, 7, 0, 0, 100, true, "1772", 7, true, "1572"},
        {"3435", "1200", 1, 2, 19, 0, 0, 100, true, "1774", 19, true, ""},
        {"3120", "1200", 1, 2, 19, 0, 0, 100, true, "1774", -19, true, "1574"},
        // The tax of a special account rounds half away from zero, as every
        // tax: 37,50 at 19 % is 7,13, 2,50 at 19 % is 0,48 (the double
        // product lies a hair below the half), -2,50 is -0,48.
        {"3425", "1200", 1, 2, 0, 0, 0, 37.5, true, "1774", -7.13, true, "1574"},
        {"1200", "3425", 2, 1, 0, 0, 0, 2.5, true, "1774", 0.48, true, "1574"},
        {"1200", "3435", 2, 1, 0, 0, 0, -2.5, true, "1774", -0.48, true, ""},
        {"3420", "1200", 1, 2, 0, 0, 0, 12.5, true, "1772", -0.88, true, "1572"},
        {"1200", "1000", 2, 2, 0, 0, 0, 100, false, "", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soll) + "/" + c.haben);
        // The booking is not stored. The rule works on the texts of the record in memory, so
        // numbers and types go straight into the SICHERUNG fields that reading a stored booking
        // would otherwise fill.
        CBuchung b;
        b[CBuchung::BELEGDATUM] = "01.06.2007";
        b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG] = c.soll;
        b[CBuchung::HABENKONTO_NUMMER_SICHERUNG] = c.haben;
        b[CBuchung::SOLLKONTOTYP_SICHERUNG] = std::to_string(c.sollType);
        b[CBuchung::HABENKONTOTYP_SICHERUNG] = std::to_string(c.habenType);
        b[CBuchung::STEUERSATZ_IN_PROZENT] = zlv::FormatAmount(c.rate);
        b[CBuchung::UST_SOLL] = zlv::FormatAmount(c.ustSoll);
        b[CBuchung::UST_HABEN] = zlv::FormatAmount(c.ustHaben);
        b[CBuchung::BRUTTO_BETRAG] = zlv::FormatAmount(c.gross);
        std::string account, second;
        // The outputs start with values no lookup returns, so one that was left untouched cannot
        // pass for a result.
        int32_t id = -7, secondId = -7;
        double tax = 0;
        int kind = -9;
        bool special = !c.special;
        EXPECT_EQ(GetSteuerautomatikKonto(b, account, id, tax, kind, special, second, secondId), c.result);
        // The account number is checked even where the result is false: the 7 % row still reports
        // 1571, with a tax of 0, although the chart lacks that account. The booking without any
        // tax reports an empty number instead.
        EXPECT_EQ(account, c.account);
        EXPECT_DOUBLE_EQ(tax, c.tax);
        EXPECT_EQ(special, c.special);
        EXPECT_EQ(second, c.second);
        // The record id is compared just for ordinary accounts that were found; in the special
        // rows the test relies on the numbers alone.
        if (c.result && !c.special) {
            EXPECT_EQ(id, FindKontoByNummer(c.account, &theGlobal.m_Referenzdatum2007));
        }
    }
    EXPECT_TRUE(IsUstAutomatikKonto("1776"));
    EXPECT_FALSE(IsUstAutomatikKonto("3806"));
    EXPECT_TRUE(IsFinanzkontoNummer(1000));
    // The finance accounts of SKR03 run up to and including 1250; 1251 is the first one outside.
    EXPECT_TRUE(IsFinanzkontoNummer(1250));
    EXPECT_FALSE(IsFinanzkontoNummer(1251));
}

// Runs on a company with the SKR04 chart. Tests that use this fixture get everything else, such as
// rates and Book, unchanged from RulesTest.
class Skr04RulesTest : public RulesTest {
protected:
    // Assigned in the constructor because the inherited SetUp creates the company from chart_; a
    // later assignment would leave it with SKR03.
    Skr04RulesTest() { chart_ = 1; }
};

TEST_F(Skr04RulesTest, AutomaticVatAccountsSkr04)
{
    // One record serves both calls. The first has no account numbers and a gross amount still at
    // its default of 0.0, so the 19.00 it returns has to come from the stored UST_HABEN and not
    // from the gross.
    CBuchung b;
    b[CBuchung::BELEGDATUM] = "01.06.2007";
    b[CBuchung::SOLLKONTOTYP_SICHERUNG] = "2";
    b[CBuchung::HABENKONTOTYP_SICHERUNG] = "0";
    b[CBuchung::STEUERSATZ_IN_PROZENT] = "19.00";
    b[CBuchung::UST_HABEN] = "19.00";
    std::string account, second;
    int32_t id = -1, secondId = -1;
    double tax = 0;
    int kind = 0;
    bool special = false;
    EXPECT_TRUE(GetSteuerautomatikKonto(b, account, id, tax, kind, special, second, secondId));
    EXPECT_EQ(account, "3806");
    EXPECT_DOUBLE_EQ(tax, 19.0);
    // The special account on the Soll side now takes precedence, although the types and the 19.00
    // in UST_HABEN from the first call are still in the record.
    b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG] = "5420"; // group B in SKR04
    b[CBuchung::BRUTTO_BETRAG] = "100.00";
    EXPECT_TRUE(GetSteuerautomatikKonto(b, account, id, tax, kind, special, second, secondId));
    EXPECT_EQ(account, "3802");
    EXPECT_EQ(second, "1402");
    // The same predicates gave the opposite answers for 3806 and 1776 under SKR03: they follow the
    // chart of the open company.
    EXPECT_TRUE(IsUstAutomatikKonto("3806"));
    EXPECT_FALSE(IsUstAutomatikKonto("1776"));
    EXPECT_TRUE(IsFinanzkontoNummer(1800));
    EXPECT_FALSE(IsFinanzkontoNummer(1200));
}

// Each booking on 3400 stands for one rule of the balance: it counts, belongs to the batch, is
// reversed or invalid, touches both sides, or lies in another year. The amounts differ, so a wrong
// total shows which booking slipped in.
TEST_F(RulesTest, BalancesInAndUpToAPeriod)
{
    const int32_t k3400 = FindKontoByNummer("3400", &theGlobal.m_Referenzdatum2007);
    Book("10.01.2007", "3400", "1200", 119, 100);          // Soll side of 3400
    const int32_t haben = Book("20.01.2007", "1200", "3400", 50, 50);
    Book("20.02.2007", "3400", "1200", 30, 30, true);      // batch
    const int32_t reversed = Book("21.01.2007", "3400", "1200", 500, 500);
    // Reversed and invalid bookings are made as normal ones and then marked. Neither 500 nor 700
    // appears in any expected total, not even where both journal and batch are counted.
    theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::STORNO, "1", reversed, 0, nullptr, nullptr);
    const int32_t invalid = Book("22.01.2007", "3400", "1200", 700, 700);
    theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::INVALID, "1", invalid, 0, nullptr, nullptr);
    Book("23.01.2007", "3400", "3400", 80, 80);            // both sides: nets to zero
    Book("10.02.2006", "3400", "1200", 1000, 1000);        // another year

    // selection chooses the bookings: 0 the journal, 1 the batch, 2 both. excluded is the id of a
    // booking to leave out, or -1 for none.
    struct Case {
        const char *from, *to;
        bool gross;
        int32_t excluded;
        double startSoll, startHaben;
        int selection;
        double expected;
    };
    // For January the journal gives 119 - 50 + 80 - 80 = 69 gross and 100 - 50 = 50 net. The whole
    // year with the batch adds 30 to reach 99, and the 1000 of 2006 makes 1099. A start amount on
    // the Soll side is added on top. The last row's start text contains filter syntax but is no
    // date, so no booking counts and the result is 0.
    const Case cases[] = {
        {"01.01.2007", "31.01.2007", false, -1, 0, 0, 0, 50},
        {"01.01.2007", "31.01.2007", true, -1, 0, 0, 0, 69},
        {"01.01.2007", "31.01.2007", false, -1, 10, 0, 0, 60},
        {"01.01.2007", "31.01.2007", true, -1, 10, 0, 0, 79},
        {"01.01.2007", "31.12.2007", true, -1, 0, 0, 1, 30},       // batch only
        {"01.01.2007", "31.12.2007", true, -1, 0, 0, 2, 99},       // both
        {"01.01.2007", "31.01.2007", true, haben, 0, 0, 0, 119},  // the edited booking excluded
        {"01.01.2006", "31.12.2007", true, -1, 0, 0, 2, 1099},    // up to the period
        {"kein Datum", "31.12.2007", true, -1, 5, 0, 2, 5},        // no parsed range: start amounts only
        {"01.01.2007\"} or \\eval{ID|>|0", "31.12.2007", true, -1, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        EXPECT_DOUBLE_EQ(theGlobal.GetKontoSaldo(3400, c.from, c.to, c.gross, c.excluded, c.startSoll, c.startHaben,
                                                 false, false, nullptr, c.selection),
                         c.expected);
    }
    // By record id in the accounts table of 2007, through the period.
    theGlobal.m_Buchungszeitraum.m_Start = LocalDay(1, 1, 2007);
    theGlobal.m_Buchungszeitraum.m_Ende = LocalDay(31, 1, 2007);
    // The period is read from m_Buchungszeitraum, set just above, instead of being passed as text,
    // and the account is named by its record id. The result has to match the first row of the
    // table.
    EXPECT_DOUBLE_EQ(theGlobal.GetKontoSaldoImZeitraum(k3400, false, -1, 0, 0, true, false, nullptr, 0), 50);
    // The tax of an expense booking comes out negative.
    double tax = 0;
    // The one-day range holds just the booking of 119 gross and 100 net, so the tax can be named
    // exactly: 19, with a minus sign.
    theGlobal.GetKontoSaldo(3400, "10.01.2007", "10.01.2007", true, -1, 0, 0, false, false, &tax, 2);
    EXPECT_DOUBLE_EQ(tax, -19.0);

    std::vector<int> used;
    // The count returned equals the length of the list. Each account appears once, in ascending
    // order, however many bookings touch it.
    EXPECT_EQ(GetBenutzteKonten(2, "01.01.2007", "31.12.2007", false, used), 2);
    EXPECT_EQ(used, (std::vector<int>{1200, 3400}));
    EXPECT_EQ(theGlobal.GetErstesBuchungsjahr(), 2007);
}

// Balances asked one account after another come from one pass over the
// period's bookings while no data changes. Each must equal the sum of the
// account's own list (with the tax out parameter a balance always sums from
// that list), for every kind of balance, and every change must be seen.
TEST_F(RulesTest, BalancesOfEveryAccountInTurn)
{
    KORVAX_DB t = theGlobal.m_dbBuchungen;
    // Changes go through the engine's SetData field by field, the way any other writer would
    // change a stored booking, so the kept balances get no hint from the test.
    auto set = [&](int field, int32_t id, const std::string& value) {
        theKorvaxApi.SetData(t, field, value.c_str(), id, 0, nullptr, nullptr);
    };
    std::vector<int32_t> accounts;
    for (const char* nummer : {"3400", "1200", "4678", "1000", "8400"})
        accounts.push_back(FindKontoByNummer(nummer, &theGlobal.m_Referenzdatum2007));
    // The ids are those of the 2007 accounts table. All bookings inside the period link to these,
    // while the 2006 booking links to the older table.
    const int32_t k3400 = accounts[0], k1200 = accounts[1];
    Book("10.01.2007", "3400", "1200", 119, 100);
    const int32_t second = Book("20.01.2007", "1200", "3400", 50, 50);
    Book("20.02.2007", "4678", "1200", 30, 30, true); // batch
    set(CBuchung::STORNO, Book("21.01.2007", "3400", "1000", 500, 500), "1");
    set(CBuchung::INVALID, Book("22.01.2007", "3400", "1000", 700, 700), "1");
    Book("23.01.2007", "3400", "3400", 80, 80); // both sides
    Book("10.02.2006", "3400", "1200", 1000, 1000); // before the period
    // The Soll side has a net of 200 and the Haben side gets 190 on the next line. The difference
    // is what makes the sideNet argument visible for 8400.
    const int32_t sides = Book("05.03.2007", "1000", "8400", 238, 200);
    set(CBuchung::HABEN_NETTO, sides, "190.00");
    // A split part without Haben account takes the main booking's.
    const int32_t main = Book("15.03.2007", "4678", "1000", 300, 300);
    // The part has a Soll account, 3400, and no Haben account; after UpdateSplitteile it counts on
    // the Haben side of 1000, the main booking's account.
    CBuchung part;
    part[CBuchung::IST_SPLIT] = "1";
    part[CBuchung::SPLITBUCHUNGS_ID] = std::to_string(main);
    part[CBuchung::SOLLKONTO_NAME] = part[CBuchung::SOLLKONTO_NUMMER] = std::to_string(k3400);
    part[CBuchung::BRUTTO_BETRAG] = part[CBuchung::NETTO_BETRAG] = "120.00";
    const int32_t partId = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    part.Write(partId, true);
    CBuchung m;
    m.Read(main);
    ASSERT_EQ(UpdateSplitteile(m, main), 1);

    const char *from = "01.01.2007", *to = "31.03.2007";
    // The two lambdas ask for the same balance and differ just in the tax pointer: null here, so
    // the shared pass may answer, and a real address in ownList, which forces the sum from the
    // account's own list.
    auto inTurn = [&](int32_t konto, bool gross, int32_t excluded, bool sideNet, int selection) {
        return theGlobal.GetKontoSaldo(konto, from, to, gross, excluded, 0, 0, true, sideNet, nullptr, selection);
    };
    auto ownList = [&](int32_t konto, bool gross, int32_t excluded, bool sideNet, int selection) {
        double tax = 0;
        return theGlobal.GetKontoSaldo(konto, from, to, gross, excluded, 0, 0, true, sideNet, &tax, selection);
    };
    // Runs 3 selections, 2 side net settings, 2 gross settings, 3 exclusions and 5 accounts, 180
    // comparisons for each state of the data. The accounts are the innermost loop, so they are
    // asked one after another with all else equal, the case the shared pass serves.
    auto expectEveryBalanceAsItsOwnList = [&](const std::string& what) {
        for (int selection : {0, 1, 2})
            for (bool sideNet : {false, true})
                for (bool gross : {false, true})
                    for (int32_t excluded : {-1, second, partId})
                        for (int32_t konto : accounts)
                            EXPECT_DOUBLE_EQ(inTurn(konto, gross, excluded, sideNet, selection),
                                             ownList(konto, gross, excluded, sideNet, selection))
                                << what << ": account " << konto << " selection " << selection << " side nets "
                                << sideNet << " gross " << gross << " without " << excluded;
    };
    // Summed by hand: 3400 has 100 - 50 + 80 - 80 + 120 (the part) net in
    // the journal; 1200 has 50 - 100; 8400 has its own Haben net of 190.
    EXPECT_DOUBLE_EQ(inTurn(k3400, false, -1, false, 0), 170);
    // The hand-made totals guard against both ways being wrong together. Gross for 3400: 119 - 50
    // + 120 = 189. Without the second booking the net rises from 170 to 220. With the batch, 1200
    // has 50 - 100 - 30 = -80.
    EXPECT_DOUBLE_EQ(inTurn(k3400, true, -1, false, 0), 189);
    EXPECT_DOUBLE_EQ(inTurn(k3400, false, second, false, 0), 220);
    EXPECT_DOUBLE_EQ(inTurn(k1200, false, -1, false, 2), -80);
    EXPECT_DOUBLE_EQ(inTurn(accounts[4], false, -1, true, 0), -190);
    expectEveryBalanceAsItsOwnList("as booked");

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Filled by the step that adds a booking and used by the ones that reverse and delete it. The
    // lambdas hold it by reference, so they see the id at the time they run; the steps therefore
    // depend on their order.
    int32_t added = -1;
    // Changes pile up from step to step. Each touches something a kept result could depend on:
    // amounts, the number of records, flags, the batch, the period limits (05.04.2007 lies after
    // the end on 31.03.2007), account links and the spelling of a link, where a leading zero still
    // means the same record.
    const Step steps[] = {
        {"an amount changed", [&] { set(CBuchung::NETTO_BETRAG, second, "70.00"); }},
        {"a booking added", [&] { added = Book("01.02.2007", "3400", "4678", 11, 10); }},
        {"a booking reversed", [&] { set(CBuchung::STORNO, added, "1"); }},
        {"a batch booking posted", [&] { theGlobal.BucheStapel(); }},
        {"a date moved out of the period", [&] { set(CBuchung::BELEGDATUM, sides, "05.04.2007"); }},
        {"an account changed", [&] {
             set(CBuchung::SOLLKONTO_NAME, second, std::to_string(accounts[2]));
             set(CBuchung::SOLLKONTO_NUMMER, second, std::to_string(accounts[2]));
         }},
        {"a link in another spelling", [&] { set(CBuchung::HABENKONTO_NUMMER, second, "0" + std::to_string(k3400)); }},
        {"a booking deleted", [&] { ASSERT_EQ(theKorvaxApi.DeleteRecord(t, added, 0, 0, nullptr, 1), 1); }},
        {"a link the filter cannot read", [&] { set(CBuchung::SOLLKONTO_NUMMER, main, "1e99999"); }},
    };
    for (const Step& step : steps) {
        // The balances of the state before are kept, then the change comes.
        inTurn(k3400, false, -1, false, 0);
        // The balance asked just before makes sure there is a kept result to go stale; without it
        // a step could pass simply because nothing had been remembered.
        step.change();
        expectEveryBalanceAsItsOwnList(step.what);
    }
}

// Posting moves valid batch bookings into the journal and leaves invalid ones behind; deleting the
// batch then removes those too. The test follows the counts, messages and remaining records
// through both.
TEST_F(RulesTest, BatchOfAThousandPostedAndCounted)
{
    KORVAX_DB t = theGlobal.m_dbBuchungen;
    // The records get just a date and the two flags. The first 1000 are valid and the last two
    // invalid, which separates what posting returns from what it leaves in the batch.
    for (int i = 0; i < 1002; ++i) {
        const int32_t id = theKorvaxApi.AddRecord(t, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        theKorvaxApi.SetData(t, CBuchung::BELEGDATUM, "05.05.2007", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, CBuchung::IM_STAPEL, "1", id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(t, CBuchung::INVALID, i < 1000 ? "0" : "1", id, 0, nullptr, nullptr);
    }
    ui.messages.clear();
    EXPECT_EQ(theGlobal.BucheStapel(), 1000);
    ASSERT_EQ(ui.messages.size(), 2u);
    // Umlauts are single bytes written as hex escapes. The literal is split after \xFC because b
    // and e are hex digits too and would otherwise be read as part of the escape.
    EXPECT_EQ(ui.messages[0], "Es wurden 1000 Eintr\xE4ge in die Buchungsliste \xFC" "bernommen.");
    EXPECT_EQ(ui.messages[1],
              "Es befinden sich noch 2 ung\xFCltige Eintr\xE4ge im Buchungsstapel, diese m\xFCssen manuell gebucht "
              "werden.");
    EXPECT_EQ(Records(t, "\\eval{IM_STAPEL|=|0}").size(), 1000u);
    EXPECT_EQ(Records(t, "\\eval{IM_STAPEL|=|1}").size(), 2u);

    // Posting again: only invalid ones are left.
    ui.messages.clear();
    // Nothing could be posted, so the first message says the batch was empty, yet a second one
    // still follows while invalid bookings remain.
    EXPECT_EQ(theGlobal.BucheStapel(), 0);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], "Es befanden sich keine Eintr\xE4ge im Buchungsstapel!");
    // Deleting the batch removes the invalid ones too, with one message.
    ui.messages.clear();
    EXPECT_EQ(theGlobal.DeleteStapel(), 2);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Der Buchungsstapel wurde gel\xF6scht!"});
    ui.messages.clear();
    EXPECT_EQ(theGlobal.DeleteStapel(), 0);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Es befanden sich keine Eintr\xE4ge im Buchungsstapel!"});

    // Booking mode per company in the profile.
    SetStapelModus(false);
    // The default of 7 is neither mode, so reading 7 for the other company shows that no value was
    // stored for it, and 0 here is a value really written.
    EXPECT_EQ(zlv::ProfileStore().readInt("BUCHEN_Muster", "STAPEL", 7), 0);
    EXPECT_EQ(zlv::ProfileStore().readInt("BUCHEN_Other", "STAPEL", 7), 7);
    SetStapelModus(true);
    EXPECT_EQ(zlv::ProfileStore().readInt("BUCHEN_Muster", "STAPEL", 7), 1);

    std::vector<int> years;
    // The first day starts later than any booking and has to be moved back to the earliest one,
    // 05.05.2007. The count of 1000 shows that the two deleted bookings are gone.
    std::time_t first = LocalDay(1, 1, 2030), last = first;
    EXPECT_EQ(GetBuchungsjahre(2, years, first, last, true), 1000);
    EXPECT_EQ(first, LocalDay(5, 5, 2007));
    EXPECT_EQ(years.front(), 2007);
    // The list of years runs on to the current year even without bookings in it, so the expected
    // end is computed from the clock and not fixed.
    EXPECT_EQ(years.back(), zlv::YearOf(std::time(nullptr)));
}

// The batch listed while bookings come, change their flag, are deleted,
// posted, and while the company is closed and opened again is always the
// bookings whose stored flag is 1, in the order of the table; posting and
// "Stapel löschen" take exactly those.
TEST_F(RulesTest, TheBatchIsWhatTheBookingsFlagsSayThroughARunOfChanges)
{
    // The batch is asked for in two independent ways: by the engine's filter here, and below by
    // reading the flag of each record in table order. Both fetch the table handle from theGlobal
    // on every call, because the company is closed and reopened during the run.
    const auto batch = [] { return Records(theGlobal.m_dbBuchungen, "\\eval{IM_STAPEL|=|1};"); };
    const auto flagged = [] {
        std::vector<int32_t> ids;
        for (int32_t id : Records(theGlobal.m_dbBuchungen))
            if (Value(theGlobal.m_dbBuchungen, CBuchung::IM_STAPEL, id) == "1") ids.push_back(id);
        return ids;
    };
    std::vector<int32_t> booked;
    // Every third booking goes to the batch, starting with the first: 67 of 200.
    for (int i = 0; i < 200; ++i) booked.push_back(Book("05.05.2007", "1200", "8400", 10 + i, 10 + i, i % 3 == 0));
    // The seed is fixed and the numbers are reduced with %, not with a library distribution, so
    // each run makes the same sequence and a failing step can be repeated.
    std::mt19937 random(51);
    for (int step = 0; step < 80; ++step) {
        const std::vector<int32_t> all = Records(theGlobal.m_dbBuchungen);
        // Deletions could empty the table, and the next line would then divide by zero.
        ASSERT_FALSE(all.empty());
        const int32_t someone = all[random() % all.size()];
        std::string what;
        // Setting a flag and booking have two of the eight outcomes each, the others one, so the
        // table tends not to run empty.
        switch (random() % 8) {
        case 0: case 1:
            what = "flag set";
            theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::IM_STAPEL, random() % 2 ? "1" : "0", someone, 0,
                                 nullptr, nullptr);
            break;
        case 2: case 3:
            what = "booked";
            Book("06.05.2007", "1200", "8400", 5, 5, random() % 2);
            break;
        case 4:
            what = "booking deleted";
            theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, someone, 6, 1, nullptr, 1);
            break;
        case 5: {
            what = "batch posted";
            // The number has to be taken before posting, since posting clears the flags it counts.
            // The bookings made by Book are not marked invalid, so all flagged ones are expected
            // to be posted.
            const size_t before = flagged().size();
            EXPECT_EQ(theGlobal.BucheStapel(), static_cast<int>(before)) << step;
            EXPECT_TRUE(flagged().empty()) << step;
            break;
        }
        case 6:
            // Deleting the batch is limited to steps divisible by four so that it does not keep
            // emptying the batch. The continue belongs to the outer loop, so a skipped step makes
            // no comparison either.
            if (step % 4) continue;
            what = "batch deleted";
            {
                // Besides the returned number, the size of the whole table is compared before and
                // after, so deleting a booking that was not flagged would be noticed.
                const std::vector<int32_t> before = flagged();
                const size_t count = Records(theGlobal.m_dbBuchungen).size();
                EXPECT_EQ(theGlobal.DeleteStapel(), static_cast<int>(before.size())) << step;
                EXPECT_EQ(Records(theGlobal.m_dbBuchungen).size(), count - before.size()) << step;
            }
            break;
        default:
            if (step % 3) continue;
            what = "company closed and opened again";
            theGlobal.CloseCompany();
            // The company is opened by its name, so the batch now has to come from what was stored
            // and not from anything kept while it was open.
            ASSERT_TRUE(Open("Muster"));
            break;
        }
        // Asked twice without a change in between: the second answer may come from what the first
        // one left behind and has to be the same.
        ASSERT_EQ(batch(), flagged()) << "step " << step << ", " << what;
        ASSERT_EQ(batch(), flagged()) << "step " << step << ", " << what << " (again)";
    }
}

// Covers the links between tables: restoring account ids from saved numbers, copying accounts from
// the template chart, and lookups that depend on the date because the two accounts tables differ.
TEST_F(RulesTest, RelinkAndTemplateAccounts)
{
    KORVAX_DB texts = theGlobal.m_dbBuchungstexte;
    const int32_t text = theKorvaxApi.AddRecord(texts, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    theKorvaxApi.SetData(texts, 1, "Miete", text, 0, nullptr, nullptr);
    theKorvaxApi.SetData(texts, 7, "3400", text, 0, nullptr, nullptr);   // saved Soll number
    theKorvaxApi.SetData(texts, 6, "4711", text, 0, nullptr, nullptr);   // no such account
    theKorvaxApi.SetData(texts, 8, "2007", text, 0, nullptr, nullptr);
    // The Haben link starts with an id that looks usable. Its saved number 4711 names no account,
    // so relinking has to replace the 5 with -1 and not leave a link to some other account.
    theKorvaxApi.SetData(texts, 3, "5", text, 0, nullptr, nullptr);
    // The two arrays run in parallel: the account number saved in field 7 gives the id for field
    // 2, and the one in field 6 the id for field 3. The last argument below, 8, is the field with
    // the year, which decides the accounts table.
    const int numbers[] = {7, 6}, ids[] = {2, 3};
    RelinkKontoIds(texts, 2, numbers, ids, 8);
    EXPECT_EQ(Value(texts, 2, text), std::to_string(FindKontoByNummer("3400", &theGlobal.m_Referenzdatum2007)));
    EXPECT_EQ(Value(texts, 3, text), "-1");
    // After a renumbering the saved number leads to the account again.
    KORVAX_DB k07 = theGlobal.m_dbKonten07;
    const int32_t wareneingang = FindKontoByNummer("3400", &theGlobal.m_Referenzdatum2007);
    theKorvaxApi.SetData(k07, 2, "3401", wareneingang, 0, nullptr, nullptr);
    theKorvaxApi.SetData(texts, 7, "3401", text, 0, nullptr, nullptr);
    // The link is cleared first, so the right id afterwards can have come just from the changed
    // number 3401.
    theKorvaxApi.SetData(texts, 2, "-1", text, 0, nullptr, nullptr);
    RelinkKontoIds(texts, 2, numbers, ids, 8);
    EXPECT_EQ(Value(texts, 2, text), std::to_string(wareneingang));
    // Texts are compared with regard to case, and the year is part of the key.
    EXPECT_TRUE(BuchungstextExists("Miete", "2007"));
    EXPECT_FALSE(BuchungstextExists("miete", "2007"));

    // Copying from the company's SKR03 template into Konten.dbd.
    const std::vector<int32_t> templ = Records(theGlobal.m_dbSkr03);
    // Template records are found by account number in field 2. The record id found here belongs to
    // the template table and must not be mixed up with the id of account 1200 in the company.
    int32_t bank = -1;
    for (int32_t id : templ)
        if (Value(theGlobal.m_dbSkr03, 2, id) == "1200") bank = id;
    ASSERT_GE(bank, 0);
    int updated = 0, added = 0;
    // With the fourth argument false, the existing account is left alone: the result is false and
    // neither counter moves.
    EXPECT_FALSE(theGlobal.CopyKontoFromTemplate(bank, true, {1, 2, 3, 4, 5, 20}, false, updated, added, true));
    EXPECT_EQ(updated + added, 0);
    const int32_t konto = FindKontoByNummer("1200", &theGlobal.m_Referenzdatum2006);
    // The name is changed so that the copy has something to restore; the update is seen in the
    // name returning to "Bank".
    theKorvaxApi.SetData(theGlobal.m_dbKonten, 1, "Sparkasse", konto, 0, nullptr, nullptr);
    EXPECT_TRUE(theGlobal.CopyKontoFromTemplate(bank, true, {1, 2, 3, 4, 5, 20}, true, updated, added, true));
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(Value(theGlobal.m_dbKonten, 1, konto), "Bank");
    EXPECT_EQ(Value(theGlobal.m_dbKonten, 21, konto), "1");
    // An account missing in the company is added.
    theKorvaxApi.DeleteRecord(theGlobal.m_dbKonten, konto, 6, 0, nullptr, 1);
    // The account was deleted just before, so the same call with the template record now adds one
    // where it updated before.
    EXPECT_TRUE(theGlobal.CopyKontoFromTemplate(bank, true, {1, 2, 3, 4, 5, 20}, true, updated, added, false));
    EXPECT_EQ(added, 1);
    EXPECT_GE(FindKontoByNummer("1200", &theGlobal.m_Referenzdatum2006), 0);

    // Lookups by date and the usage counter.
    std::string name;
    // Account 2176 exists in the table used from 2007 but not in the one for 2006. The failed
    // second lookup also has to empty the name that the first one filled.
    EXPECT_TRUE(GetKontoName("2176", name, &theGlobal.m_Referenzdatum2007));
    EXPECT_FALSE(GetKontoName("2176", name, &theGlobal.m_Referenzdatum2006));
    EXPECT_EQ(name, "");
    std::string number;
    EXPECT_FALSE(GetKontoNummer(999999, number));
    EXPECT_GE(FindKategorie("FINANZKONTO", &theGlobal.m_Referenzdatum2006), 0);
    EXPECT_EQ(FindFinanzkontoKategorie(&theGlobal.m_Referenzdatum2006),
              GetKontoKategorie("1000", &theGlobal.m_Referenzdatum2006));
    EXPECT_GE(FindAnlagenKategorie(&theGlobal.m_Referenzdatum2006), 0);
    const int32_t kasse = FindKontoByNummer("1000", &theGlobal.m_Referenzdatum2006);
    // Two calls take the counter in field 19 to 2; the account is found in the table that belongs
    // to the given date.
    theGlobal.IncBenutzungsgrad(kasse, &theGlobal.m_Referenzdatum2006);
    theGlobal.IncBenutzungsgrad(kasse, &theGlobal.m_Referenzdatum2006);
    EXPECT_EQ(Value(theGlobal.m_dbKonten, 19, kasse), "2");
}

// ImportBuchung works out gross, net, tax and sides from one amount. The three flags after the
// accounts mean swapped sides, batch, and amount is gross. Unless swapped, the first account is
// the Haben side; the last two arguments are the rate ids for the first and second account, with
// -1 for none given.
TEST_F(RulesTest, ImportOfSingleBookings)
{
    KORVAX_DB t = theGlobal.m_dbBuchungen;
    const std::string rate19 = std::to_string(rates[2]), rate7 = std::to_string(rates[1]);
    // 8400 has the normal rate: 19 % in 2007.
    const int32_t a = ImportBuchung("15.06.2007", "Verkauf", "119.00", "8400", "1200", false, false, true, -1, -1);
    ASSERT_GE(a, 0);
    struct Expect {
        int field;
        const char* value;
    };
    // The amount is gross, so 119.00 at 19 % splits into 100.00 and 19.00. Just the side that
    // carries the tax gets the net amount; the bank side keeps the full 119.00 in SOLL_NETTO.
    const Expect first[] = {
        {CBuchung::BRUTTO_BETRAG, "119.00"}, {CBuchung::NETTO_BETRAG, "100.00"}, {CBuchung::STEUER_WERT, "19.00"},
        {CBuchung::STEUERSATZ_IN_PROZENT, "19.00"}, {CBuchung::UST_HABEN, "19.00"}, {CBuchung::UST_SOLL, "0.00"},
        {CBuchung::HABEN_NETTO, "100.00"}, {CBuchung::SOLL_NETTO, "119.00"}, {CBuchung::IM_STAPEL, "0"},
        {CBuchung::INVALID, "0"}, {CBuchung::HABENKONTO_NUMMER_SICHERUNG, "8400"},
        {CBuchung::SOLLKONTO_NUMMER_SICHERUNG, "1200"},
    };
    for (const Expect& e : first) EXPECT_EQ(Value(t, e.field, a), e.value) << e.field;
    EXPECT_EQ(Value(t, CBuchung::STEUERSATZ_NAME, a), rate19);
    // A booking without parts is its own chain: the field holds its own record id.
    EXPECT_EQ(zlv::ReadInteger(Value(t, CBuchung::SPLIT_CHAIN, a)), a);

    // Net 100 with 7 % on the Soll side only; swapped sides.
    const int32_t b = ImportBuchung("15.06.2007", "Einkauf", "100", "1200", "3400", false, true, false, -1, rates[1]);
    // Here the amount is net, so 100 becomes 107.00 gross. The tax sits on the Soll side this
    // time, which turns round which side net is 100.00 and which is 107.00.
    const Expect second[] = {
        {CBuchung::BRUTTO_BETRAG, "107.00"}, {CBuchung::NETTO_BETRAG, "100.00"}, {CBuchung::UST_SOLL, "7.00"},
        {CBuchung::UST_HABEN, "0.00"}, {CBuchung::SOLL_NETTO, "100.00"}, {CBuchung::HABEN_NETTO, "107.00"},
        {CBuchung::IM_STAPEL, "1"}, {CBuchung::SOLLKONTO_NUMMER_SICHERUNG, "3400"},
        {CBuchung::HABENKONTO_NUMMER_SICHERUNG, "1200"},
    };
    for (const Expect& e : second) EXPECT_EQ(Value(t, e.field, b), e.value) << e.field;
    EXPECT_EQ(Value(t, CBuchung::STEUERSATZ_NAME, b), rate7);
    // Both sides with tax: rate, id and amount all from the Haben side.
    const int32_t c = ImportBuchung("15.06.2007", "Beides", "100", "8400", "3400", false, false, false, rates[1],
                                    rates[2]);
    // The Haben account was given 7 % and the Soll account 19 %. Mixing the two would leave a
    // booking whose rate, rate id and tax amount contradict each other.
    EXPECT_EQ(Value(t, CBuchung::STEUERSATZ_IN_PROZENT, c), "7.00");
    EXPECT_EQ(Value(t, CBuchung::UST_HABEN, c), "7.00");
    EXPECT_EQ(Value(t, CBuchung::STEUERSATZ_NAME, c), rate7);
    // Half a cent of tax goes away from zero: 2,50 net at 19 % is 2,98
    // (the double product 2,5 * 0,19 lies a hair below 0,475).
    const int32_t tie = ImportBuchung("15.06.2007", "Klein", "2.50", "8400", "1200", false, false, false, -1, -1);
    EXPECT_EQ(Value(t, CBuchung::BRUTTO_BETRAG, tie), "2.98");
    EXPECT_EQ(Value(t, CBuchung::UST_HABEN, tie), "0.48");
    // No tax at all: gross equals net, the 0 % rate.
    const int32_t d = ImportBuchung("15.06.2007", "Umbuchung", "50", "1000", "1200", true, false, true, -1, -1);
    EXPECT_EQ(Value(t, CBuchung::BRUTTO_BETRAG, d), Value(t, CBuchung::NETTO_BETRAG, d));
    EXPECT_EQ(Value(t, CBuchung::STEUERSATZ_NAME, d), std::to_string(rates[0]));
    EXPECT_EQ(Value(t, CBuchung::SOLLKONTO_NUMMER_SICHERUNG, d), "1000"); // swapped: account 1 is Soll

    // One receipt number series for the finance account 1200, of the year.
    const std::vector<int32_t> series = Records(theGlobal.m_dbBelegnummern, "\\eval{SICHERE_GEGENKONTO|=|1200}");
    // Several imported bookings use 1200 in the same year, yet they have to share one series; a
    // new one per booking would show as a larger count.
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 7, series[0]), "2007");
    EXPECT_EQ(Value(theGlobal.m_dbBelegnummern, 1, series[0]), "Bank");

    // 2006 resolves in Konten.dbd, where 2176 does not exist: incomplete,
    // so it goes to the batch as invalid.
    const int32_t e = ImportBuchung("31.12.2006", "Alt", "10", "2176", "1200", false, false, true, -1, -1);
    // The missing account does not refuse the import. The booking is written with -1 as its Haben
    // link, marked invalid and put into the batch, although the call asked for the journal.
    ASSERT_GE(e, 0);
    EXPECT_EQ(Value(t, CBuchung::HABENKONTO_NAME, e), "-1");
    EXPECT_EQ(Value(t, CBuchung::INVALID, e), "1");
    EXPECT_EQ(Value(t, CBuchung::IM_STAPEL, e), "1");
    EXPECT_EQ(Value(t, CBuchung::INVALID,
                    ImportBuchung("01.01.2007", "Neu", "10", "2176", "1200", false, false, true, -1, -1)),
              "0");

    // Values that do not check write nothing.
    const size_t before = Records(t).size();
    // Each row breaks one rule: a day that does not exist, a decimal comma, a letter in the
    // account number, an empty amount, an empty date. Unlike the missing account above, these
    // return -1 before any record is added.
    const char* bad[][3] = {{"31.02.2007", "10", "1200"}, {"15.06.2007", "10,00", "1200"},
                            {"15.06.2007", "10", "12a0"}, {"15.06.2007", "", "1200"}, {"", "10", "1200"}};
    for (const auto& v : bad) EXPECT_EQ(ImportBuchung(v[0], "x", v[1], v[2], "1000", false, false, true, -1, -1), -1);
    EXPECT_EQ(Records(t).size(), before);

    // Debtors and creditors on demand; an existing one keeps its name.
    const std::time_t* d2007 = &theGlobal.m_Referenzdatum2007;
    GetDebitorKonto("12345", nullptr, d2007);
    const int32_t debtor = FindKontoByNummer("12345", d2007);
    ASSERT_GE(debtor, 0);
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 1, debtor), "Debitor 12345");
    // GetCategoryInfo writes the parent through the pointer in info. The -9 is no id it could
    // return, so an unset result would not match the category.
    int32_t parent = -9;
    CategoryInfo info = EmptyCategoryInfo();
    info.parent = &parent;
    theKorvaxApi.GetCategoryInfo(theGlobal.m_dbKonten07, debtor, &info);
    EXPECT_EQ(parent, FindKategorie("debitoren", d2007));
    GetDebitorKonto("12345", "Meier", d2007);
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 1, debtor), "Debitor 12345");
    // Numbers outside the range are ignored without creating an account: 9999 lies below the
    // debtors, and 100000 further down lies above the creditors, whose limits 70000 and 99999 are
    // both still accepted.
    GetDebitorKonto("9999", nullptr, d2007);
    EXPECT_LT(FindKontoByNummer("9999", d2007), 0);
    for (const char* n : {"70000", "99999"}) {
        GetKreditorKonto(n, nullptr, d2007);
        EXPECT_GE(FindKontoByNummer(n, d2007), 0) << n;
    }
    GetKreditorKonto("100000", nullptr, d2007);
    EXPECT_LT(FindKontoByNummer("100000", d2007), 0);
}

// Reads a tab-separated file of bookings named after the company. The file may go just when its
// bookings are saved, and a single bad line stops the whole import, so no booking is lost or half
// imported.
TEST_F(RulesTest, StartupBookingFile)
{
    const std::string path = data + "Muster.tsv";
    // Binary mode writes the line ends exactly as the test gives them, so the CR LF lines reach
    // the reader on every platform.
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    // CR LF and blank lines; one key twice.
    write("1001\t15.06.2007\t119.00\t3400\t1200\tEinkauf\tH\xE4ndler\r\n\r\n"
          "1002\t16.06.2007\t50.00\t1200\t12345\tZahlung\tMeier\r\n"
          "1001\t15.06.2007\t1.00\t3400\t1200\tdoppelt\tX\r\n");
    StartupImportResult r = ReadStartupBookingFile("Muster");
    EXPECT_TRUE(r.ok) << r.message;
    // Three lines give two bookings: the second line with key 1001 is dropped, and the check of
    // the text "Einkauf" below shows that the first one was kept.
    ASSERT_EQ(r.ids.size(), 2u);
    // The file stays until the tables holding its bookings are saved.
    EXPECT_TRUE(fs::exists(path));
    // SaveAll is what removes the file. A reader that deleted it at once would lose the bookings
    // if the program ended before saving.
    ASSERT_TRUE(theGlobal.SaveAll());
    EXPECT_FALSE(fs::exists(path));
    KORVAX_DB t = theGlobal.m_dbBuchungen;
    EXPECT_EQ(zlv::ReadInteger(Value(t, CBuchung::KRELT_ID, r.ids[0])), 1001);
    EXPECT_EQ(Value(t, CBuchung::BUCHUNGSTEXT, r.ids[0]), "Einkauf");
    // The account numbers as given, for the transfer to link.
    EXPECT_EQ(Value(t, CBuchung::SOLLKONTO_NUMMER_SICHERUNG, r.ids[0]), "3400");
    // Here the link fields hold the account number as text, unlike in Book, where they hold record
    // ids. Code that reads these bookings before they are linked must not treat 3400 as an id.
    EXPECT_EQ(Value(t, CBuchung::SOLLKONTO_NAME, r.ids[0]), "3400");
    EXPECT_EQ(Value(t, CBuchung::HABENKONTO_NUMMER, r.ids[0]), "1200");
    // The partner's debtor account was made under the partner's name.
    const int32_t debtor = FindKontoByNummer("12345", &theGlobal.m_Referenzdatum2007);
    ASSERT_GE(debtor, 0);
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 1, debtor), "Meier");

    // A line with 6 fields keeps the file and imports nothing, naming the line.
    write("1003\t15.06.2007\t1.00\t3400\t1200\tText\tX\n1004\t15.06.2007\t1.00\t3400\t1200\tText\n");
    // The first line of this file is complete and would be accepted alone, so an unchanged count
    // shows that nothing is written before all lines have been checked.
    const size_t before = Records(t).size();
    r = ReadStartupBookingFile("Muster");
    EXPECT_FALSE(r.ok);
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // message begins with the text.
    EXPECT_EQ(r.message.rfind("Es werden 7 Datenfelder erwartet!", 0), 0u);
    EXPECT_NE(r.message.find("Zeile 2"), std::string::npos);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(Records(t).size(), before);
    // Only a company name, no path.
    EXPECT_FALSE(ReadStartupBookingFile("../Muster").fileFound);
    EXPECT_FALSE(ReadStartupBookingFile("Nichts").fileFound);
}

TEST_F(RulesTest, DateSelectionRangesTextsAndSlots)
{
    // The selection turns year, quarter and month, where -1 means not chosen, into a first and
    // last day. ComputeRange has to run after each change, because texts and filter are made from
    // the computed range.
    CDateSelection s;
    EXPECT_TRUE(s.m_ShowAll);
    s.m_ErstesDatum = LocalDay(3, 5, 2005);
    s.m_LetztesDatum = LocalDay(7, 1, 2006);
    struct Case {
        int year, quarter, month;
        bool user, all;
        std::time_t start, end;
        const char* text;
    };
    // A month is narrower than a quarter and decides the range when both are set, though the text
    // still names the quarter. The last row chooses no period: its user range keeps the March 2007
    // dates computed by the row before, so the order of these two rows matters.
    const Case cases[] = {
        {-1, -1, -1, false, true, LocalDay(3, 5, 2005), LocalDay(7, 1, 2006), "Alle Buchungen"},
        {2007, -1, -1, false, false, LocalDay(1, 1, 2007), LocalDay(31, 12, 2007), "2007"},
        {2007, 2, -1, false, false, LocalDay(1, 4, 2007), LocalDay(30, 6, 2007), "2. Quartal 2007"},
        {2008, -1, 2, false, false, LocalDay(1, 2, 2008), LocalDay(29, 2, 2008), "Februar 2008"},
        {2007, 1, 3, false, false, LocalDay(1, 3, 2007), LocalDay(31, 3, 2007), "1. Quartal 2007"}, // old profile: both
        {-1, -1, -1, true, false, LocalDay(1, 3, 2007), LocalDay(31, 3, 2007), "01.03.2007-31.03.2007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s.m_Jahr = c.year;
        s.m_Quartal = c.quarter;
        s.m_Monat = c.month;
        s.m_UserRange = c.user;
        s.m_ShowAll = c.all;
        s.ComputeRange();
        EXPECT_EQ(s.m_Start, c.start);
        EXPECT_EQ(s.m_Ende, c.end);
        EXPECT_EQ(s.GetText(false), c.text);
    }
    // Choosing all bookings replaces the March range with the first and last booking dates. With
    // true, GetText gives these dates instead of "Alle Buchungen".
    s.m_ShowAll = true;
    s.ComputeRange();
    EXPECT_EQ(s.GetText(true), "03.05.2005-07.01.2006");
    std::string filter;
    s.GetBelegdatumFilter(filter);
    // Both ends are included, so bookings on the first and the last day pass the filter.
    EXPECT_EQ(filter, "\\eval{BELEGDATUM|>=|03.05.2005} and \\eval{BELEGDATUM|<=|07.01.2006}");

    // Slots per company in the profile; an unsaved slot changes nothing.
    CDateSelection loaded;
    // Loading a slot that was not saved returns false, which lets the caller tell it from a stored
    // selection.
    EXPECT_FALSE(loaded.Load("Muster", 7));
    s.m_Jahr = 2007;
    s.m_Quartal = 3;
    s.m_ShowAll = false;
    s.ComputeRange();
    s.Save("Muster", 7);
    EXPECT_EQ(zlv::ProfileStore().readInt("DATESELECTION_Muster", "INIT_7", 0), 1);
    EXPECT_TRUE(loaded.Load("Muster", 7));
    EXPECT_EQ(loaded.m_Jahr, 2007);
    EXPECT_EQ(loaded.m_Quartal, 3);
    EXPECT_FALSE(loaded.m_ShowAll);
    // Quarter 3 starts on 1 July. The loaded object has the range ready without a call to
    // ComputeRange by the test.
    EXPECT_EQ(loaded.m_Start, LocalDay(1, 7, 2007));
    EXPECT_FALSE(loaded.Load("Andere", 7));
}

} // namespace
} // namespace zlvtest

namespace zlvtest {
namespace {

TEST(LocalDates, FollowTheTimeZone)
{
    // Midnights are remembered; a changed TZ must not get the old zone's.
    const char* saved = std::getenv("TZ");
    // The value is copied before TZ changes, because the pointer from getenv may stop being valid
    // after setenv.
    const std::string before = saved ? saved : "";
    std::time_t berlin = 0, utc = 0, again = 0;
    setenv("TZ", "Europe/Berlin", 1);
    // setenv alone changes just the environment; tzset makes the C library take over the new zone.
    tzset();
    ASSERT_TRUE(zlv::MakeLocalDate(1, 7, 2007, berlin));
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(zlv::MakeLocalDate(1, 7, 2007, utc));
    EXPECT_EQ(utc, 1183248000); // 2007-07-01 00:00 UTC
    // Berlin is two hours ahead of UTC in July, so its midnight comes 7200 seconds earlier. A
    // midnight remembered from the first call would make the difference 0.
    EXPECT_EQ(utc - berlin, 2 * 3600);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    ASSERT_TRUE(zlv::MakeLocalDate(1, 7, 2007, again));
    // Going back to the first zone has to give the first result again, now after the UTC value was
    // computed in between.
    EXPECT_EQ(again, berlin);
    // Days that do not exist stay refused.
    EXPECT_FALSE(zlv::MakeLocalDate(29, 2, 2007, again));
    EXPECT_TRUE(zlv::MakeLocalDate(29, 2, 2008, again));
    // The environment belongs to the whole process, so TZ is restored, or removed if it was not
    // set, before other tests run.
    if (saved) setenv("TZ", before.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// Dates to times and back give what mktime and localtime_r give in the
// zone in force, also when TZ changes between calls (the conversions are
// kept per zone): every day of three years, times within a day and around
// the clock changes, before 1970 and far off.
TEST(LocalDates, FollowTheCLibraryInEveryZone)
{
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    // The expected text and year come straight from localtime_r. The year is printed without
    // padding, as the code under test has to do for years with more than four digits.
    const auto reference = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[32];
        std::snprintf(text, sizeof text, "%02d.%02d.%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
        return std::make_pair(std::string(text), tm.tm_year + 1900);
    };
    const auto compare = [&] {
        for (int year : {1969, 2007, 2008, 9999}) {
            for (int month = 1; month <= 12; ++month) {
                for (int day = 1; day <= 31; ++day) {
                    // The loops offer 31 days for every month; days that do not exist are skipped,
                    // because mktime would silently turn 31 April into 1 May.
                    if (!zlv::DateExists(day, month, year)) continue;
                    std::tm tm{};
                    tm.tm_mday = day;
                    tm.tm_mon = month - 1;
                    tm.tm_year = year - 1900;
                    // -1 lets mktime decide whether summer time applies on that day; a fixed 0
                    // would put summer midnights an hour off.
                    tm.tm_isdst = -1;
                    const std::time_t expected = std::mktime(&tm);
                    std::time_t midnight = 0;
                    ASSERT_TRUE(zlv::MakeLocalDate(day, month, year, midnight));
                    ASSERT_EQ(midnight, expected) << day << "." << month << "." << year;
                    // Three hours after midnight lies beyond the usual clock changes, and 86399 is
                    // the last second of a 24-hour day. On a day of 23 hours it falls into the
                    // next date, which is still right because both sides convert the same instant.
                    for (std::time_t t : {midnight, midnight + 1, midnight + 3 * 3600, midnight + 86399}) {
                        ASSERT_EQ(zlv::FormatDateDMY(t), reference(t).first) << t;
                        // The calendar's text of a receipt date is the same one.
                        std::string calendar;
                        zelvaro::FormatDatum(t, calendar);
                        ASSERT_EQ(zlv::FormatDateDMY(t), calendar) << t;
                        ASSERT_EQ(zlv::YearOf(t), reference(t).second) << t;
                    }
                }
            }
        }
        // Single times the loops over days do not reach, among them the second before 1970 and 2
        // to the power of 40 seconds, tens of thousands of years ahead, where the year has five
        // digits.
        for (std::time_t t : {std::time_t(0), std::time_t(-1), std::time_t(-86400 * 400), std::time_t(1'174'784'400),
                              std::time_t(1'193'533'200), std::time_t(253'402'300'799), std::time_t(1) << 40}) {
            EXPECT_EQ(zlv::FormatDateDMY(t), reference(t).first) << t;
            EXPECT_EQ(zlv::YearOf(t), reference(t).second) << t;
        }
    };
    // A null zone removes TZ altogether, which is a state of its own and differs from an empty
    // text.
    const auto check = [&](const char* zone) {
        SCOPED_TRACE(zone ? zone : "(TZ unset)");
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
        compare();
    };
    // Each zone twice, after another: a kept conversion of the zone before
    // would show here.
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Kathmandu", "UTC", "Pacific/Kiritimati",
                             "Europe/Berlin", static_cast<const char*>(nullptr), "America/New_York"})
        check(zone);
    {
        // A zone changed in place, in an entry the host put there itself.
        SCOPED_TRACE("TZ changed in place");
        // putenv puts this very buffer into the environment without copying it, so it has to
        // outlive the call; hence static. The 40 bytes leave room for the longer zone name written
        // into it below.
        static char entry[40] = "TZ=Europe/Berlin";
        putenv(entry);
        tzset();
        compare();
        // Writing behind the "TZ=" changes the zone without any call to setenv. The address of the
        // value stays the same, so a cache that compared just the pointer would miss the change.
        std::strcpy(entry + 3, "America/New_York");
        tzset();
        compare();
        // Takes the entry out of the environment, so that nothing there refers to the buffer when
        // the original value is restored.
        unsetenv("TZ");
    }
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace zlvtest
