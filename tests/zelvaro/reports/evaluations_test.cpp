// The evaluations of a company whose bookings span 2006 and 2007 (opening
// balances on 9000, a split booking, a reversal, a Stapel booking, 7, 16
// and 19 % VAT through the automatic VAT accounts), checked against a small
// reference that sums the raw bookings itself.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "report_fixture.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_types.h"

using namespace zelvaro::reports;

namespace zlvtest {
namespace {

// Account types of the accounts the fixture uses (shipped SKR03 chart).
int ChartType(int nummer)
{
    // 0 is income and 1 expense. Anything else, including the 0 of an open split side, counts as 2
    // and adds nothing to the result.
    switch (nummer) {
    case 8300: case 8400: return 0;
    case 4200: case 4930: return 1;
    default: return 2;
    }
}

int VatAccount(int rate, bool input)
{
    // Input tax goes to the 157x accounts and output tax to the 177x ones. The callers ask only
    // for a rate above zero, so the 0 for an unknown rate does not become an account in the
    // reference.
    switch (rate) {
    case 7: return input ? 1571 : 1771;
    case 16: return input ? 1575 : 1775;
    case 19: return input ? 1576 : 1776;
    default: return 0;
    }
}

std::string Text(long long cents)
{
    // Writes a decimal point and no grouping, 12345 as "123.45". Expected and stored amounts both
    // pass through here, so their spelling cannot differ.
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
    return text;
}

// Number fields read back in stored form, compared as cents.
long long StoredCents(const std::string& text)
{
    // The comma becomes a point for strtod, so the text must not contain grouping points:
    // "1.234,50" would stop at 1.234. An empty text gives 0. Rounding matters, as 0.29 * 100 is
    // slightly below 29 in binary and a plain cast would yield 28.
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', '.');
    return std::llround(std::strtod(t.c_str(), nullptr) * 100.0);
}

// Holds the bookings, the reference built from them and the comparison for the account balances.
// Postings turns the raw bookings into two-sided postings, SusaReference sums those per account,
// and CheckSusa compares the sums with the program's table.
class EvaluationsTest : public ReportCompanyTest {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        if (HasFatalFailure()) return;
        // The order matters: the split parts name their main booking by its index 11, and tests
        // use written[8] (February income), written[14] (the 2007 Stapel booking) and written[16]
        // (the private withdrawal). Insert new bookings at the end. The split's parts, 11900 and
        // 10000, add up to the 21900 of its main booking.
        const TestBooking bookings[] = {
            {"02.01.2006", 1200, 9000, 500000, 0, false, "Er\xF6" "ffnung Bank", "EB1"},
            {"15.03.2006", 1200, 8400, 11600, 16, false, "Beratung", "R1"},
            {"20.05.2006", 1000, 8300, 10700, 7, false, "B\xFC" "cher", "R2"},
            {"10.08.2006", 4930, 1000, 5800, 16, true, "Papier", "K1"},
            {"15.11.2006", 4200, 1200, 30000, 0, false, "Miete Stapel", "S1", true},
            {"01.12.2006", 1200, 8400, 23200, 16, false, "storniert", "R3", false, true},
            {"02.01.2007", 1200, 9000, 520000, 0, false, "Er\xF6" "ffnung Bank", "EB1"},
            {"02.01.2007", 9000, 880, 520000, 0, false, "Er\xF6" "ffnung Kapital", "EB2"},
            {"10.02.2007", 1200, 8400, 23800, 19, false, "Beratung Februar", "R1"},
            {"10.02.2007", 1200, 8400, 11900, 19, false, "Schulung", "R2"},
            {"05.03.2007", 1000, 8300, 5350, 7, false, "B\xFC" "cher", "R3"},
            {"20.04.2007", 0, 1200, 21900, 0, false, "Sammel\xFC" "berweisung", "K2", false, false, -1, true},
            {"20.04.2007", 4930, 0, 11900, 19, true, "Toner", "K2", false, false, 11},
            {"20.04.2007", 4200, 0, 10000, 0, false, "Nebenkosten", "K2", false, false, 11},
            {"15.05.2007", 4930, 1000, 2380, 19, true, "Stifte Stapel", "S2", true},
            {"01.06.2007", 4200, 1200, 50000, 0, false, "storniert", "K3", false, true},
            {"30.06.2007", 1800, 1200, 100000, 0, false, "Privat", "P1"},
        };
        for (const TestBooking& b : bookings) Write(b);
    }

    // A booking as the evaluations see it: a split part takes the open side
    // of its main booking, the main booking itself is no posting.
    struct Posting {
        int date;  // yyyymmdd
        int soll, haben;
        // In cents. sollNet and habenNet are what each account is posted with: the net amount on
        // the side that carries the VAT, the gross amount on the other.
        long long sollNet, habenNet, gross, net, tax;
        int rate;
        bool vatOnSoll, stapel, storno;
        std::string receipt;
        // chain is the id of the main booking for a split part and the booking's own id otherwise;
        // the account book sorts by it.
        int32_t id, chain;
    };
    // Built from written at each call, so a booking added inside a test is part of the reference
    // too.
    std::vector<Posting> Postings() const
    {
        std::vector<Posting> out;
        for (const WrittenBooking& w : written) {
            const TestBooking& s = w.spec;
            // The parts already carry the full amount against the bank; counting the main booking
            // as well would credit 1200 with the 21900 twice.
            if (s.splitHead) continue;
            Posting p{};
            p.date = DateNumber(std::string(s.date));
            p.soll = s.soll;
            p.haben = s.haben;
            p.gross = s.gross;
            p.net = w.net;
            p.tax = w.tax;
            p.rate = s.rate;
            p.vatOnSoll = s.vatOnSoll;
            p.stapel = s.stapel;
            p.storno = s.storno;
            p.receipt = s.receipt;
            p.id = w.id;
            p.chain = s.splitMain >= 0 ? written[s.splitMain].id : w.id;
            const bool vat = s.rate > 0;
            // For 11600 gross at 16 % with the VAT on the Haben side, Soll gets 11600 and Haben
            // 10000; the remaining 1600 goes to a VAT account in SusaReference.
            p.sollNet = vat && s.vatOnSoll ? w.net : s.gross;
            p.habenNet = vat && !s.vatOnSoll ? w.net : s.gross;
            if (s.splitMain >= 0) {
                const TestBooking& main = written[s.splitMain].spec;
                // A zero account marks the open side. The toner part has Soll 4930 with 10000 net;
                // it takes Haben 1200 from its main booking and posts the gross 11900 there.
                if (!p.haben) {
                    p.haben = main.haben;
                    p.habenNet = s.gross;
                } else {
                    p.soll = main.soll;
                    p.sollNet = s.gross;
                }
            }
            out.push_back(p);
        }
        return out;
    }

    // Sums in cents per account. Im counts the period itself and Bis runs from the start of the
    // year to the end of the period. The eb values are the share of those sums that came from
    // opening balances, and last is the latest booking date as yyyymmdd.
    struct SusaRef {
        long long sollIm = 0, habenIm = 0, sollBis = 0, habenBis = 0, ebSoll = 0, ebHaben = 0, ebSollIm = 0,
                  ebHabenIm = 0;
        int last = 0;
    };
    std::map<int, SusaRef> SusaReference(int variant, int from, int to) const
    {
        std::map<int, SusaRef> ref;
        // Cuts month and day off and puts 1 January in their place: 20070401 becomes 20070000 +
        // 101 = 20070101.
        const int yearStart = from / 10000 * 10000 + 101;
        for (const Posting& p : Postings()) {
            // Variant 0 takes the journal, 1 the Stapel bookings and 2 both. Reversed bookings are
            // out in each case.
            if (p.storno || (variant == 0 && p.stapel) || (variant == 1 && !p.stapel)) continue;
            if (p.date > to || p.date < yearStart) continue;
            const bool inPeriod = p.date >= from;
            // The sums since the start of the year take each posting, the period sums only those
            // from its first day on. last is updated by both, so an account used before the period
            // still has a date.
            auto add = [&](int account, long long soll, long long haben) {
                SusaRef& r = ref[account];
                r.sollBis += soll;
                r.habenBis += haben;
                if (inPeriod) {
                    r.sollIm += soll;
                    r.habenIm += haben;
                }
                r.last = std::max(r.last, p.date);
            };
            add(p.soll, p.sollNet, 0);
            add(p.haben, 0, p.habenNet);
            // The VAT becomes a posting of its own, which keeps both sides equal: 23800 at 19 % is
            // 23800 Soll on 1200 against 20000 Haben on 8400 and 3800 Haben on 1776.
            if (p.rate > 0) {
                if (p.vatOnSoll) add(VatAccount(p.rate, true), p.tax, 0);
                else add(VatAccount(p.rate, false), 0, p.tax);
            }
            // A booking against 9000 is an opening balance for the account on the other side. The
            // amount is already in the ordinary sums and is noted here in addition, so that it can
            // be taken out of the turnover columns.
            if (p.haben == 9000) {
                ref[p.soll].ebSoll += p.sollNet;
                if (inPeriod) ref[p.soll].ebSollIm += p.sollNet;
            }
            if (p.soll == 9000) {
                ref[p.haben].ebHaben += p.habenNet;
                if (inPeriod) ref[p.haben].ebHabenIm += p.habenNet;
            }
        }
        // Dropped because the evaluation does not mark 9000; the caller then has to allow for a
        // difference between Soll and Haben.
        ref.erase(9000);
        return ref;
    }

    // type goes to the program and variant to the reference, and the two must mean the same
    // selection: 8 with 0, 4 with 1, 2 with 2.
    void CheckSusa(int type, int variant, std::time_t from, std::time_t to, int year)
    {
        const int fromNumber = DateNumber(from);
        // A copy that the call may shorten when the period crosses a year. The reference is built
        // with the shortened end, so both sides cover the same days.
        std::time_t end = to;
        int32_t count = 0;
        int32_t* ids = nullptr;
        BerechneSummenUndSalden(end, Day(1, 1, zlv::YearOf(from)), from, &count, &ids, type);
        const std::map<int, SusaRef> ref = SusaReference(variant, fromNumber, DateNumber(end));
        // The 2007 chart has a table of its own. The choice by year is checked against the
        // program's, since ids from one table mean nothing in the other.
        KORVAX_DB konten = year < 2007 ? theGlobal.m_dbKonten : theGlobal.m_dbKonten07;
        ASSERT_EQ(konten, theGlobal.GetKontenDB(&from));
        // The list covers the whole chart and not just the accounts with bookings, so the loop
        // also sees those that must stay unmarked.
        ASSERT_GT(count, 300);
        ASSERT_NE(ids, nullptr);
        int marked = 0, previous = -1;
        std::set<int> seen;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = ids[i];
            const int nummer = std::atoi(Value(konten, 2, id).c_str());
            EXPECT_GT(nummer, previous) << "account order";
            previous = nummer;
            const auto it = ref.find(nummer);
            SCOPED_TRACE(nummer);
            // No posting in the reference: the account must be unmarked and show no turnover,
            // which also catches values left by an earlier run.
            if (it == ref.end()) {
                EXPECT_EQ(Value(konten, 7, id), "0");
                EXPECT_EQ(Value(konten, 11, id), "");
                continue;
            }
            ++marked;
            seen.insert(nummer);
            const SusaRef& r = it->second;
            EXPECT_EQ(Value(konten, 7, id), "1");
            // An empty field stays empty here and is not turned into "0.00", because the
            // evaluation leaves a zero amount blank and the comparison has to tell the two apart.
            auto field = [&](int f) {
                const std::string v = Value(konten, f, id);
                return v.empty() ? std::string() : Text(StoredCents(v));
            };
            auto expect = [&](long long cents) { return cents != 0 ? Text(cents) : std::string(); };
            EXPECT_EQ(field(9), r.ebSoll > 0 ? Text(r.ebSoll) : "");
            EXPECT_EQ(field(10), r.ebHaben > 0 ? Text(r.ebHaben) : "");
            // Turnover is shown without the opening balance. For 1200 in the 2007 journal, Soll is
            // 555700 including 520000 from the opening, so the column holds 35700.
            EXPECT_EQ(field(11), expect(r.sollIm - r.ebSollIm));
            EXPECT_EQ(field(12), expect(r.habenIm - r.ebHabenIm));
            EXPECT_EQ(field(13), expect(r.sollBis - r.ebSoll));
            EXPECT_EQ(field(14), expect(r.habenBis - r.ebHaben));
            // Only the larger side shows the difference, and equal sides leave both fields empty.
            // The opening balance is included here: 1200 in 2007 has 555700 - 121900 = 433800 on
            // the Soll side.
            auto balance = [&](long long s, long long h, int sf, int hf) {
                EXPECT_EQ(field(sf), s > h ? Text(s - h) : "");
                EXPECT_EQ(field(hf), h > s ? Text(h - s) : "");
            };
            balance(r.sollIm, r.habenIm, 15, 16);
            balance(r.sollBis, r.habenBis, 17, 18);
            std::time_t last = 0;
            ASSERT_TRUE(zlv::ParseDateDMY(theKorvaxApi.GetData(konten, 8, id, 0, 0), last));
            EXPECT_EQ(DateNumber(last), r.last);
        }
        // The loop goes through the program's accounts, so a reference account absent from the
        // list would pass unnoticed without this count.
        EXPECT_EQ(marked, static_cast<int>(ref.size()));
        EXPECT_EQ(seen.count(9000), 0u);
        // Soll equals Haben over all accounts once 9000 is put back.
        long long soll = 0, haben = 0;
        for (const auto& [n, r] : ref) {
            soll += r.sollBis;
            haben += r.habenBis;
        }
        const std::map<int, SusaRef> all = SusaReference(variant, fromNumber, DateNumber(end));
        (void)all;
        long long eb = 0;
        for (const auto& [n, r] : ref) eb += r.ebSoll - r.ebHaben;
        // Both sums come from the reference, so this checks the reference itself. In 2007 the
        // openings of 1200 and 880 cancel out to 0; in 2006 the bank's 500000 stays over.
        EXPECT_EQ(soll - haben, eb) << "the books balance but for the opening balances' counter account";
        // The id list belongs to the caller and is released with the library's own function.
        theKorvaxApi.GetCategoryDeleteChildList(ids);
    }
};

TEST_F(EvaluationsTest, SummenUndSaldenAgreesWithTheRawBookings)
{
    {
        SCOPED_TRACE("journal 2007");
        CheckSusa(8, 0, Day(1, 1, 2007), Day(31, 12, 2007), 2007);
    }
    {
        SCOPED_TRACE("Stapel and journal, second quarter 2007");
        // The sums since the start of the year still begin in January here, so they differ from
        // the period's, unlike in the full-year cases.
        CheckSusa(2, 2, Day(1, 4, 2007), Day(30, 6, 2007), 2007);
    }
    {
        SCOPED_TRACE("Stapel 2006");
        CheckSusa(4, 1, Day(1, 1, 2006), Day(31, 12, 2006), 2006);
    }
    {
        SCOPED_TRACE("1.7.2006 to 30.6.2007 is cut at the end of 2006");
        std::time_t to = Day(30, 6, 2007);
        int32_t count = 0;
        int32_t* ids = nullptr;
        BerechneSummenUndSalden(to, Day(1, 1, 2006), Day(1, 7, 2006), &count, &ids, 8);
        // The end date is passed by reference and reports the cut back to the caller.
        EXPECT_EQ(to, Day(31, 12, 2006));
        theKorvaxApi.GetCategoryDeleteChildList(ids);
        // Runs the same period through the full comparison, which takes the shortened end into its
        // reference.
        CheckSusa(8, 0, Day(1, 7, 2006), Day(30, 6, 2007), 2006);
    }
}

// Bookings whose saved account types were lost get them back from the
// accounts table, every listed one (also those after the period), and count
// as they would with them: the split part's input tax needs the type of its
// main booking's account.
TEST_F(EvaluationsTest, SummenUndSaldenFillsInLostSavedAccountTypes)
{
    KORVAX_DB buchungen = theGlobal.m_dbBuchungen;
    // The types are kept before they are blanked, as Haben and Soll in that order, to compare with
    // what the evaluation writes back.
    std::map<int32_t, std::pair<std::string, std::string>> saved;
    for (const WrittenBooking& w : written) {
        saved[w.id] = {Value(buchungen, CBuchung::HABENKONTOTYP_SICHERUNG, w.id),
                       Value(buchungen, CBuchung::SOLLKONTOTYP_SICHERUNG, w.id)};
        for (int field : {CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::SOLLKONTOTYP_SICHERUNG})
            ASSERT_EQ(theKorvaxApi.SetData(buchungen, field, "", w.id, 0, nullptr, nullptr), 1);
    }
    // The period is April alone, yet the loop below also expects types for bookings of other
    // months and of 2006.
    CheckSusa(8, 0, Day(1, 4, 2007), Day(30, 4, 2007), 2007);
    for (const WrittenBooking& w : written) {
        const TestBooking& b = w.spec;
        if (b.stapel || b.storno || b.splitHead || b.splitMain >= 0) continue;
        SCOPED_TRACE(b.text);
        // Makes sure there was a type to lose; otherwise two empty texts would agree and prove
        // nothing.
        EXPECT_FALSE(saved[w.id].first.empty());
        EXPECT_EQ(Value(buchungen, CBuchung::HABENKONTOTYP_SICHERUNG, w.id), saved[w.id].first);
        EXPECT_EQ(Value(buchungen, CBuchung::SOLLKONTOTYP_SICHERUNG, w.id), saved[w.id].second);
    }
    // A Stapel booking is not in the journal's list and keeps its loss.
    EXPECT_EQ(Value(buchungen, CBuchung::SOLLKONTOTYP_SICHERUNG, written[14].id), "");
}

// A lost type comes from the accounts table of the booking's own receipt
// year, also for the bookings after a period of 2006 (listed after those of
// 2006): here the 2006 chart gives 8400 another type than the 2007 chart.
TEST_F(EvaluationsTest, SummenUndSaldenTakesLostTypesFromTheChartOfTheReceiptYear)
{
    // Changes the 2006 table only, so that the two charts disagree about 8400 and the source of a
    // restored type can be told.
    ASSERT_EQ(theKorvaxApi.SetData(theGlobal.m_dbKonten, 4, "2", AccountId(8400, 2006), 0, nullptr, nullptr), 1);
    const std::string type2006 = Value(theGlobal.m_dbKonten, 4, AccountId(8400, 2006));
    const std::string type2007 = Value(theGlobal.m_dbKonten07, 4, AccountId(8400, 2007));
    ASSERT_NE(type2006, type2007);
    KORVAX_DB buchungen = theGlobal.m_dbBuchungen;
    for (const WrittenBooking& w : written)
        ASSERT_EQ(theKorvaxApi.SetData(buchungen, CBuchung::HABENKONTOTYP_SICHERUNG, "", w.id, 0, nullptr, nullptr), 1);
    std::time_t to = Day(31, 12, 2006);
    int32_t count = 0;
    int32_t* ids = nullptr;
    BerechneSummenUndSalden(to, Day(1, 1, 2006), Day(1, 1, 2006), &count, &ids, 8);
    theKorvaxApi.GetCategoryDeleteChildList(ids);
    int checked[2] = {};
    for (const WrittenBooking& w : written) {
        const TestBooking& b = w.spec;
        if (b.haben != 8400 || b.stapel || b.storno) continue;
        SCOPED_TRACE(b.date);
        // The year is taken from the end of the date text, and checked counts the bookings per
        // year so that an empty loop cannot pass.
        const bool in2006 = std::string(b.date).ends_with("2006");
        EXPECT_EQ(Value(buchungen, CBuchung::HABENKONTOTYP_SICHERUNG, w.id), in2006 ? type2006 : type2007);
        ++checked[in2006 ? 0 : 1];
    }
    // One for 2006, since the second 8400 booking of that year is reversed, and two for February
    // 2007.
    EXPECT_EQ(checked[0], 1);
    EXPECT_EQ(checked[1], 2);
}

TEST_F(EvaluationsTest, SummenUndSaldenMarksTheFirstAccountOfEachClass)
{
    std::time_t to = Day(31, 12, 2007);
    int32_t count = 0;
    int32_t* ids = nullptr;
    BerechneSummenUndSalden(to, Day(1, 1, 2007), Day(1, 1, 2007), &count, &ids, 2);
    KORVAX_DB konten = theGlobal.m_dbKonten07;
    std::vector<int> withRow;
    // Field 25 must match the whole format text. 880 is marked too and comes first in the table,
    // but is not expected to have this format.
    for (int32_t i = 0; i < count; ++i)
        if (Value(konten, 25, ids[i]) == "0,16;1,16;2,16;3,16;4,16;5,16;6,16")
            withRow.push_back(std::atoi(Value(konten, 2, ids[i]).c_str()));
    theKorvaxApi.GetCategoryDeleteChildList(ids);
    // Marked accounts: 880, 1000, 1200, 1576, 1771, 1776, 1800, 4200, 4930,
    // 8300, 8400: classes 1000 and 4000 and 8000 start with them.
    EXPECT_EQ(withRow, (std::vector<int>{1000, 4200, 8300}));
}

// The EA rows by their label (field 1) and amount (field 3).
std::map<std::string, long long> RowsByLabel()
{
    std::map<std::string, long long> rows;
    zlv::IdList list;
    zlv::ListEntries(theGlobal.m_dbEA, nullptr, list);
    for (int32_t id : list) {
        const char* label = theKorvaxApi.GetData(theGlobal.m_dbEA, 1, id, 1, 0);
        const char* sum = theKorvaxApi.GetData(theGlobal.m_dbEA, 3, id, 1, 0);
        // Rows without a label are skipped and a missing amount counts as 0. If a label occurs
        // twice the later row wins, so this suits labels that are unique in the evaluation.
        if (label && *label) rows[label] = StoredCents(sum ? sum : "");
    }
    return rows;
}

TEST_F(EvaluationsTest, EuerAndBwaAgreeWithTheRawBookings)
{
    // A sale on the first day of a month and quarter that is not the first
    // of the year.
    Write({"01.04.2007", 1200, 8400, 5950, 19, false, "Erster April", "R9"});
    // Both ends belong to the period. Month and quarter start on 1 April, the day of the sale
    // written above, so a start that is wrongly left out shows up in both.
    struct Period {
        const char* what;
        int from, to;  // yyyymmdd
    } periods[] = {
        {"year", 20070101, 20071231},
        {"month", 20070401, 20070430},
        {"quarter", 20070401, 20070630},
    };
    for (const Period& period : periods) {
        SCOPED_TRACE(period.what);
        // Reference: income and expense per account from the journal's
        // bookings of the period that are not reversed; VAT lines for the EÜR.
        std::map<int, long long> income, expense;
        long long vatIncome = 0, vatExpense = 0;
        for (const auto& p : Postings()) {
            if (p.stapel || p.storno || p.date < period.from || p.date > period.to) continue;
            // Income is recognised on the Haben side and expense on the Soll side, and a booking
            // counts for one of them at most. Expenses are stored as negative amounts, so that the
            // result is a plain addition.
            if (ChartType(p.haben) == 0) {
                income[p.haben] += p.net;
                vatIncome += p.tax;
            } else if (ChartType(p.soll) == 1) {
                expense[p.soll] -= p.net;
                vatExpense -= p.tax;
            }
        }
        long long incomeSum = 0, expenseSum = 0;
        for (const auto& [n, v] : income) incomeSum += v;
        for (const auto& [n, v] : expense) expenseSum += v;
        // Each period needs some income, or the comparisons would hold for empty sums. In April it
        // is the 5000 net of the sale added above.
        ASSERT_GT(incomeSum, 0);

        // Splits yyyymmdd: 20070430 gives day 30, month 4 and year 2007.
        auto day = [&](int number) { return Day(number % 100, number / 100 % 100, number / 10000); };
        for (int type : {9, 21}) {
            SCOPED_TRACE(type);
            int32_t count = 0;
            int32_t* ids = nullptr;
            // The end of the period is passed before its start.
            BerechneEinnahmenAusgaben(day(period.to), day(period.from), &count, &ids, type, false, -1, false);
            ASSERT_GT(count, 10);
            theKorvaxApi.GetCategoryDeleteChildList(ids);
            const bool euer = type == 9;
            // Type 9 counts VAT as income and expense, type 21 works with net amounts. For April
            // that is 5950 - 21900 = -15950 against 5000 - 20000 = -15000.
            const long long in = incomeSum + (euer ? vatIncome : 0), out = expenseSum + (euer ? vatExpense : 0);
            const std::map<std::string, long long> rows = RowsByLabel();
            const std::string inLabel = euer ? "Summe Betriebseinnahmen" : "Gesamtleistung";
            const std::string outLabel = euer ? "Summe Betriebsausgaben" : "Gesamtkosten";
            // Asserted first because at() throws on a missing label.
            ASSERT_TRUE(rows.count(inLabel));
            ASSERT_TRUE(rows.count(outLabel));
            EXPECT_EQ(rows.at(inLabel), in);
            EXPECT_EQ(rows.at(outLabel), out);
            EXPECT_EQ(rows.at("Betriebsergebnis"), in + out);
            EXPECT_EQ(rows.count("Kontennachweis sonstiger Konten"), euer ? 1u : 0u);

            // One merged line per account in the evaluation lines.
            std::map<int, long long> lines;
            // VAT lines carry Steuerzeile 1 and are left out, as the reference maps hold net
            // amounts of income and expense accounts.
            for (const TEASorter& line : g_EAListe)
                if (line.Steuerzeile == 0) lines[line.Nummer] += line.Betrag;
            std::map<int, long long> want = income;
            for (const auto& [n, v] : expense) want[n] = v;
            EXPECT_EQ(lines, want);
            std::set<int> numbers;
            // insert reports false for a number already present, so this fails on a second line
            // for the same account, VAT lines included.
            for (const TEASorter& line : g_EAListe) EXPECT_TRUE(numbers.insert(line.Nummer).second) << line.Nummer;
            const bool anyVat = std::any_of(g_EAListe.begin(), g_EAListe.end(),
                                            [](const TEASorter& l) { return l.Steuerzeile == 1; });
            EXPECT_EQ(anyVat, euer);
        }
    }
}

TEST_F(EvaluationsTest, KontobuchOfTheBankAgreesWithTheRawBookings)
{
    // Reference: every journal booking of 2007 on 1200 (reversals too), in
    // receipt date, receipt number, split chain and id order, gross amount
    // positive on the Soll side.
    struct Ref {
        int date;
        std::string receipt;
        int32_t chain, id;
        long long gross;
    };
    std::vector<Ref> ref;
    for (const auto& p : Postings()) {
        // Unlike the other references, this one keeps reversed bookings: the 50000 of 1 June
        // belongs in the account book.
        if (p.stapel || p.date < 20070101 || p.date > 20071231) continue;
        if (p.soll == 1200) ref.push_back({p.date, p.receipt, p.chain, p.id, p.gross});
        // The sign shows the side: money leaving the bank is negative here, and the test expects
        // the same sign in field 5.
        if (p.haben == 1200) ref.push_back({p.date, p.receipt, p.chain, p.id, -p.gross});
    }
    std::sort(ref.begin(), ref.end(), [](const Ref& a, const Ref& b) {
        // The receipt is compared as text, not as a number. The two split parts share date,
        // receipt and chain, so their own ids decide between them.
        return std::tie(a.date, a.receipt, a.chain, a.id) < std::tie(b.date, b.receipt, b.chain, b.id);
    });

    std::time_t to = Day(31, 12, 2007);
    const std::vector<int32_t> rows = BerechneKontobuch(0, Day(1, 1, 2007), to, 1200, 1200);
    // Two rows more than bookings: the heading in front and the sum at the end, which is why row i
    // + 1 belongs to ref[i] below.
    ASSERT_EQ(rows.size(), ref.size() + 2);
    KORVAX_DB kasse = theGlobal.m_dbKassenbericht;
    EXPECT_EQ(Value(kasse, 13, rows.front()), "32,Konto '1200' (Bank)");
    long long running = 0, soll = 0, haben = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        SCOPED_TRACE(i);
        const int32_t id = rows[i + 1];
        // Runs up to 383800 for the year. The balance evaluation has 433800 for the same account
        // because it leaves out the reversed 50000.
        running += ref[i].gross;
        EXPECT_EQ(Value(kasse, 2, id), ref[i].receipt);
        EXPECT_EQ(StoredCents(Value(kasse, 5, id)), ref[i].gross);
        EXPECT_EQ(StoredCents(Value(kasse, 10, id)), running);
        // Field 12 is the Soll column and field 11 the Haben column; both hold the amount without
        // sign.
        EXPECT_EQ(StoredCents(Value(kasse, ref[i].gross > 0 ? 12 : 11, id)), std::llabs(ref[i].gross));
        (ref[i].gross > 0 ? soll : haben) += std::llabs(ref[i].gross);
    }
    const int32_t sum = rows.back();
    EXPECT_EQ(Value(kasse, 3, sum), "Summe");
    EXPECT_EQ(StoredCents(Value(kasse, 5, sum)), running);
    EXPECT_EQ(StoredCents(Value(kasse, 10, sum)), running);
    EXPECT_EQ(StoredCents(Value(kasse, 11, sum)), haben);
    EXPECT_EQ(StoredCents(Value(kasse, 12, sum)), soll);
}

TEST_F(EvaluationsTest, KontobuchColumnsRangesAndTheCut)
{
    KORVAX_DB kasse = theGlobal.m_dbKassenbericht;
    // The revenue account: net and gross, the output tax in "Umsatzsteuer".
    std::time_t to = Day(31, 12, 2007);
    std::vector<int32_t> rows = BerechneKontobuch(0, Day(1, 1, 2007), to, 8400, 8400);
    // Heading, the two February bookings and the sum.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(StoredCents(Value(kasse, 5, rows[1])), 23800);
    EXPECT_EQ(StoredCents(Value(kasse, 6, rows[1])), 20000);
    EXPECT_EQ(StoredCents(Value(kasse, 9, rows[1])), 3800);
    EXPECT_EQ(StoredCents(Value(kasse, 8, rows[1])), 0);
    // The revenue account is posted with the net amount, so its Haben column shows 20000 while the
    // gross 23800 stands in field 5.
    EXPECT_EQ(StoredCents(Value(kasse, 11, rows[1])), 20000);
    // An expense: the input tax in "Vorsteuer".
    rows = BerechneKontobuch(0, Day(1, 1, 2007), to, 4930, 4930);
    // Heading, the toner part of the split and the sum; the Stapel booking on 4930 is not counted
    // in this mode.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(StoredCents(Value(kasse, 8, rows[1])), 1900);
    EXPECT_EQ(StoredCents(Value(kasse, 9, rows[1])), 0);
    EXPECT_EQ(StoredCents(Value(kasse, 12, rows[1])), 10000);

    // A range of several accounts: a heading and a sum row each, accounts
    // without lines left out.
    rows = BerechneKontobuch(0, Day(1, 1, 2007), to, 4000, 4999);
    std::vector<std::string> headings;
    // Field 13 holds the format of a heading; the prefix "32," tells headings apart from booking
    // and sum rows.
    for (int32_t id : rows)
        if (Value(kasse, 13, id).rfind("32,", 0) == 0) headings.push_back(Value(kasse, 13, id));
    EXPECT_EQ(headings, (std::vector<std::string>{"32,Konto '4200' (Raumkosten)",
                                                  "32,Konto '4930' (B\xFC" "robedarf)"}));

    // 1.10.2006 to 31.3.2007 gives the account book of the fourth quarter of
    // 2006 from the 2006 accounts.
    to = Day(31, 3, 2007);
    rows = BerechneKontobuch(2, Day(1, 10, 2006), to, 1200, 1200);
    EXPECT_EQ(to, Day(31, 12, 2006));
    ASSERT_EQ(rows.size(), 4u);  // the Stapel booking and the reversal of 2006
    // The running balance starts at zero with the period and takes in neither the opening 500000
    // nor the earlier receipts: -30000 from November plus 23200 from December gives -6800.
    EXPECT_EQ(StoredCents(Value(kasse, 10, rows[2])), -30000 + 23200);

    // An empty period: no rows.
    to = Day(31, 12, 2008);
    // The widest range of accounts still gives no heading and no sum, so an account without
    // bookings leaves no trace.
    EXPECT_TRUE(BerechneKontobuch(0, Day(1, 1, 2008), to, 1, 100000).empty());
}

TEST_F(EvaluationsTest, EmptyPeriodGivesTheSkeletonOfTheEuer)
{
    int32_t count = 0;
    int32_t* ids = nullptr;
    BerechneEinnahmenAusgaben(Day(31, 12, 2008), Day(1, 1, 2008), &count, &ids, 9, false, -1, false);
    ASSERT_NE(ids, nullptr);
    // Label and format of each row in list order. The blank rows are compared as well, so a lost
    // or added spacer line fails the test.
    std::vector<std::pair<std::string, std::string>> rows;
    for (int32_t i = 0; i < count; ++i)
        rows.emplace_back(Value(theGlobal.m_dbEA, 1, ids[i]), Value(theGlobal.m_dbEA, 4, ids[i]));
    theKorvaxApi.GetCategoryDeleteChildList(ids);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"", ""}, {"", ""}, {"", ""}, {"", ""},
        {"Betriebseinnahmen", "1,1;"}, {"", ""}, {"", ""}, {"Summe Betriebseinnahmen", "0,1;1,1;2,1;3,1;"},
        {"", ""}, {"Betriebsausgaben", "1,1;"}, {"", ""}, {"", ""},
        {"Summe Betriebsausgaben", "0,1;1,1;2,1;3,3;"}, {"", ""}, {"Betriebsergebnis", "0,1;1,1;2,1;3,9;"},
    };
    EXPECT_EQ(rows, want);
}

TEST_F(EvaluationsTest, TextModesKeepOrMergeLines)
{
    // Mode 2 (by text): the two revenue bookings of February keep their
    // texts, so 8400 has two lines and a subtotal row follows.
    int32_t count = 0;
    int32_t* ids = nullptr;
    BerechneEinnahmenAusgaben(Day(31, 12, 2007), Day(1, 1, 2007), &count, &ids, 12, false, -1, false);
    theKorvaxApi.GetCategoryDeleteChildList(ids);
    int lines8400 = 0;
    // The comparison counts as 1 or 0, so this counts the net lines of account 8400.
    for (const TEASorter& line : g_EAListe) lines8400 += line.Nummer == 8400 && line.Steuerzeile == 0;
    EXPECT_EQ(lines8400, 2);
    const auto rows = RowsByLabel();
    ASSERT_TRUE(rows.count("Summe Erl\xF6se 19 % USt"));
    // Net amounts of the two February bookings: 20000 + 10000.
    EXPECT_EQ(rows.at("Summe Erl\xF6se 19 % USt"), 30000);

    // Detail mode: nothing merged, every line has its date.
    BerechneEinnahmenAusgaben(Day(31, 12, 2007), Day(1, 1, 2007), nullptr, nullptr, 15, true, -1, false);
    // The second run has replaced g_EAListe, so these lines are those of the detail mode.
    for (const TEASorter& line : g_EAListe) EXPECT_NE(line.Datum, 0);
    lines8400 = 0;
    for (const TEASorter& line : g_EAListe) lines8400 += line.Nummer == 8400 && line.Steuerzeile == 0;
    EXPECT_EQ(lines8400, 2);
}

TEST_F(EvaluationsTest, SimplifiedJournalFillsOnlyItsDisplayFields)
{
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    // written[8] is the income of 10 February, 1200 against 8400; written[16] is the withdrawal,
    // 1800 against 1200.
    const int32_t income = written[8].id, neutral = written[16].id;
    // Kept to show that filling the display fields leaves the booking's own text as it was.
    const std::string textBefore = Value(table, CBuchung::BUCHUNGSTEXT, income);
    BerechneJournalVereinfacht();
    // Income: the revenue account first, the bank as counter account.
    EXPECT_EQ(Value(table, CBuchung::KONTONUMMER, income), "8400");
    EXPECT_EQ(Value(table, CBuchung::KONTONUMMER2, income), "1200");
    EXPECT_EQ(Value(table, CBuchung::KONTENTYP, income), "0");
    EXPECT_EQ(StoredCents(Value(table, CBuchung::STEUER_WERT, income)), 3800);
    EXPECT_EQ(Value(table, CBuchung::BUCHUNGSTEXT, income), textBefore);
    // Between two neutral accounts the Soll account comes first.
    EXPECT_EQ(Value(table, CBuchung::KONTONUMMER, neutral), "1800");
    EXPECT_EQ(Value(table, CBuchung::KONTONUMMER2, neutral), "1200");
}

} // namespace
} // namespace zlvtest

#include "zelvaro/reports/anlage_euer.h"

namespace zlvtest {
namespace {

TEST_F(EvaluationsTest, AnlageEuerGroupsTheAccountsByFormLine)
{
    // Reference from the raw bookings of the 2007 journal without reversals:
    // net sums of the income and expense accounts, gross sum of the bank.
    std::map<int, long long> net;
    long long bank = 0;
    for (const auto& p : Postings()) {
        if (p.stapel || p.storno || p.date < 20070101 || p.date > 20071231) continue;
        // Income is positive and expense negative, both net; the bank is summed gross because it
        // has no VAT of its own.
        if (ChartType(p.haben) == 0) net[p.haben] += p.net;
        if (ChartType(p.soll) == 1) net[p.soll] -= p.net;
        if (p.soll == 1200) bank += p.gross;
        if (p.haben == 1200) bank -= p.gross;
    }
    BerechneAnlageEUR(2007, 0);
    KORVAX_DB euer = theGlobal.m_dbEuer;
    zlv::IdList list;
    zlv::ListEntries(euer, nullptr, list);
    struct Row {
        std::string account, amount, line, format;
    };
    std::vector<Row> rows;
    for (int32_t id : list)
        rows.push_back({Value(euer, 0, id), Value(euer, 1, id), Value(euer, 2, id), Value(euer, 3, id)});
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().format, "32, Konten mit Zuordnung:");

    // 8300 and 8400 share the revenue line: two rows, then the sum row with
    // the line number; the expense account 4930 has a line of its own.
    auto find = [&](const std::string& account) {
        return std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.account == account; });
    };
    const auto at8300 = find("8300");
    ASSERT_NE(at8300, rows.end());
    // The neighbour is taken by position on purpose: rows with the same form line must stand next
    // to each other in account order, with their sum directly behind.
    const auto at8400 = at8300 + 1;
    ASSERT_EQ(at8400->account, "8400");
    EXPECT_EQ(StoredCents(at8300->amount), net[8300]);
    EXPECT_EQ(StoredCents(at8400->amount), net[8400]);
    const auto sum = at8400 + 1;
    EXPECT_EQ(sum->format, "0,1;1,1;2,1");
    // The expected form line is read from field 26 of the 2007 chart, so the test does not fix a
    // number. It must be the same for 8300, or the two would have no common sum.
    const std::string line = Value(theGlobal.m_dbKonten07, 26, AccountId(8400, 2007));
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 26, AccountId(8300, 2007)), line);
    EXPECT_EQ(sum->line, line);
    // With several accounts on one form line the number stands on the sum row alone, here with
    // 5000 + 30000 = 35000.
    EXPECT_TRUE(at8300->line.empty() && at8400->line.empty());
    EXPECT_EQ(StoredCents(sum->amount), net[8300] + net[8400]);
    EXPECT_EQ(sum->amount.find(','), std::string::npos) << "amounts keep their decimal point";
    const auto at4930 = find("4930");
    ASSERT_NE(at4930, rows.end());
    EXPECT_EQ(StoredCents(at4930->amount), net[4930]);

    // The bank has no form line: after the second heading, with its gross sum.
    const auto second = std::find_if(rows.begin(), rows.end(),
                                     [](const Row& r) { return r.format == "32, Konten ohne Zuordnung:"; });
    ASSERT_NE(second, rows.end());
    const auto atBank = find("1200");
    ASSERT_NE(atBank, rows.end());
    // Positions in the same vector can be compared directly; a bank row above the second heading
    // would count as assigned.
    EXPECT_GT(atBank, second);
    EXPECT_EQ(StoredCents(atBank->amount), bank);

    // A year without bookings keeps only the first heading.
    BerechneAnlageEUR(2009, 0);
    zlv::IdList empty;
    zlv::ListEntries(euer, nullptr, empty);
    ASSERT_EQ(empty.count, 1);
    EXPECT_EQ(Value(euer, 3, empty.ids[0]), "32, Konten mit Zuordnung:");
}

// Needs no company: the check looks at its arguments alone, so a plain TEST is enough.
TEST(AnlageEuer, PeriodRefusals)
{
    auto day = [](int d, int m, int y) {
        std::time_t t = 0;
        zlv::MakeLocalDate(d, m, y, t);
        return t;
    };
    // The period is twelve months long but crosses the turn of the year, so length alone does not
    // make it acceptable.
    EXPECT_EQ(AnlageEURRefusal(0, day(1, 7, 2006), day(30, 6, 2007)),
              "Bitte w\xE4hlen Sie im Zeitfilter ein einzelnes Wirtschaftsjahr aus.");
    // First argument 2 is refused for 2007 and, in the next line, accepted for 2006; with 0 the
    // year 2007 is fine. The refusal depends on both the argument and the year.
    EXPECT_EQ(AnlageEURRefusal(2, day(1, 1, 2007), day(31, 12, 2007)).rfind("Diese Ausgabe ist noch nicht", 0), 0u);
    EXPECT_EQ(AnlageEURRefusal(2, day(1, 1, 2006), day(31, 12, 2006)), "");
    EXPECT_EQ(AnlageEURRefusal(0, day(1, 1, 2007), day(31, 12, 2007)), "");
    // A quarter passes as well: the period has to lie within one year but need not fill it.
    EXPECT_EQ(AnlageEURRefusal(1, day(1, 4, 2008), day(30, 6, 2008)), "");
}

} // namespace
} // namespace zlvtest
