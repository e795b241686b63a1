/*
 * Turns each asset into bookings: the purchase, one depreciation per month up to the run's day,
 * and the disposal once its date is reached. MakeAssetBookings works out dates, amounts and
 * accounts, and AssetBooker writes each booking and stamps it with the asset's id. That stamp is
 * how DeleteAnlagenBuchungen finds the bookings again. CreateAnlagenBuchungen only adds, so a
 * repeated run has to go through RebuildAnlagenBuchungen, which deletes first. The book value and
 * the accumulated depreciation are written back to the asset on the way.
 */
#include "zelvaro/bookings/assets/afa_bookings.h"

#include <cmath>

#include "platform/cp1252_literal.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/tokenizer.h"
#include "zelvaro/bookings/assets/afa_plan.h"
#include "zelvaro/bookings/assets/asset_fields.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {
namespace {

bool OwnChart()
{
    return zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) != 0;
}

// Rates are read from text as floating-point numbers, so they are compared with a tolerance:
// 19.004 counts as 19, 19.01 does not.
bool SameRate(double percent, double wanted) { return std::fabs(percent - wanted) < 0.005; }

// An account number text of digits; anything else ("???", "") is none.
bool IsAccountText(const std::string& text)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Zero, a negative number or a missing one gives an empty text, which Book then treats as a side
// without an account.
std::string NumberText(const std::string& stored)
{
    const long number = zlv::ReadInteger(stored);
    return number > 0 ? std::to_string(number) : std::string();
}

void Set(KORVAX_DB table, int field, const std::string& value, int32_t id)
{
    theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
}

// One automatic booking of an asset. konto1 is the Haben side unless swap;
// a side without an account makes the booking incomplete: it is written
// marked invalid (in the batch, as every incomplete booking), never valid.
class AssetBooker {
public:
    AssetBooker(int32_t assetId, std::string title) : asset_(assetId), title_(std::move(title)) {}

    // Imports first and corrects afterwards, because the sides can only be cleared on an existing
    // record. A failed import leaves nothing to correct and is not counted.
    void Book(const std::string& date, const std::string& amount, const std::string& konto1,
              const std::string& konto2, bool swap, bool gross, int32_t habenRate, int32_t sollRate)
    {
        // A number no account has stands in for a missing one; the side is
        // cleared afterwards whatever the engine found.
        static const std::string kNone = "999999999";
        const bool has1 = IsAccountText(konto1), has2 = IsAccountText(konto2);
        const int32_t id = ImportBuchung(date, title_, amount, has1 ? konto1 : kNone, has2 ? konto2 : kNone, swap,
                                         false, gross, habenRate, sollRate);
        if (id < 0) return;
        KORVAX_DB t = theGlobal.m_dbBuchungen;
        // Clears name, number and both backup fields of one side, so no trace of the placeholder
        // number remains, and marks the booking as incomplete.
        auto clearSide = [&](bool haben) {
            Set(t, haben ? CBuchung::HABENKONTO_NAME : CBuchung::SOLLKONTO_NAME, "-1", id);
            Set(t, haben ? CBuchung::HABENKONTO_NUMMER : CBuchung::SOLLKONTO_NUMMER, "-1", id);
            Set(t, haben ? CBuchung::HABENKONTO_NUMMER_SICHERUNG : CBuchung::SOLLKONTO_NUMMER_SICHERUNG, "", id);
            Set(t, haben ? CBuchung::HABENKONTO_NAME_SICHERUNG : CBuchung::SOLLKONTO_NAME_SICHERUNG, "", id);
            Set(t, CBuchung::INVALID, "1", id);
            Set(t, CBuchung::IM_STAPEL, "1", id);
        };
        // konto1 is the Haben side unless swapped.
        if (!has1) clearSide(!swap);
        // konto2 is on the opposite side of konto1: Soll without swap, Haben with it.
        if (!has2) clearSide(swap);
        // The mark by which DeleteAnlagenBuchungen recognises the booking; without it a rebuild
        // would leave the booking standing and add a second one.
        Set(t, CBuchung::ANLAGEN_NAME, std::to_string(asset_), id);
        ++count_;
    }
    int Count() const { return count_; }

private:
    int32_t asset_;
    std::string title_;
    int count_ = 0;
};

// Day and month are not padded, as in "31.1.2024".
std::string DayText(int day, int month, int year)
{
    return std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
}

struct LocalDate {
    int day = 0, month = 0, year = 0;
};

// Uses local time, matching MakeLocalDate, and turns the zero-based month and the year counted
// from 1900 into calendar values.
LocalDate Split(std::time_t time)
{
    std::tm tm{};
    localtime_r(&time, &tm);
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

// The account created in the accounts table of a date when it is missing.
void EnsureSaleAccount(const char* number, const char* name, const std::time_t& date)
{
    // An existing account is left as it is, so repeated runs neither add a second one nor reset
    // its fields.
    if (FindKontoByNummer(number, &date) >= 0) return;
    KORVAX_DB konten = theGlobal.GetKontenDB(&date);
    int32_t parent = FindKategorie("anlagenverkäufe"_cp1252, &date);
    // Charts without that category keep the account with the other sale revenues.
    if (parent < 0) parent = GetKontoKategorie("8820", &date);
    // With neither category found, -2 is passed as the parent, the same value
    // AccountsLogic::TargetCategory uses for no category.
    if (parent < 0) parent = -2;
    const int32_t id = theKorvaxApi.AddRecord(konten, parent, nullptr, 0, nullptr, -1, 1, nullptr);
    if (id < 0) return;
    // The numbers are those of the konto constants: name, number, type, tax rate and NEU_ANGELEGT.
    // The last is "0", so the accounts dialog does not treat the account as one the user created.
    Set(konten, 1, name, id);
    Set(konten, 2, number, id);
    Set(konten, 4, "0", id);
    Set(konten, 5, std::to_string(theGlobal.FindSteuersatz(0.0)), id);
    Set(konten, 21, "0", id);
}

// Returns the number of bookings written. An asset without a readable purchase date, or bought
// after the run's day, gives 0 and keeps its stored book value.
int MakeAssetBookings(int32_t asset, std::time_t now, std::vector<std::string>& warnings)
{
    KORVAX_DB table = theGlobal.m_dbAnlagen;
    const std::string title = AssetText(asset, assetfield::Titel);
    std::time_t acquired = 0;
    if (!ParseDate(AssetText(asset, assetfield::Datum), '.', acquired)) return 0;
    const LocalDate today = Split(now);
    std::time_t end = 0;
    // Rebuilding the day drops the time of day from now, so an asset bought today is still booked.
    if (!zlv::MakeLocalDate(today.day, today.month, today.year, end) || acquired > end) return 0;

    bool memo = zlv::ReadsAsOne(AssetText(asset, assetfield::Erinnerungswert));
    const long action = zlv::ReadInteger(AssetText(asset, assetfield::Aktion));
    bool actionInForce = false;
    std::time_t actionDate = 0;
    if (action >= 1 && action <= 3) {
        // A chosen action switches the memo value off at once, even if its date is unreadable or
        // still to come.
        memo = false;
        // Without a readable date the asset is depreciated as if it had no action; only the
        // disposal is left out, with a warning.
        if (!ParseDate(AssetText(asset, assetfield::DatumAktion), '.', actionDate)) {
            warnings.push_back("Die Aktion \"" + std::string(ActionName(static_cast<int>(action))) +
                               "\" der Anlage \"" + title +
                               "\" hat kein gültiges Datum und wird nicht gebucht."_cp1252);
        } else if (actionDate <= end) {
            actionInForce = true;
            // Depreciation stops at the disposal. As only month ends up to this date are booked, a
            // sale on 15 June leaves May as the last depreciated month. An action in the future
            // changes neither the end nor the bookings yet.
            end = actionDate;
        }
    }
    const bool skr03 = !zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]);
    const bool ownChart = OwnChart();
    const double actionPercent = zlv::ReadNumber(AssetText(asset, assetfield::SteuernAktion));
    // The condition matches the one case in which RevenueAccount returns 8829 or 8800: a sale
    // without tax in this chart. The accounts must exist before the proceeds are booked to them.
    if (actionInForce && action == 1 && skr03 && !ownChart && !(actionPercent > 0)) {
        EnsureSaleAccount("8829", "Erlöse aus Verkäufen Sachanlagevermögen (bei Buchgewinn)"_cp1252, actionDate);
        EnsureSaleAccount("8800", "Erlöse aus Anlagenverkäufen"_cp1252, actionDate);
    }

    const double amount = zlv::ReadNumber(AssetText(asset, assetfield::Betrag));
    const bool gross = zlv::ReadsAsOne(AssetText(asset, assetfield::Brutto));
    const double percent = zlv::ReadNumber(AssetText(asset, assetfield::Steuern));
    const double net = NetAmount(amount, gross, percent);
    const std::string assetAccount = NumberText(AssetText(asset, assetfield::Anlagekonto));
    const int32_t zeroRate = theGlobal.FindSteuersatz(0.0);
    const AssetAccounts& accounts = AssetAccountsOf(skr03);
    const std::string expense = ownChart ? "???" : accounts.expense;
    const std::string gainAccount = ownChart ? "???" : accounts.disposalGain;
    const std::string lossAccount = ownChart ? "???" : accounts.disposalLoss;

    AssetBooker booker(asset, title);
    const LocalDate bought = Split(acquired);
    // The purchase has the paying account on the Haben side and the asset account on the Soll
    // side. The tax rate is looked up for the purchase date, not for the day of the run.
    booker.Book(zlv::FormatDateDMY(acquired), AmountText(amount),
                NumberText(AssetText(asset, assetfield::Konto)), assetAccount, false, gross, zeroRate,
                theGlobal.FindSteuersatz(percent, &acquired));

    const long years = zlv::ReadInteger(AssetText(asset, assetfield::Jahre));
    std::vector<CAFAValue> plan;
    // Without a valid useful life the plan stays empty: the purchase and a disposal are still
    // booked, and nothing is depreciated.
    if (IsValidUsefulLife(years))
        plan = BerechneAfaPlan(bought.day, bought.month, bought.year, static_cast<int>(years), net,
                               zlv::ReadsAsOne(AssetText(asset, assetfield::Linear)), memo);
    else
        warnings.push_back("Die Anlage \"" + title + "\" hat keine gültige Nutzungsdauer (1 bis 100 Jahre) "
                           "und wird nicht abgeschrieben."_cp1252);

    // A memo value holds back one unit from depreciation: 1200 net gives a target of 1199.
    const double target = memo ? net - 1 : net;
    double booked = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        const CAFAValue& row = plan[i];
        const bool lastRow = i + 1 == plan.size();
        const int firstMonth = i == 0 ? bought.month : 1;
        // The plan's last row ends in the month before the purchase month. Bought in April, the
        // first row covers April to December and the last January to March; bought in January, the
        // last row runs to December.
        const int lastMonth = lastRow ? (bought.month == 1 ? 12 : bought.month - 1) : 12;
        const int months = lastMonth - firstMonth + 1;
        // Also keeps the division below from a zero: a single row for a purchase in April would
        // run from month 4 to month 3, which is 0 months.
        if (months <= 0) continue;
        // Rounded to cents, so the months rarely add up to the row exactly. For 1000 over twelve
        // months, eleven take 83.33, together 916.63, and the twelfth takes 83.37.
        const double monthly = RoundNumber(row.afa / months, 2);
        // Each row books its own AfA: its last month takes what the rounded
        // months left over; the plan's last month books up to the target.
        const double rowTarget = RoundNumber(row.afa, 2);
        double rowBooked = 0;
        for (int month = firstMonth; month <= lastMonth; ++month) {
            const int lastDay = GetTageImMonat(row.year, month);
            std::time_t monthEnd = 0;
            // Leaves only the month loop; later rows stop here at their first month, since their
            // month ends lie further on. A row cut short keeps the rounded monthly amounts.
            if (!zlv::MakeLocalDate(lastDay, month, row.year, monthEnd) || monthEnd > end) break;
            double value = monthly;
            // The plan's final month is reached only when all earlier months were booked, so
            // target minus booked also takes up the rounding differences of the other rows.
            if (month == lastMonth) value = RoundNumber(lastRow ? target - booked : rowTarget - rowBooked, 2);
            booked += value;
            rowBooked += value;
            const std::string date = DayText(lastDay, month, row.year);
            booker.Book(date, AmountText(value), assetAccount, expense, false, false, zeroRate, zeroRate);
            if (lastRow && month == lastMonth && memo)
                booker.Book(date, "1.00", assetAccount, gainAccount, false, false, zeroRate, zeroRate);
        }
    }

    // With an action in force the memo value is off, so this is net less the depreciation booked
    // up to the action date, the amount the disposal takes off the asset account.
    const double residual = RoundNumber(target - booked, 2);
    Set(table, assetfield::Restbuchwert, AmountText(residual), asset);
    Set(table, assetfield::AfaKumuliert, AmountText(booked), asset);

    if (actionInForce) {
        const std::string proceedsText = AssetText(asset, assetfield::BetragAktion);
        const double proceeds = zlv::ReadNumber(proceedsText);
        // Proceeds equal to the book value count as a gain: 400 for a book value of 400 gives 0,
        // which passes.
        const bool gain = RoundNumber(proceeds - residual, 2) >= 0;
        const std::string actionDay = zlv::FormatDateDMY(actionDate);
        if (action == 1 || action == 2) {
            // An empty account makes Book clear that side, so with an own chart the proceeds are
            // written as an incomplete booking.
            const std::string revenue =
                ownChart ? std::string() : RevenueAccount(skr03, static_cast<int>(action), actionPercent, gain);
            // Swapped, so the receiving account is on the Soll side and the revenue on the Haben
            // side, with the tax rate valid on the day of the action.
            booker.Book(actionDay, AmountText(proceeds), NumberText(AssetText(asset, assetfield::KontonummerAktion)),
                        revenue, true, zlv::ReadsAsOne(AssetText(asset, assetfield::BruttoAktion)),
                        theGlobal.FindSteuersatz(actionPercent, &actionDate), zeroRate);
            booker.Book(actionDay, AmountText(residual), assetAccount, gain ? gainAccount : lossAccount, false,
                        false, zeroRate, zeroRate);
        } else {
            // The remaining action brings no proceeds; the whole book value goes to the
            // depreciation expense account.
            booker.Book(actionDay, AmountText(residual), assetAccount, expense, false, false, zeroRate, zeroRate);
        }
    }
    return booker.Count();
}

} // namespace

const AssetAccounts& AssetAccountsOf(bool skr03)
{
    static const AssetAccounts kSkr03{"4830", "2315", "2310"};
    static const AssetAccounts kSkr04{"6220", "4855", "6895"};
    return skr03 ? kSkr03 : kSkr04;
}

// Action 1 asks only whether there is tax at all and whether there was a gain: 19 percent with a
// gain in SKR03 gives 8820. Action 2 ignores the gain and goes by the rate. Any other rate or
// action returns an empty text, which leads to an incomplete booking.
std::string RevenueAccount(bool skr03, int action, double percent, bool gain)
{
    if (action == 1) {
        if (percent > 0) return skr03 ? (gain ? "8820" : "8801") : (gain ? "4845" : "6885");
        return skr03 ? (gain ? "8829" : "8800") : (gain ? "4844" : "6889");
    }
    if (action == 2) {
        if (SameRate(percent, 0)) return skr03 ? "8919" : "4619";
        if (SameRate(percent, 7)) return skr03 ? "8915" : "4610";
        if (SameRate(percent, 16) || SameRate(percent, 19)) return skr03 ? "8910" : "4620";
    }
    return {};
}

// The ids are collected before the first deletion, so the list does not change while it is worked
// through. Only records the engine reports as deleted are counted.
int DeleteAnlagenBuchungen()
{
    zlv::IdList list;
    if (!zlv::ListBookings("\\eval{ANLAGEN_NAME|>|0|1}", list)) return 0;
    int deleted = 0;
    for (int32_t id : list)
        if (theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 6, 1, nullptr, 1) == 1) ++deleted;
    return deleted;
}

AssetRunResult CreateAnlagenBuchungen(std::time_t now)
{
    AssetRunResult result;
    for (int32_t asset : AssetIds()) result.bookings += MakeAssetBookings(asset, now, result.warnings);
    return result;
}

// Deleting has to come first, as the new bookings carry the same mark and would be removed as
// well. The count is kept aside because CreateAnlagenBuchungen starts a fresh result.
AssetRunResult RebuildAnlagenBuchungen(std::time_t now)
{
    const int deleted = DeleteAnlagenBuchungen();
    AssetRunResult result = CreateAnlagenBuchungen(now);
    result.deleted = deleted;
    return result;
}

} // namespace zelvaro::bookings
