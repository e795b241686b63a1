// The automatic asset bookings on companies of both standard charts: the
// monthly depreciation along the plan with each row booked in full, the
// memo value, sale, private withdrawal and scrapping with their accounts,
// actions in the future or without a date, a chart of the company's own,
// and deleting them again.
#include <map>

#include "asset_fixture.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/bookings/assets/afa_bookings.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;
namespace af = zelvaro::bookings::assetfield;

// One booking as the texts the engine returns, so the comparisons cover the decimals as well
// ("25.00", not 25). The id leads back to the record for checks on other fields.
struct Booked {
    std::string date, soll, haben, gross, net, invalid, stapel;
    int32_t id;
};

// Opens a company with the chart named by the test parameter, 0 for SKR03 and 1 for SKR04. The
// helpers return the account numbers of that chart, so one test body serves both.
class AssetBookingsTest : public AssetCompanyTest {
protected:
    void SetUp() override
    {
        AssetCompanyTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it has to be asked for
        // here before a company is opened.
        if (HasFatalFailure()) return;
        OpenCompany(GetParam());
    }
    const char* Bank() const { return Skr03() ? "1200" : "1800"; }
    const char* AssetAccount() const { return Skr03() ? "490" : "690"; }

    // 1000.00 net, five years, acquired 15.07.2007, no memo value.
    int32_t StandardAsset(std::vector<std::pair<int, std::string>> extra = {})
    {
        std::vector<std::pair<int, std::string>> fields{
            {af::Datum, "15.07.2007"}, {af::Titel, "Kopierer"}, {af::Jahre, "5"}, {af::Betrag, "1000"},
            {af::Anlagekonto, AssetAccount()}, {af::Konto, Bank()}, {af::Linear, "0"}, {af::Beweglich, "1"},
            {af::Brutto, "0"}, {af::Steuern, "19.0"}, {af::Erinnerungswert, "0"}};
        // The extra fields come after the defaults. A field given in both, such as the title, is
        // in the list twice, and the tests rely on the later entry winning.
        fields.insert(fields.end(), extra.begin(), extra.end());
        return AddAsset(fields);
    }

    // The bookings of an asset in the engine's order.
    std::vector<Booked> BookingsOf(int32_t asset)
    {
        zlv::IdList list;
        // Each automatic booking carries the id of its asset as text in ANLAGEN_NAME, and this
        // link is what the filter compares.
        const std::string filter = "\\eval{ANLAGEN_NAME|=|" + std::to_string(asset) + "|1}";
        zlv::ListBookings(filter.c_str(), list);
        std::vector<Booked> out;
        KORVAX_DB t = theGlobal.m_dbBuchungen;
        for (int32_t id : list)
            out.push_back({Display(t, CBuchung::BELEGDATUM, id), Value(t, CBuchung::SOLLKONTO_NUMMER_SICHERUNG, id),
                           Value(t, CBuchung::HABENKONTO_NUMMER_SICHERUNG, id), Value(t, CBuchung::BRUTTO_BETRAG, id),
                           Value(t, CBuchung::NETTO_BETRAG, id), Value(t, CBuchung::INVALID, id),
                           Value(t, CBuchung::IM_STAPEL, id), id});
        return out;
    }
    // Sum of the net amounts by year of the bookings to the account on the Soll side.
    static std::map<int, double> SollByYear(const std::vector<Booked>& bookings, const std::string& soll)
    {
        // Relies on dates in the form dd.mm.yyyy: from "31.07.2007" the text from position 6 on is
        // "2007". A year without bookings gets no entry, so at() in a test throws for it instead
        // of giving zero.
        std::map<int, double> sums;
        for (const Booked& b : bookings)
            if (b.soll == soll) sums[std::stoi(b.date.substr(6))] += std::stod(b.net);
        return sums;
    }
    // The account debited by the monthly depreciation; scrapping books the residual value to it as
    // well.
    std::string Expense() const { return Skr03() ? "4830" : "6220"; }
};

TEST_P(AssetBookingsTest, MonthlyDepreciationAlongThePlan)
{
    const int32_t asset = StandardAsset();
    // The plan is declining, as Linear is "0". 2007 takes 150.00 for July to December, 25.00 a
    // month. 2008 takes 30 percent of the remaining 850.00, which is 255.00 or 21.25 a month. That
    // leaves 1000 - 150 - 255 = 595.00, with 405.00 written off.
    const AssetRunResult run = CreateAnlagenBuchungen(Day(31, 12, 2008));
    EXPECT_TRUE(run.warnings.empty());
    const std::vector<Booked> b = BookingsOf(asset);
    // The order is fixed: index 0 is the acquisition, 1 to 6 are July to December 2007, 7 to 18
    // are the months of 2008. The checks below index by this, so the size has to be asserted
    // first.
    ASSERT_EQ(b.size(), 1u + 6 + 12);
    EXPECT_EQ(run.bookings, 19);
    // The acquisition: asset account debited with the input tax, bank credited.
    EXPECT_EQ(b[0].date, "15.07.2007");
    EXPECT_EQ(b[0].soll, AssetAccount());
    EXPECT_EQ(b[0].haben, Bank());
    EXPECT_EQ(b[0].net, "1000.00");
    // Brutto is "0", so the 1000.00 is the net amount and 19 percent tax comes on top.
    EXPECT_EQ(b[0].gross, "1190.00");
    EXPECT_EQ(b[0].invalid, "0");
    EXPECT_EQ(b[0].stapel, "0");
    const char* dates[] = {"31.07.2007", "31.08.2007", "30.09.2007", "31.10.2007", "30.11.2007", "31.12.2007"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b[1 + i].date, dates[i]);
        EXPECT_EQ(b[1 + i].gross, "25.00");
        EXPECT_EQ(b[1 + i].soll, Expense());
        EXPECT_EQ(b[1 + i].haben, AssetAccount());
        EXPECT_EQ(b[1 + i].invalid, "0");
    }
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b[7 + i].gross, "21.25") << i;
    EXPECT_EQ(b[18].date, "31.12.2008");
    // Index 8 is February 2008, a leap year, so the month's last day is the 29th.
    EXPECT_EQ(b[8].date, "29.02.2008");
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, asset), "595.00");
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::AfaKumuliert, asset), "405.00");
    // The link back from each booking.
    EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, b[3].id), std::to_string(asset));
}

TEST_P(AssetBookingsTest, EndedMonthsAreBookedWhateverTheAcquisitionDay)
{
    const int32_t asset = StandardAsset();
    // July has not ended on the 10th, so the run stops at June: 6 x 21.25 = 127.50 for 2008. With
    // the 150.00 of 2007 that makes 277.50 written off and 722.50 left. The acquisition on the
    // 15th does not move the booking dates away from the month ends.
    CreateAnlagenBuchungen(Day(10, 7, 2008));
    const std::map<int, double> sums = SollByYear(BookingsOf(asset), Expense());
    EXPECT_DOUBLE_EQ(sums.at(2007), 150.00);
    EXPECT_DOUBLE_EQ(sums.at(2008), 6 * 21.25);   // January to June have ended
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, asset), "722.50");
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::AfaKumuliert, asset), "277.50");
    // The last day of a month counts as ended on that day.
    DeleteAnlagenBuchungen();
    // After the deletion this run starts without automatic bookings; stopping on 30 June has to
    // reach the same residual value as stopping on 10 July.
    CreateAnlagenBuchungen(Day(30, 6, 2008));
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, asset), "722.50");
    // Bought tomorrow: nothing at all.
    const int32_t later = StandardAsset({{af::Datum, "01.01.2009"}, {af::Titel, "Morgen"}});
    DeleteAnlagenBuchungen();
    CreateAnlagenBuchungen(Day(31, 12, 2008));
    EXPECT_TRUE(BookingsOf(later).empty());
    // The field stays empty rather than "0.00", since the asset was not yet there on the day of
    // the run.
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, later), "");
}

TEST_P(AssetBookingsTest, EveryPlanRowIsBookedInFullAndTheMemoValueLast)
{
    // 1000.00 over three years from January, linear, with the memo value:
    // rows of 333.33, 333.33 and 332.33, monthly 27.78 (27.69 in the last row).
    const int32_t asset = StandardAsset({{af::Datum, "01.01.2007"}, {af::Jahre, "3"}, {af::Linear, "1"},
                                         {af::Erinnerungswert, "1"}});
    // The run date lies two years after the plan's end, so it also shows that nothing is booked
    // beyond December 2009.
    CreateAnlagenBuchungen(Day(1, 1, 2012));
    const std::vector<Booked> b = BookingsOf(asset);
    const std::map<int, double> sums = SollByYear(b, Expense());
    EXPECT_NEAR(sums.at(2007), 333.33, 1e-9);
    EXPECT_NEAR(sums.at(2008), 333.33, 1e-9);
    EXPECT_NEAR(sums.at(2009), 332.34, 1e-9);   // the plan's last month books up to the target
    EXPECT_NEAR(sums.at(2007) + sums.at(2008) + sums.at(2009), 999.00, 1e-9);
    // The memo value goes out on the last day with the gain account.
    ASSERT_GE(b.size(), 2u);
    const Booked& memo = b.back();
    EXPECT_EQ(memo.date, "31.12.2009");
    EXPECT_EQ(memo.gross, "1.00");
    EXPECT_EQ(memo.soll, Skr03() ? "2315" : "4855");
    EXPECT_EQ(memo.haben, AssetAccount());
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, asset), "0.00");
    // The memo value leaves the asset account but is not counted as depreciation: the residual
    // value is 0.00 while the accumulated amount stays at 999.00.
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::AfaKumuliert, asset), "999.00");
    // The last month of each row takes the rounding difference.
    for (const Booked& x : b) {
        // Leaves out the acquisition and the memo value, which are debited to other accounts.
        if (x.soll != Expense()) continue;
        if (x.date == "31.12.2007" || x.date == "31.12.2008") EXPECT_EQ(x.gross, "27.75") << x.date;
        else if (x.date == "31.12.2009") EXPECT_EQ(x.gross, "27.75") << x.date;
        else if (x.date.substr(6) == "2009") EXPECT_EQ(x.gross, "27.69") << x.date;
        else EXPECT_EQ(x.gross, "27.78") << x.date;
    }
}

// One way for the standard asset to leave the company, with the accounts expected in each chart.
// Action 1 is a sale, 2 a private withdrawal, 3 scrapping. The gain flag chooses the account that
// takes the residual value, and an amount equal to the residual value counts as a gain. For a sale
// the revenue account depends on both gain and tax; for a withdrawal it depends on the tax rate
// alone.
struct Disposal {
    const char* name;
    int action;
    const char* amount;
    const char* percent;
    const char* revenue03;   // nullptr: no revenue booking
    const char* revenue04;
    bool gain;
    bool scrapping;
};

// At 30.06.2008 the standard asset has 722.50 left.
const Disposal kDisposals[] = {
    {"SaleWithTaxAtAGain", 1, "800", "19.0", "8820", "4845", true, false},
    {"SaleWithTaxAtALoss", 1, "500", "19.0", "8801", "6885", false, false},
    {"SaleAtTheResidualValueIsAGain", 1, "722.50", "19.0", "8820", "4845", true, false},
    {"SaleWithoutTaxAtAGain", 1, "800", "0.0", "8829", "4844", true, false},
    {"SaleWithoutTaxAtALoss", 1, "500", "0.0", "8800", "6889", false, false},
    {"WithdrawalAboveTheResidualValue", 2, "800", "19.0", "8910", "4620", true, false},
    {"WithdrawalBelowTheResidualValue", 2, "500", "19.0", "8910", "4620", false, false},
    {"WithdrawalAtSevenPercent", 2, "500", "7.0", "8915", "4610", false, false},
    {"Scrapping", 3, "", "", nullptr, nullptr, false, true},
};

TEST_P(AssetBookingsTest, DisposalsBookTheResidualValueOut)
{
    for (const Disposal& d : kDisposals) {
        SCOPED_TRACE(d.name);
        // The memo option is on, yet no memo booking may appear, because the asset is gone before
        // its plan ends.
        const int32_t asset = StandardAsset({{af::Titel, d.name},
                                             {af::Erinnerungswert, "1"},
                                             {af::Aktion, std::to_string(d.action)},
                                             {af::DatumAktion, "30.06.2008"},
                                             {af::KontonummerAktion, Bank()},
                                             {af::BetragAktion, d.amount},
                                             {af::BruttoAktion, "0"},
                                             {af::SteuernAktion, d.percent}});
        // All rows share one company, so the assets of earlier rows are still there. Clearing the
        // bookings first lets the run build them anew for every asset, and BookingsOf() then picks
        // out the current one.
        DeleteAnlagenBuchungen();
        // The run reaches to the end of 2010, but depreciation has to stop with the month of the
        // disposal, June 2008.
        CreateAnlagenBuchungen(Day(31, 12, 2010));
        const std::vector<Booked> b = BookingsOf(asset);
        // Acquisition, six months of 2007, six of 2008, then the disposal.
        const size_t disposal = 1 + 6 + 6;
        ASSERT_EQ(b.size(), disposal + (d.scrapping ? 1 : 2));
        EXPECT_EQ(b[disposal - 1].date, "30.06.2008");
        // The field keeps the value at the time of the disposal; it does not drop to zero when
        // that value is booked out.
        EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, asset), "722.50");
        if (d.scrapping) {
            EXPECT_EQ(b[disposal].soll, Expense());
            EXPECT_EQ(b[disposal].haben, AssetAccount());
            EXPECT_EQ(b[disposal].gross, "722.50");
            // Scrapping brings in no money, so there is no revenue booking and its null account
            // names are never read.
            continue;
        }
        // The revenue comes first and the residual value second, both after the last depreciation.
        const Booked& revenue = b[disposal];
        const char* revenueAccount = Skr03() ? d.revenue03 : d.revenue04;
        EXPECT_EQ(revenue.date, "30.06.2008");
        EXPECT_EQ(revenue.soll, Bank());
        // The table holds amounts as a user would type them, so "800" is brought to "800.00"
        // before comparing.
        EXPECT_EQ(revenue.net, zelvaro::FormatFixed(std::stod(d.amount), 2));
        // A revenue account the chart lacks leaves the booking incomplete: invalid, never valid.
        const bool known = FindKontoByNummer(revenueAccount, &theGlobal.m_Referenzdatum2007) >= 0;
        if (known) {
            EXPECT_EQ(revenue.haben, revenueAccount);
            EXPECT_EQ(revenue.invalid, "0");
        } else {
            EXPECT_EQ(revenue.haben, "");
            EXPECT_EQ(revenue.invalid, "1");
        }
        // The SKR03 sale without tax brings its two accounts along.
        if (Skr03() && d.action == 1 && std::string(d.percent) == "0.0") {
            // Without this check a missing account would pass through the branch for incomplete
            // bookings above.
            EXPECT_TRUE(known);
        }
        const Booked& residual = b[disposal + 1];
        EXPECT_EQ(residual.gross, "722.50");
        EXPECT_EQ(residual.haben, AssetAccount());
        EXPECT_EQ(residual.soll, d.gain ? (Skr03() ? "2315" : "4855") : (Skr03() ? "2310" : "6895"));
        // The residual booking is valid even where the revenue booking lacks its account; the two
        // are judged separately.
        EXPECT_EQ(residual.invalid, "0");
    }
}

TEST_P(AssetBookingsTest, ActionsInTheFutureOrWithoutADate)
{
    // A one-year plan with the memo option and a sale in the future: the sale
    // is ignored, the memo option stays off.
    const int32_t future = StandardAsset({{af::Titel, "Zukunft"}, {af::Datum, "01.01.2007"}, {af::Jahre, "1"},
                                          {af::Erinnerungswert, "1"}, {af::Aktion, "1"},
                                          {af::DatumAktion, "01.01.2030"}, {af::KontonummerAktion, Bank()},
                                          {af::BetragAktion, "100"}, {af::SteuernAktion, "19.0"}});
    // An action without a date keeps its acquisition and depreciation.
    const int32_t undated = StandardAsset({{af::Titel, "Ohne Datum"}, {af::Aktion, "3"}});
    const AssetRunResult run = CreateAnlagenBuchungen(Day(31, 12, 2008));
    const std::vector<Booked> f = BookingsOf(future);
    // One acquisition and the twelve months of 2007. The future sale adds nothing, and the plan
    // runs down to 0.00 with the full 1000.00 written off, not 999.00 and a memo value.
    ASSERT_EQ(f.size(), 1u + 12);
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, future), "0.00");
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::AfaKumuliert, future), "1000.00");
    // The same 19 bookings and 595.00 as the standard asset without an action.
    EXPECT_EQ(BookingsOf(undated).size(), 1u + 6 + 12);
    EXPECT_EQ(Value(theGlobal.m_dbAnlagen, af::Restbuchwert, undated), "595.00");
    // The single warning belongs to the undated action and names the asset by its title; the sale
    // in the future is passed over silently.
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_NE(run.warnings[0].find("Ohne Datum"), std::string::npos);
}

TEST_P(AssetBookingsTest, RefusedUsefulLifeBooksTheAcquisitionOnly)
{
    // A life of zero and lives that are too long are refused alike: no depreciation and one
    // warning, while the acquisition is still booked.
    for (const char* years : {"0", "101", "100000"}) {
        const int32_t asset = StandardAsset({{af::Titel, years}, {af::Jahre, years}});
        DeleteAnlagenBuchungen();
        const AssetRunResult run = CreateAnlagenBuchungen(Day(31, 12, 2008));
        EXPECT_EQ(BookingsOf(asset).size(), 1u) << years;
        EXPECT_EQ(run.warnings.size(), 1u) << years;
        // Removes the asset so that the next round does not warn about it again and count two
        // warnings.
        theKorvaxApi.DeleteRecord(theGlobal.m_dbAnlagen, asset, 6, 1, nullptr, 1);
    }
}

TEST_P(AssetBookingsTest, RebuildReplacesOnlyAutomaticBookings)
{
    const int32_t asset = StandardAsset();
    const AssetRunResult first = RebuildAnlagenBuchungen(Day(31, 12, 2008));
    const size_t count = BookingsOf(asset).size();
    // A former asset booking ("-1") and an ordinary booking survive.
    const int32_t detached = BookingsOf(asset)[2].id;
    theKorvaxApi.SetData(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, "-1", detached, 0, nullptr, nullptr);
    // Uses the depreciation and bank accounts on purpose-like terms: its accounts match automatic
    // bookings, so only the missing asset link sets it apart.
    const int32_t plain = ImportBuchung("05.05.2008", "Miete", "100.00", Bank(), Expense(), false, false, false, -1, -1);
    ASSERT_GE(plain, 0);
    const AssetRunResult second = RebuildAnlagenBuchungen(Day(31, 12, 2008));
    EXPECT_EQ(second.bookings, first.bookings);
    // The rebuild creates the August booking again beside the detached one, so the asset has its
    // full number and the detached record is extra.
    EXPECT_EQ(BookingsOf(asset).size(), count);
    EXPECT_EQ(theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, detached), 1);
    EXPECT_EQ(theKorvaxApi.HasMember(theGlobal.m_dbBuchungen, plain), 1);
    // The return value is the number of deleted bookings. It equals the count of this asset
    // because the company has no other.
    EXPECT_EQ(DeleteAnlagenBuchungen(), static_cast<int>(count));
    EXPECT_TRUE(BookingsOf(asset).empty());
}

// Runs every test of the fixture once for each chart and puts the chart's name into the test name.
INSTANTIATE_TEST_SUITE_P(Charts, AssetBookingsTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "SKR04" : "SKR03"; });

// Derives from the base fixture directly, because AssetBookingsTest would already open a company
// with a standard chart in its SetUp().
class OwnChartBookingsTest : public AssetCompanyTest {};

TEST_P(OwnChartBookingsTest, BookingsWithoutAnAccountAreInvalid)
{
    OpenCompany(0, true);
    const int32_t asset = AddAsset({{af::Datum, "15.07.2007"}, {af::Titel, "Eigen"}, {af::Jahre, "5"},
                                    {af::Betrag, "1000"}, {af::Anlagekonto, "490"}, {af::Konto, "1200"},
                                    {af::Brutto, "0"}, {af::Steuern, "0.0"}, {af::Erinnerungswert, "0"},
                                    {af::Aktion, "1"}, {af::DatumAktion, "31.12.2007"}, {af::KontonummerAktion, "1200"},
                                    {af::BetragAktion, "900"}, {af::SteuernAktion, "19.0"}});
    // The run gives nine bookings: the acquisition, six months from July to December 2007, then
    // revenue and residual value of the sale on 31.12.2007. The year 2008 adds none, as the asset
    // has been sold.
    CreateAnlagenBuchungen(Day(31, 12, 2008));
    zlv::IdList list;
    const std::string filter = "\\eval{ANLAGEN_NAME|=|" + std::to_string(asset) + "|1}";
    ASSERT_TRUE(zlv::ListBookings(filter.c_str(), list));
    // Asserted, since the checks below read ids by index up to this count.
    ASSERT_EQ(list.count, 1 + 6 + 2);
    KORVAX_DB t = theGlobal.m_dbBuchungen;
    // The acquisition has both accounts; everything else lacks one.
    EXPECT_EQ(Value(t, CBuchung::INVALID, list.ids[0]), "0");
    // An incomplete booking is marked invalid and has IM_STAPEL set to "1", whereas the complete
    // acquisition in the standard charts has "0" in both fields.
    for (int i = 1; i < list.count; ++i) {
        EXPECT_EQ(Value(t, CBuchung::INVALID, list.ids[i]), "1") << i;
        EXPECT_EQ(Value(t, CBuchung::IM_STAPEL, list.ids[i]), "1") << i;
    }
}

// The base fixture takes a parameter, so the test needs an instantiation to run at all. One value
// is enough, because the test opens its company with fixed arguments.
INSTANTIATE_TEST_SUITE_P(Own, OwnChartBookingsTest, testing::Values(0));

} // namespace
} // namespace zlvtest
