// The VAT accounts in the Anlage EÜR and in the account book, on SKR03 and
// SKR04: both show the tax collected and paid, the figures the accounts'
// movements in the totals-and-balances list give.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "report_fixture.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/anlage_euer.h"
#include "zelvaro/reports/evaluations.h"

using namespace zelvaro::reports;

namespace zlvtest {
namespace {

// The tests address accounts by role, so the same bookings and expected amounts serve both charts.
// The digits in the field names are tax rates, and kontenrahmen is the text that goes into the
// company prompts.
struct Chart {
    const char* name;
    const char* kontenrahmen;
    int bank, revenue19, revenue7, expense;
    int output7, output19, input19;
};

const Chart kCharts[] = {
    {"SKR03", "0", 1200, 8400, 8300, 4930, 1771, 1776, 1576},
    {"SKR04", "1", 1800, 4400, 4300, 6815, 3801, 3806, 1406},
};

// Turns a stored amount with a decimal comma into cents. Rounding is needed because 19.99 times
// 100 comes out slightly below 1999 in floating point and truncation would lose a cent. An empty
// text gives 0. The text must not contain thousands dots, since parsing would stop at the second
// dot.
long long StoredCents(const std::string& text)
{
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', '.');
    return std::llround(std::strtod(t.c_str(), nullptr) * 100.0);
}

class VatAccountsTest : public ReportCompanyTest, public testing::WithParamInterface<Chart> {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp runs, so that the prompts already name the chart
        // when the company is prepared.
        prompts.kontenrahmen = GetParam().kontenrahmen;
        ReportCompanyTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so without this check the
        // bookings would be written to a company that is not ready.
        if (HasFatalFailure()) return;
        const Chart& c = GetParam();
        // The tax of 2007 is 1900 and 350 on sales, 950 and 1900 on expenses. The parts 11900 and
        // 10000 add up to the collective 21900 and carry 4, its zero-based position here, so a
        // booking inserted above it would shift that number. The sale of 2006, the Stapel entry
        // and the reversed sale must stay out of the journal figures of 2007.
        const TestBooking bookings[] = {
            {"15.12.2006", c.bank, c.revenue19, 11600, 16, false, "Vorjahr", "R0"},
            {"10.02.2007", c.bank, c.revenue19, 11900, 19, false, "Beratung", "R1"},
            {"05.03.2007", c.bank, c.revenue7, 5350, 7, false, "B\xFC" "cher", "R2"},
            {"15.03.2007", c.expense, c.bank, 5950, 19, true, "Papier", "K1"},
            {"20.04.2007", 0, c.bank, 21900, 0, false, "Sammel\xFC" "berweisung", "K2", false, false, -1, true},
            {"20.04.2007", c.expense, 0, 11900, 19, true, "Toner", "K2", false, false, 4},
            {"20.04.2007", c.expense, 0, 10000, 0, false, "Porto", "K2", false, false, 4},
            {"15.05.2007", c.expense, c.bank, 2380, 19, true, "Stapel", "S1", true},
            {"01.06.2007", c.bank, c.revenue19, 23800, 19, false, "storniert", "R3", false, true},
        };
        for (const TestBooking& b : bookings) Write(b);
    }

    // Soll and Haben movements of the journal of 2007 from the totals and
    // balances list, by account number.
    std::map<int, std::pair<long long, long long>> Movements()
    {
        std::time_t to = Day(31, 12, 2007);
        int32_t count = 0;
        int32_t* ids = nullptr;
        BerechneSummenUndSalden(to, Day(1, 1, 2007), Day(1, 1, 2007), &count, &ids, 8);
        std::map<int, std::pair<long long, long long>> out;
        for (int32_t i = 0; i < count; ++i) {
            const int nummer = std::atoi(Value(theGlobal.m_dbKonten07, 2, ids[i]).c_str());
            out[nummer] = {StoredCents(Value(theGlobal.m_dbKonten07, 13, ids[i])),
                           StoredCents(Value(theGlobal.m_dbKonten07, 14, ids[i]))};
        }
        // Releases the id list the calculation handed back, so it must follow the last read
        // through ids.
        theKorvaxApi.GetCategoryDeleteChildList(ids);
        return out;
    }
};

TEST_P(VatAccountsTest, AnlageEuerVatLinesAreTheTaxCollectedAndPaid)
{
    const Chart& c = GetParam();
    // Not const, because moved looks accounts up with operator[]; an account absent from the list
    // then counts as zero movement.
    auto movements = Movements();
    // Haben minus Soll: output tax positive, input tax negative like every
    // expense of the form.
    auto moved = [&](int nummer) { return movements[nummer].second - movements[nummer].first; };
    const long long collected = moved(c.output7) + moved(c.output19);
    const long long paid = moved(c.input19);
    EXPECT_EQ(collected, 1900 + 350);
    EXPECT_EQ(paid, -(950 + 1900));

    // Fills m_dbEuer, which is read below. The 0 leaves out the Stapel entry, matching the journal
    // movements it is compared with.
    BerechneAnlageEUR(2007, 0);
    KORVAX_DB euer = theGlobal.m_dbEuer;
    zlv::IdList list;
    zlv::ListEntries(euer, nullptr, list);
    std::map<std::string, long long> sums, accounts;
    for (int32_t id : list) {
        // One table holds two kinds of row: this exact text in field 3 marks the sum of a form
        // line, keyed by field 2, while a filled field 0 marks the row of a single account.
        if (Value(euer, 3, id) == "0,1;1,1;2,1") sums[Value(euer, 2, id)] = StoredCents(Value(euer, 1, id));
        if (!Value(euer, 0, id).empty()) accounts[Value(euer, 0, id)] = StoredCents(Value(euer, 1, id));
    }
    // The form line comes from the account itself, field 26. Both output tax accounts must point
    // to the same line, because its sum is compared with their total of 2250 cents.
    const std::string outputLine = Value(theGlobal.m_dbKonten07, 26, AccountId(c.output19, 2007));
    const std::string inputLine = Value(theGlobal.m_dbKonten07, 26, AccountId(c.input19, 2007));
    EXPECT_EQ(outputLine, "12");
    EXPECT_EQ(inputLine, "43");
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 26, AccountId(c.output7, 2007)), outputLine);
    EXPECT_EQ(sums[outputLine], collected);
    EXPECT_EQ(sums[inputLine], paid);
    EXPECT_EQ(accounts[std::to_string(c.output7)], moved(c.output7));
    EXPECT_EQ(accounts[std::to_string(c.output19)], moved(c.output19));
    EXPECT_EQ(accounts[std::to_string(c.input19)], paid);
    // The expense account keeps its net sum: the split part counts once.
    EXPECT_EQ(accounts[std::to_string(c.expense)], -(5000 + 10000 + 10000));
}

TEST_P(VatAccountsTest, KontobuchOfAVatAccountShowsTheTaxAmounts)
{
    const Chart& c = GetParam();
    auto movements = Movements();
    KORVAX_DB kasse = theGlobal.m_dbKassenbericht;
    struct Case {
        int account;
        std::vector<long long> taxes;  // signed: Haben positive
    } cases[] = {
        {c.output19, {1900}},
        {c.output7, {350}},
        {c.input19, {-950, -1900}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.account);
        // The account book lists reversed bookings too: up to the end of May,
        // before the reversed sale.
        std::time_t to = Day(31, 5, 2007);
        const std::vector<int32_t> rows = BerechneKontobuch(0, Day(1, 1, 2007), to, k.account, k.account);
        // The bookings sit between one leading row and the closing sum row, hence the 2. It must
        // be an ASSERT, since a shorter list would make rows[i + 1] run past the end.
        ASSERT_EQ(rows.size(), k.taxes.size() + 2);
        long long running = 0;
        for (size_t i = 0; i < k.taxes.size(); ++i) {
            const int32_t id = rows[i + 1];
            running += k.taxes[i];
            EXPECT_EQ(StoredCents(Value(kasse, 5, id)), k.taxes[i]);
            EXPECT_EQ(StoredCents(Value(kasse, 6, id)), k.taxes[i]);
            EXPECT_EQ(StoredCents(Value(kasse, 10, id)), running);
            // A positive amount goes to the Haben column 11, a negative one to the Soll column 12,
            // both unsigned. For the input tax account column 12 shows 950 and then 1900, while
            // the running balance goes from -950 to -2850.
            EXPECT_EQ(StoredCents(Value(kasse, k.taxes[i] > 0 ? 11 : 12, id)), std::llabs(k.taxes[i]));
        }
        // The running balance ends at the account's balance, the sum row's
        // Soll and Haben are its movements.
        const auto [soll, haben] = movements[k.account];
        EXPECT_EQ(running, haben - soll);
        EXPECT_EQ(StoredCents(Value(kasse, 5, rows.back())), haben - soll);
        EXPECT_EQ(StoredCents(Value(kasse, 11, rows.back())), haben);
        EXPECT_EQ(StoredCents(Value(kasse, 12, rows.back())), soll);
    }
}

// Names the instances by chart, so a failure reads SKR03 or SKR04 and not an index. Such names may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Charts, VatAccountsTest, testing::ValuesIn(kCharts),
                         [](const testing::TestParamInfo<Chart>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zlvtest
