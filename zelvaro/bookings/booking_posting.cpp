// Posting, loading, deleting and splitting bookings, and the balance and tax
// labels of the booking form.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string_view>

#include "platform/cp1252_literal.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/tokenizer.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/base/money.h"
#include "zelvaro/bookings/receipts/receipt_logic.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

// Field numbers of the accounts table, as AccountField takes them. K_TYP steers several
// calculations: type 0 on either side makes an expert booking income in SetAmounts, and in
// UpdateSalden type 1 turns the sign of the shown balance while type 2 moves by the gross instead
// of the net amount.
enum KontoField { K_NAME = 1, K_NUMMER = 2, K_TYP = 4, K_STEUERSATZ = 5, K_AUTOMATIK = 20 };
// Field numbers of the receipt-number series. S_KONTO holds the id of the account tied to a
// series, which the simple layout books on; S_ZAEHLER is the counter that AdvanceCounters moves on
// after a posting.
enum SeriesField { S_KURZ = 1, S_ZAEHLER = 3, S_KONTO = 5 };

std::string Raw(KORVAX_DB table, int field, int32_t id)
{
    // A negative id stands for "no record" and reads as empty text, and so does a null from the
    // engine, so callers can parse the result without checking first. The engine's buffer is
    // copied into the string.
    if (id < 0) return {};
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

// Id 0 is a valid record, hence the comparison with zero included. Empty text is ruled out first,
// whatever number it would read as.
bool HasId(const std::string& text) { return !text.empty() && zlv::ReadNumber(text) >= 0; }
int32_t IdOf(const std::string& text) { return static_cast<int32_t>(zlv::ReadInteger(text)); }

// One check that stopped the posting.
struct Stop {};

// The fields of a booking that tell whether it was stored as meant.
bool WrittenAsMeant(int32_t id, const CBuchung& b, std::time_t meant)
{
    // WriteBooking calls this right after writing and rolls back on false, so a field added here
    // must compare equal in all the spellings the engine may give back.
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    // The stored text as the engine gives it; a text equal to the one
    // written reads as the same value, so only a different one is read.
    auto storedText = [&](int f) {
        const char* value = theKorvaxApi.GetData(table, f, id, 1, 0);
        return std::string_view(value ? value : "");
    };
    // Ids and flags may come back spelled differently from what was written; they pass as long as
    // both texts read as the same integer.
    for (int f : {CBuchung::SOLLKONTO_NAME, CBuchung::HABENKONTO_NAME, CBuchung::IM_STAPEL, CBuchung::SPLITBUCHUNGS_ID}) {
        const std::string_view v = storedText(f);
        if (v != b[f] && zlv::ReadInteger(std::string(v)) != zlv::ReadInteger(b[f])) return false;
    }
    // Amounts are compared in whole cents, so a different spelling of the same amount is no
    // failure.
    for (int f : {CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG, CBuchung::UST_SOLL, CBuchung::UST_HABEN}) {
        const std::string_view v = storedText(f);
        if (v != b[f] && ParseCents(std::string(v)) != ParseCents(b[f])) return false;
    }
    // A missing date counts as a failed write. A date text that differs must parse to exactly the
    // same time as `meant`, so the caller has to pass the parsed receipt date, not the current
    // time.
    const char* date = theKorvaxApi.GetData(table, CBuchung::BELEGDATUM, id, 0, 0);
    if (!date) return false;
    if (b[CBuchung::BELEGDATUM] == date) return true;
    std::time_t stored = 0;
    if (!ParseDate(date, '.', stored) || stored != meant) return false;
    return true;
}

} // namespace

// --- Split information -------------------------------------------------------------------

int BookingFormLogic::GetSplitInfo(int32_t mainId, SplitInfo* info) const
{
    // The fixed text has 29 characters and an int at most 11, so 41 bytes with the terminator fit
    // well. The id must be a real one: ordinary bookings store -1 in this field, and -1 would
    // match all of those.
    char filter[96];
    std::snprintf(filter, sizeof filter, "\\eval{SPLITBUCHUNGS_ID|=|%d|1};", mainId);
    zlv::IdList list;
    // On a failed look-up the result is 0 and info stays as the caller passed it, so callers hand
    // in a fresh SplitInfo.
    if (!zlv::ListBookings(filter, list)) return 0;
    if (info) {
        *info = SplitInfo{};
        info->isSplit = list.count > 0;
        bool first = true;
        KORVAX_DB table = theGlobal.m_dbBuchungen;
        for (int32_t id : list) {
            // A part books on one side and has -1 as the account of the other. The first part
            // decides the side for the whole split: a Haben account of -1 means the parts are on
            // Soll. This must be settled before the tax and account fields below are chosen by
            // partsOnSoll.
            const bool noHaben = zlv::ReadInteger(Raw(table, CBuchung::HABENKONTO_NAME, id)) == -1;
            if (first) info->partsOnSoll = noHaben;
            first = false;
            info->partIds.push_back(id);
            info->grossSum += ParseCents(Raw(table, CBuchung::BRUTTO_BETRAG, id));
            info->netSum += ParseCents(Raw(table, CBuchung::NETTO_BETRAG, id));
            info->vatSum += ParseCents(Raw(table, info->partsOnSoll ? CBuchung::UST_SOLL : CBuchung::UST_HABEN, id));
            info->partAccounts.push_back(
                IdOf(Raw(table, info->partsOnSoll ? CBuchung::SOLLKONTO_NAME : CBuchung::HABENKONTO_NAME, id)));
        }
        // FindTaxRate uses this flag to refuse a tax rate on the main booking when the parts
        // already carry tax.
        info->hasVat = info->vatSum > 0;
    }
    return list.count;
}

// --- Posting --------------------------------------------------------------------------

bool BookingFormLogic::OnBuchen()
{
    // A Stop ends the posting silently, since StopPosting has already shown the reason. Other
    // standard exceptions get the general message, so none of them reaches the widget.
    try {
        return PostChecked();
    } catch (const Stop&) {
        return false;
    } catch (const std::exception&) {
        prompts_.Message("Es ist ein Problem beim Buchen aufgetaucht!");
        return false;
    }
}

// What one posting has found out so far, from the form's checks to the
// booking written.
struct BookingFormLogic::Posting {
    SplitInfo split;
    // Set when GetSplitInfo finds parts; from then on one account of the main booking is fixed and
    // the other side is left to the parts.
    bool hasParts = false;
    // Filled while editing and used by AssembleBooking as the starting point, so that fields the
    // form does not set keep their stored values.
    std::optional<CBuchung> stored;   // the booking being changed
    // The link to a split main booking as it was stored; written back unchanged on an edit, so a
    // part changed in the main form stays with its main booking.
    std::string storedSplitId = "-1";
    std::string date, seriesText, receipt, digits, text;
    int64_t amount = 0;
    // The accounts selected in the two boxes, before it is decided which side each goes to.
    int32_t habenId = -1, sollId = -1;
    long sollNumber = 0, habenNumber = 0;
    std::time_t receiptDate = 0;
    int receiptYear = 0;
    // The record ids that are written as the Soll and Haben accounts. They differ from the box
    // selections in the simple layout's income case, and -1 stays on the side that a split leaves
    // open.
    int32_t sideSoll = -1, sideHaben = -1;
    bool income = false;
    double rate = 0, habenRate = 0, sollRate = 0;
    // The rate in hundredths of a percent, so 19 % is 1900. Rates are compared in this form to
    // avoid comparing doubles.
    int64_t rateH = 0;
    // "1" while the chosen rate agrees with that of an automatic account, or when no such account
    // takes part; FindTaxRate sets "0" when they differ.
    std::string automatik = "1";
};

// Does not return: the exception unwinds to OnBuchen, so the checks can use it without a return
// value. Anything that has to happen on failure, such as setting focusRequest, must be done before
// the call.
void BookingFormLogic::StopPosting(const char* text)
{
    prompts_.Message(text);
    throw Stop{};
}

bool BookingFormLogic::PostChecked()
{
    // The steps build on each other: CheckAccounts reads the ids and numbers that ChooseSides
    // needs, CheckReceiptDate the date that FindTaxRate looks rates up by, and FindTaxRate the
    // rate that SetAmounts calculates with. WriteBooking adds the record, so a check that stops
    // the posting leaves no empty booking behind.
    Posting p;
    if (!CheckFormAndParts(p)) return false;
    if (!CheckStoredBooking(p)) return false;
    ReadReceiptTextAndAmount(p);
    CheckAccounts(p);
    if (!CheckReceiptDate(p)) return false;
    if (!ChooseSides(p)) return false;
    FindTaxRate(p);
    if (!ConfirmOldRateOnAutomaticAccount(p)) return false;
    CBuchung b = AssembleBooking(p);
    int32_t id = -1;
    if (!WriteBooking(p, b, id)) return false;
    // AfterPosting still reads the editing state, the gross setting and the chosen series of the
    // booking just written, so it runs before OnNeu prepares the next entry.
    AfterPosting(p, id);
    OnNeu();
    return true;
}

// The form's list and the edit hint, then the parts of a split main
// booking.
bool BookingFormLogic::CheckFormAndParts(Posting& p)
{
    // In the simple layout this combo is the account list, not a plain series list, so without an
    // entry there is no account to book on.
    if (simple_ && belegnummern.Count() == 0) StopPosting("Es müssen Einträge in der Kontenliste vorhanden sein."_cp1252);
    if (simple_ && !isSplitDialog_ && belegnummern.selected < 0) StopPosting("Bitte wählen Sie zuerst ein Konto aus."_cp1252);
    if (editing && !prompts_.Hint(0)) return false;
    int partCount = 0;
    if (!isSplitDialog_ && (editedId >= 0 || splitMainId >= 0))
        partCount = GetSplitInfo(editing ? editedId : splitMainId, &p.split);
    p.hasParts = partCount > 0;
    // No parts means an ordinary booking and two or more a complete split; exactly one is refused.
    if (p.hasParts && partCount < 2) StopPosting("Es müssen mindestens zwei Split-Buchungen erfasst werden!"_cp1252);
    return true;
}

// A reversed booking and an automatic asset booking are not edited here.
bool BookingFormLogic::CheckStoredBooking(Posting& p)
{
    if (!editing) return true;
    CBuchung& stored = p.stored.emplace();
    stored.Read(editedId);
    // Both refusals below call OnNeu, so the form lets go of a booking it may not change instead
    // of staying in editing mode.
    if (zlv::ReadNumber(stored[CBuchung::STORNO]) >= 1) {
        prompts_.Message("Storno-Buchungen können nicht mehr bearbeitet werden."_cp1252);
        OnNeu();
        return false;
    }
    if (zlv::ReadNumber(stored[CBuchung::ANLAGEN_NAME]) >= 1) {
        prompts_.Message("Automatische Anlage-Buchungen müssen über die Anlageverwaltung geändert werden."_cp1252);
        OnNeu();
        return false;
    }
    p.storedSplitId = stored[CBuchung::SPLITBUCHUNGS_ID];
    return true;
}

void BookingFormLogic::ReadReceiptTextAndAmount(Posting& p)
{
    // A part takes the date of its main booking, which BeginSplit handed over, and not the date
    // field of its own form.
    p.date = isSplitDialog_ ? splitDateText : dateText;
    TrimWhiteSpace(p.date);
    if (p.date.empty()) StopPosting("Ungültiges Belegdatum!"_cp1252);
    p.seriesText = belegnummern.Text();
    TrimWhiteSpace(p.seriesText);
    // The space separates the series from the number: "ER" and 17 give "ER 17". Without a series
    // the receipt number is the bare digits.
    if (!p.seriesText.empty()) p.seriesText += " ";
    if (belegnummernNutzen && !isSplitDialog_) {
        std::string typed = belegnummerText;
        TrimWhiteSpace(typed);
        // Going through cents and dividing by 100 drops decimals: "12,50" is 1250 cents and
        // becomes 12. Values below 1 become 1, so a receipt number is always present while
        // belegnummernNutzen is on.
        long number = static_cast<long>(ParseCents(typed) / 100);
        if (number < 1) number = 1;
        p.digits = std::to_string(number);
        p.receipt = p.seriesText + p.digits;
    }
    // Since the branch above always yields digits, this stops a posting just when receipt numbers
    // are switched off in the form although the settings demand them.
    if (!isSplitDialog_ && p.receipt.empty() &&
        zlv::ReadsAsOne(SettingText(CEinstellungen::BELEGNUMMERN_ERFORDERLICH))) {
        // The focus request is set before StopPosting, because that call throws and nothing after
        // it would run.
        focusRequest = ctl::Belegnummer;
        StopPosting("Bitte geben Sie eine Belegnummer ein!");
    }
    p.text = buchungstext.Text();
    TrimWhiteSpace(p.text);
    if (p.text.empty() && zlv::ReadsAsOne(SettingText(CEinstellungen::BUCHUNGSTEXTE_ERFORDERLICH))) {
        focusRequest = ctl::Buchungstext;
        StopPosting("Bitte geben Sie einen Buchungstext ein!");
    }
    p.amount = AmountCents();
    if (p.amount == 0) StopPosting("Bitte geben Sie einen gültigen Betrag ein!"_cp1252);
    // The typed amount is compared with the sum of the same kind. Parts of 119,00 and 107,00 gross
    // with a net of 200,00 need 226,00 typed with the gross setting on, and 200,00 with it off.
    if (p.hasParts && p.amount != (brutto ? p.split.grossSum : p.split.netSum))
        StopPosting("Splitbuchungsbetrag und Buchungsbetrag sind nicht identisch!");
}

// Two different accounts of the period's chart, none of them one a part
// books on.
void BookingFormLogic::CheckAccounts(Posting& p)
{
    // The simple layout has no Haben box to choose from; the account of the selected series is put
    // into it here, so that the steps after this can treat habenId as the chosen account in both
    // layouts.
    if (simple_ && !isSplitDialog_) {
        const std::string account = Raw(theGlobal.m_dbBelegnummern, S_KONTO, belegnummern.SelectedId());
        if (account.empty()) StopPosting("Ungültiges Konto!"_cp1252);
        haben.SelectRecord(IdOf(account));
    }
    if (!isSplitDialog_ && haben.SelectedId() < 0 && (!p.hasParts || p.split.partsOnSoll))
        StopPosting(simple_ ? "Bitte wählen Sie ein Konto aus!"_cp1252 : "Bitte wählen Sie ein Haben-Konto aus!"_cp1252);
    // A side is left unchecked here when parts stand on it: with parts on Soll the main booking
    // needs just its Haben account. The simple layout's category box is not demanded here, as the
    // comparison below covers what it contributes.
    if (!simple_ && soll.SelectedId() < 0 && (!p.hasParts || !p.split.partsOnSoll))
        StopPosting(isSplitDialog_ ? "Bitte wählen Sie ein Konto aus!"_cp1252 : "Bitte wählen Sie ein Soll-Konto aus!"_cp1252);
    p.habenId = haben.SelectedId();
    p.sollId = soll.SelectedId();
    // The parts dialog is exempt because a part uses just the Soll box, whichever side it is
    // booked on.
    if (!isSplitDialog_ && p.habenId == p.sollId) StopPosting("Bitte wählen Sie zwei unterschiedliche Konten aus!"_cp1252);
    if (p.hasParts) {
        // The one account the main booking keeps. In the simple layout it is the series account,
        // in the expert layout the box opposite the parts. A part on this same account would book
        // it against itself.
        const int32_t fixed = simple_ ? p.habenId : (p.split.partsOnSoll ? p.habenId : p.sollId);
        for (int32_t account : p.split.partAccounts)
            if (account == fixed) StopPosting("Es muß auf unterschiedliche Konten gebucht werden!"_cp1252);
    }
    // The accounts come from the chart of the period (the boxes are filled
    // anew when the period crosses into the other chart).
    for (const Combo* box : {&soll, &haben})
        if (box->SelectedId() >= 0 && box->table != Konten()) StopPosting("Ungültiges Konto!"_cp1252);
    p.sollNumber = zlv::ReadInteger(AccountField(p.sollId, K_NUMMER));
    p.habenNumber = zlv::ReadInteger(AccountField(p.habenId, K_NUMMER));
}

// The receipt date must fall in the chart of the period; a date of the
// other chart names the year to choose and adds it to the booking years.
bool BookingFormLogic::CheckReceiptDate(Posting& p)
{
    if (isSplitDialog_) {
        if (!ParseDate(p.date, '.', p.receiptDate)) StopPosting("Ungültiges Belegdatum!"_cp1252);
    } else {
        // The pointer belongs to the form's own parse result, so the value is copied into the
        // posting at once.
        const std::time_t* parsed = ParseBelegdatum();
        if (!parsed) StopPosting("Ungültiges Belegdatum!"_cp1252);
        p.receiptDate = *parsed;
    }
    const int receiptYear = p.receiptYear = zlv::YearOf(p.receiptDate);
    // Receipt dates before 2007 belong to the chart in m_dbKonten, later ones to the other chart.
    // With m_dbKonten open, a date in 2006 gives true on both sides and passes, while one in 2008
    // gives false and true and stops.
    if ((receiptYear < 2007) != (Konten() == theGlobal.m_dbKonten)) {
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        const int periodYear = zlv::YearOf(period.m_Ende);
        char message[512];
        std::snprintf(message, sizeof message,
                      "Das Belegdatum liegt nicht im Buchungsjahr '%d'.\nBitte ändern Sie gegebenenfalls die "
                      "Datumsauswahl (oben) auf '%d'."_cp1252,
                      periodYear, receiptYear);
        prompts_.Message(message);
        auto& years = period.m_Jahre;
        // upper_bound keeps the years ascending and the search before it avoids duplicates: 2006
        // added to 2005 and 2007 lands between them.
        if (std::find(years.begin(), years.end(), receiptYear) == years.end())
            years.insert(std::upper_bound(years.begin(), years.end(), receiptYear), receiptYear);
        prompts_.BookingYearsChanged();
        return false;
    }
    return true;
}

// The accounts on the Soll and Haben side; the simple form's income swaps
// them, after a hint when the accounts look like the other direction.
bool BookingFormLogic::ChooseSides(Posting& p)
{
    const int32_t habenId = p.habenId, sollId = p.sollId;
    // The dialog has one account box, so its selection goes to the side being split and the other
    // side stays -1. GetSplitInfo later recognises the side of the parts by that -1.
    if (isSplitDialog_) {
        (splitOnSoll ? p.sideSoll : p.sideHaben) = sollId;
    } else if (p.hasParts) {
        // The main booking's account goes opposite the parts: with parts on Soll it becomes the
        // Haben account and the Soll side stays -1.
        const int32_t fixed = simple_ ? habenId : (p.split.partsOnSoll ? habenId : sollId);
        (p.split.partsOnSoll ? p.sideHaben : p.sideSoll) = fixed;
    } else if (simple_) {
        const bool income = p.income = einnahme;
        const bool skr03 = zlv::ReadInteger(SettingText(CEinstellungen::KONTENRAHMEN)) == 0;
        const bool ownChart = zlv::ReadInteger(SettingText(CEinstellungen::KONTENRAHMEN_FIRMA)) != 0;
        // Tells whether an account number lies in the range typical for the opposite direction:
        // for income under SKR03 that is 4000 to 4999, for an expense 8000 to 8999. A company with
        // its own chart has no such fixed ranges, so nothing matches there.
        auto inRange = [&](long n) {
            if (ownChart) return false;
            if (skr03) return income ? (n >= 4000 && n <= 4999) : (n >= 8000 && n <= 8999);
            return income ? (n >= 6000 && n <= 6999) : (n >= 4000 && n <= 4999);
        };
        // The hint is shown for changed bookings, number 1 for income and 2 for an expense; a
        // refusal ends the posting with nothing written.
        if (editing && (inRange(p.sollNumber) || inRange(p.habenNumber)) && !prompts_.Hint(income ? 1 : 2))
            return false;
        // habenId is the series account and sollId the category. Income puts the series account on
        // Soll and the category on Haben; an expense leaves them as the boxes have them.
        // LoadBuchung reads the direction back from this same arrangement.
        p.sideSoll = income ? habenId : sollId;
        p.sideHaben = income ? sollId : habenId;
    } else {
        p.sideSoll = sollId;
        p.sideHaben = habenId;
    }
    return true;
}

// The tax rate at the receipt date and whether the automatic accounts
// carry it; a split main booking whose parts carry tax takes none itself.
void BookingFormLogic::FindTaxRate(Posting& p)
{
    const std::time_t* formDate = &p.receiptDate;
    auto rateAt = [&](int32_t record) { return RateAt(record, formDate); };
    // Runs a second time when a taxed rate was chosen although the parts carry tax: the selection
    // is set back to none and everything derived from the rate is worked out again.
    for (;;) {
        if (steuer.selected < 1 && !p.hasParts) StopPosting("Bitte wählen Sie einen Steuersatz aus!"_cp1252);
        // Index 0 is the "none" entry. A main booking with parts may leave it there and then takes
        // the record that FindSteuersatz finds for a rate of 0 at the receipt date.
        const int32_t rateRecord = steuer.selected >= 1 ? steuer.SelectedId() : theGlobal.FindSteuersatz(0, formDate);
        p.rate = rateAt(rateRecord);
        p.automatik = "1";
        // Gives an account's own rate and passes out its automatic flag. A side without an account
        // counts as not automatic with a rate of 0, which keeps the open side of a split out of
        // the comparisons.
        auto sideRate = [&](int32_t account, std::string& autoFlag) {
            if (account < 0) {
                autoFlag = "0";
                return 0.0;
            }
            const std::string rateId = AccountField(account, K_STEUERSATZ);
            autoFlag = AccountField(account, K_AUTOMATIK);
            return HasId(rateId) ? rateAt(IdOf(rateId)) : 0.0;
        };
        std::string habenAuto, sollAuto;
        p.habenRate = sideRate(p.sideHaben, habenAuto);
        p.sollRate = sideRate(p.sideSoll, sollAuto);
        // The Haben account is asked first; the Soll account matters when Haben is not automatic.
        // An automatic account at 19 % with 7 % chosen compares 1900 with 700 and turns the
        // automatic off for this booking.
        if (zlv::ReadsAsOne(habenAuto)) {
            if (RateHundredths(p.habenRate) != RateHundredths(p.rate)) p.automatik = "0";
        } else if (zlv::ReadsAsOne(sollAuto) && RateHundredths(p.sollRate) != RateHundredths(p.rate)) {
            p.automatik = "0";
        }
        if (p.hasParts && p.split.hasVat && RateHundredths(p.rate) > 0) {
            prompts_.Message("Eines der Konten muß neutral sein.\nSie haben unter 'Steuern' einen Steuersatz "
                             "ausgewählt."_cp1252);
            steuer.selected = 0;
            continue;
        }
        break;
    }
    // A taxed booking may have one taxed account at most, so SetAmounts can put the whole tax on a
    // single side. Parts are exempt, as they have just one account.
    if (!isSplitDialog_ && RateHundredths(p.habenRate) > 0 && RateHundredths(p.sollRate) > 0 &&
        RateHundredths(p.rate) > 0)
        StopPosting("Bei den ausgewählten Konten ist keine Buchung in dieser Art möglich!"_cp1252);
    p.rateH = RateHundredths(p.rate);
}

// From 2007 the automatic account 8400 stands for 19 %: 16 % on it is asked
// about first.
bool BookingFormLogic::ConfirmOldRateOnAutomaticAccount(Posting& p)
{
    // 1600 is 16.00 % in hundredths. Anything but Yes ends the posting before a record exists.
    if (p.receiptYear >= 2007 && (p.sollNumber == 8400 || p.habenNumber == 8400) && p.rateH == 1600) {
        if (prompts_.Question("Wichtig:\nDas Konto ist ein Automatikkonto für Umsätze mit 19% Umsatzsteuer, bitte "
                              "buchen Sie Umsätze mit 16% auf das Konto 8340.\nWollen Sie trotzdem auf das Konto "
                              "'8400' buchen?"_cp1252,
                              zlv::MessageButtons::YesNo) != zlv::MessageAnswer::Yes)
            return false;
    }
    return true;
}

// Every value is known before a field is written.
CBuchung BookingFormLogic::AssembleBooking(Posting& p)
{
    CBuchung b;
    // The starting record decides what happens to fields not set below: a part inherits them from
    // the main booking, a changed booking keeps its stored ones, and a new booking starts from an
    // empty CBuchung.
    if (isSplitDialog_) b.Read(splitMainId);
    else if (editing && p.stored) b = *p.stored;
    // An open side is written as "-1", and GetSplitInfo relies on that text to tell on which side
    // the parts are.
    b[CBuchung::SOLLKONTO_NAME] = std::to_string(p.sideSoll);
    b[CBuchung::HABENKONTO_NAME] = std::to_string(p.sideHaben);
    if (!isSplitDialog_) {
        b[CBuchung::BELEGDATUM] = zlv::FormatDateDMY(p.receiptDate);
        b[CBuchung::BELEGNUMMER] = p.receipt;
    } else {
        b[CBuchung::BELEGDATUM] = p.date;
    }
    b[CBuchung::BUCHUNGSTEXT] = p.text;
    b[CBuchung::STEUERAUTOMATIK] = p.automatik;
    SetAmounts(p, b);
    if (!isSplitDialog_) b[CBuchung::STORNO] = "0";
    b[CBuchung::IM_STAPEL] = stapelMode ? "1" : "0";
    b[CBuchung::STEUERSATZ_NAME] = std::to_string(steuer.SelectedId());
    const int32_t seriesId = belegnummern.SelectedId();
    if (!isSplitDialog_) {
        // The id is -1 when the series was typed rather than selected. BELEGNUMMER_TEXT keeps the
        // typed text for that case, and LoadBuchung falls back on it.
        b[CBuchung::BELEGNUMMERN_ID] = std::to_string(seriesId);
        b[CBuchung::BELEGNUMMERNZAEHLER] = p.digits;
        b[CBuchung::BELEGNUMMER_TEXT] = belegnummernNutzen ? p.seriesText : std::string{};
    }
    // A part points to its main booking through SPLITBUCHUNGS_ID. A new main or ordinary booking
    // gets -1 there, so it is not taken for a part, and IST_SPLIT tells whether parts exist.
    if (isSplitDialog_) {
        b[CBuchung::SPLITBUCHUNGS_ID] = std::to_string(splitMainId);
        b[CBuchung::IST_SPLIT] = "1";
    } else if (editing) {
        b[CBuchung::SPLITBUCHUNGS_ID] = p.storedSplitId;
        b[CBuchung::IST_SPLIT] = p.hasParts ? "1" : "0";
    } else {
        b[CBuchung::SPLITBUCHUNGS_ID] = "-1";
        b[CBuchung::IST_SPLIT] = splitMainId >= 0 && GetSplitInfo(splitMainId, nullptr) > 0 ? "1" : "0";
    }
    // The entry date is renewed on every posting, also when an old booking is changed; the receipt
    // date is stored separately.
    b[CBuchung::BUCHUNGSDATUM] = Today();
    b[CBuchung::MERKE_BRUTTO] = brutto ? "1" : "0";
    b[CBuchung::INVALID] = "0";
    return b;
}

// Gross and net from the typed amount, and the side the tax goes to: a
// split part's own side, the side of an automatic account, the income or
// expense side; a split main booking carries its parts' sums.
void BookingFormLogic::SetAmounts(const Posting& p, CBuchung& b)
{
    const int64_t amount = p.amount, rateH = p.rateH;
    const SplitInfo& split = p.split;
    int64_t gross = 0, net = 0;
    // The typed amount is either the gross or the net one and the other is calculated from it. At
    // 19 %, 11900 cents gross give 10000 net, and 10000 net plus 1900 tax give 11900 gross.
    if (brutto) {
        gross = amount;
        net = NetFromGross(amount, rateH);
    } else {
        net = amount;
        gross = net + TaxOnNet(net, rateH);
    }
    int64_t ustSoll = 0, ustHaben = 0, habenNet = 0, sollNet = 0;
    std::string ratePercent = FixedCentsText(p.rate);
    int64_t steuerWert = gross - net;
    // A part fills its own side alone: 119,00 at 19 % split on Soll gives a Soll tax of 19,00 and
    // a Soll net of 100,00, with zero on Haben.
    if (isSplitDialog_) {
        if (splitOnSoll) {
            ustSoll = gross - net;
            sollNet = net;
        } else {
            ustHaben = gross - net;
            habenNet = net;
        }
    } else if (!p.hasParts) {
        // The tax goes to the side whose account has a rate of its own, Haben first. With neither,
        // a taxed booking goes by direction: income puts it on Haben, an expense on Soll.
        if (RateHundredths(p.habenRate) > 0) ustHaben = gross - net;
        else if (RateHundredths(p.sollRate) > 0) ustSoll = gross - net;
        else if (rateH > 0) {
            bool isIncome = p.income;
            // The expert layout has no income switch, so an account of type 0 on either side marks
            // the booking as income.
            if (!simple_)
                isIncome = (p.sideHaben >= 0 && zlv::ReadInteger(AccountField(p.sideHaben, K_TYP)) == 0) ||
                           (p.sideSoll >= 0 && zlv::ReadInteger(AccountField(p.sideSoll, K_TYP)) == 0);
            (isIncome ? ustHaben : ustSoll) = gross - net;
        }
        // Each side's net is the gross less the tax booked on that side. For 119,00 with the 19,00
        // on Haben, Haben gets 100,00 and Soll keeps 119,00.
        habenNet = gross - ustHaben;
        sollNet = gross - ustSoll;
    } else if (split.vatSum != 0) {
        // The parts already carry the tax, so the main booking takes their gross sum as both gross
        // and net, with no rate and no tax on either side. Otherwise the tax would be counted
        // twice.
        ratePercent = "0";
        gross = net = split.grossSum;
        if (split.partsOnSoll) habenNet = split.grossSum;
        else sollNet = split.grossSum;
    } else {
        // Parts without tax leave it to the main booking, on the side opposite the parts. The
        // parts' side stays zero here because the parts themselves fill it.
        steuerWert = gross - net;
        if (split.partsOnSoll) {
            ustHaben = gross - net;
            habenNet = gross - ustHaben;
        } else {
            ustSoll = gross - net;
            sollNet = gross - ustSoll;
        }
    }
    b[CBuchung::BRUTTO_BETRAG] = CentsText(gross);
    b[CBuchung::NETTO_BETRAG] = CentsText(net);
    b[CBuchung::STEUER_WERT] = CentsText(steuerWert);
    b[CBuchung::STEUERSATZ_IN_PROZENT] = ratePercent;
    // The two number fields receive the record ids, the same values as SOLLKONTO_NAME and
    // HABENKONTO_NAME. TauscheSplitSeiten keeps the pairs equal as well.
    b[CBuchung::SOLLKONTO_NUMMER] = std::to_string(p.sideSoll);
    b[CBuchung::HABENKONTO_NUMMER] = std::to_string(p.sideHaben);
    b[CBuchung::UST_SOLL] = CentsText(ustSoll);
    b[CBuchung::UST_HABEN] = CentsText(ustHaben);
    b[CBuchung::HABEN_NETTO] = CentsText(habenNet);
    b[CBuchung::SOLL_NETTO] = CentsText(sollNet);
}

// The record, then writing: a failure takes the new record away again or
// puts the old booking back.
bool BookingFormLogic::WriteBooking(const Posting& p, CBuchung& b, int32_t& id)
{
    // The main form reuses the record in splitMainId, be it created ahead by BeginSplit or loaded
    // by LoadBuchung, so that the parts keep pointing to the right booking. In the dialog the same
    // field names the parent, which a part must not overwrite.
    const bool useMain = !isSplitDialog_ && splitMainId >= 0;
    bool created = false;
    if (useMain) id = splitMainId;
    else if (editing) id = editedId;
    else {
        id = theKorvaxApi.AddRecord(theGlobal.m_dbBuchungen, -2, nullptr, 0, nullptr, -1, 1, nullptr);
        created = true;
    }
    if (id < 0) {
        prompts_.Message("Es ist ein Problem beim Buchen aufgetaucht!");
        return false;
    }
    std::optional<CBuchung> before;
    // The old state has to be read before the write below, since it is what gets put back on
    // failure. A record added in this call has no earlier state and is deleted instead.
    const bool restore = editing || useMain;
    if (restore) before.emplace().Read(id);
    // Needs the final id, so it cannot be set in AssembleBooking, where a new booking has no
    // record yet.
    b[CBuchung::SPLIT_CHAIN] = std::to_string(id);
    b.Write(id, true);
    if (!WrittenAsMeant(id, b, p.receiptDate)) {
        if (created) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 6, 1, nullptr, 1);
        else if (restore) before->Write(id, false);
        // Balances read around the attempted write may include it, so they are dropped after a
        // failure too.
        ClearBalanceCache();
        prompts_.Message("Es ist ein Problem beim Buchen aufgetaucht!");
        return false;
    }
    // Only a main booking has parts to stamp (each look-up scans the table).
    if (!isSplitDialog_ && zlv::ReadsAsOne(b[CBuchung::IST_SPLIT])) UpdateSplitteile(b, id);
    ClearBalanceCache();
    return true;
}

// The list, the counters and the receipt buttons follow the booking just
// written; its date may widen the booking period.
void BookingFormLogic::AfterPosting(const Posting& p, int32_t id)
{
    // Kept for the receipt selection at the end, which needs to know whether the record is new.
    const bool wasEditing = editing;
    if (!editing) {
        // A changed booking is already a row of the list; a new one is appended. Both cases select
        // the booking and raise listVersion, by which the widget learns of the change.
        listIds.push_back(id);
        listSelection = {id};
        ++listVersion;
        bruttoMemory = brutto;
        // Parts do not use up a receipt number and do not count as a use of their accounts here.
        if (!isSplitDialog_) AdvanceCounters(id, p.digits, p.sideSoll, p.sideHaben, p.receiptDate);
    } else {
        listSelection = {id};
        ++listVersion;
    }
    // The booking just written is selected: its receipt can be scanned next.
    // A new record has a new identifier, so no picture to look for.
    SelectForReceipts(id, !wasEditing);
    if (!isSplitDialog_) WidenBookingPeriod(p.receiptDate);
}

void BookingFormLogic::WidenBookingPeriod(std::time_t receiptDate)
{
    CDateSelection& period = theGlobal.m_Buchungszeitraum;
    // A date within the known first and last booking dates changes nothing, which spares the table
    // scan for ordinary postings.
    if (receiptDate >= period.m_ErstesDatum && receiptDate <= period.m_LetztesDatum) return;
    // The first date outside the range triggers one full scan, which makes the range trustworthy
    // as a basis for the cheap widening in the other branch.
    if (!periodScanned_) {
        GetBuchungsjahre(2, period.m_Jahre, period.m_ErstesDatum, period.m_LetztesDatum, false);
        periodScanned_ = true;
    } else {
        // The range held every booking before this one: widening it by this
        // date gives what a new scan of the table would.
        period.m_ErstesDatum = std::min(period.m_ErstesDatum, receiptDate);
        period.m_LetztesDatum = std::max(period.m_LetztesDatum, receiptDate);
        period.m_Jahre.clear();
        // The years run without gaps up to the current one even when no booking reaches it:
        // bookings from 2019 to 2021 with the clock in 2023 give 2019 to 2023.
        const int last = std::max(zlv::YearOf(period.m_LetztesDatum), zlv::YearOf(clock_.Now()));
        for (int y = zlv::YearOf(period.m_ErstesDatum); y <= last; ++y) period.m_Jahre.push_back(y);
    }
    // Works on the dates and years just changed, so it follows them and comes before the tool pane
    // is told to rebuild.
    period.ComputeRange();
    prompts_.BookingYearsChanged();
}

std::string BookingFormLogic::Today()
{
    // The entry date changes once a day; the text is made once per day.
    const std::time_t now = clock_.Now();
    // The text holds from the moment it was made until the next local midnight. A clock set back
    // before that moment also causes a new text.
    if (todayText_.empty() || now < todayFrom_ || now >= todayUntil_) {
        FormatDatum(now, todayText_);
        std::tm day{};
        localtime_r(&now, &day);
        todayFrom_ = now;
        // Should the next midnight not be obtainable, the end is set to now, so the text expires
        // at once and the next call makes it again.
        if (!MakeLocalTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday + 1, 0, 0, 0, todayUntil_))
            todayUntil_ = now;
    }
    return todayText_;
}

void BookingFormLogic::AdvanceCounters(int32_t, const std::string& digits, int32_t sollId, int32_t habenId,
                                       const std::time_t& date)
{
    // Bit 2 of Flags() leaves the counter and the number field untouched; the accounts' usage
    // below is counted in any case.
    if (belegnummernNutzen && !(Flags() & 2)) {
        int32_t series = -1;
        // In the expert layout entry 0 is the empty one and stands for no series, while in the
        // simple layout index 0 is already an account.
        if (simple_ ? belegnummern.selected >= 0 : belegnummern.selected > 0) series = belegnummern.SelectedId();
        else {
            // A series may have been typed instead of selected; its text must equal an entry
            // exactly. Empty text matches nothing, so the general counter is used.
            const std::string typed = belegnummern.editText;
            for (int i = 0; i < belegnummern.Count(); ++i)
                if (belegnummern.ids[i] >= 0 && belegnummern.texts[i] == typed && !typed.empty())
                    series = belegnummern.ids[i];
        }
        // The successor of the number just posted, not of the stored counter: typing 17 by hand
        // makes 18 the next number. It goes to the series record, or to the settings without a
        // series, and into the field.
        const std::string next = std::to_string(zlv::ReadInteger(digits) + 1);
        if (series < 0) WriteSetting(CEinstellungen::BELEGNUMMERNZAEHLER, next);
        else theKorvaxApi.SetData(theGlobal.m_dbBelegnummern, S_ZAEHLER, next.c_str(), series, 0, nullptr, nullptr);
        belegnummerText = next;
    }
    // The side left open by a split is -1 and has no account to count.
    if (sollId >= 0) theGlobal.IncBenutzungsgrad(sollId, &date);
    if (habenId >= 0) theGlobal.IncBenutzungsgrad(habenId, &date);
}

// --- Loading and deleting ----------------------------------------------------------------

void BookingFormLogic::OnListSelect(int32_t id)
{
    listSelection.clear();
    if (id >= 0) listSelection.push_back(id);
    // With stapelMode on, a click selects the row for deletion and receipts without touching the
    // entry fields. Otherwise deletion is switched off and the booking is loaded.
    if (stapelMode) {
        Enable(ctl::Storno, id >= 0);
        // The selected row is what the receipt buttons work on, also when
        // it is not loaded.
        SelectForReceipts(id);
        return;
    }
    Enable(ctl::Storno, false);
    LoadBuchung(id);
}

void BookingFormLogic::LoadBuchung(int32_t id)
{
    // The dialog keeps its splitMainId, which names the parent of all parts. The main form drops
    // the old one and sets it again below when the booking is really loaded.
    if (!isSplitDialog_) splitMainId = -1;
    SelectForReceipts(id);
    buchenCaption = "&Buchen";
    if (id == -1) {
        editedId = -1;
        editing = false;
    }
    const bool euer = zlv::ReadsAsOne(SettingText(CEinstellungen::UEBERSCHUSSRECHNUNG));
    // Outside these cases the booking is selected for the receipt buttons but its values are not
    // put into the form, and editing stays as it was.
    if (id != -1 && (isSplitDialog_ || stapelMode || euer)) {
        CBuchung b;
        b.Read(id);
        buchenCaption = "&Ändern"_cp1252;
        editing = true;
        editedId = id;
        // The loaded booking becomes the possible split main, so BeginSplit attaches parts to it
        // and WriteBooking writes back to it.
        if (!isSplitDialog_) splitMainId = id;
        // Amount: the gross amount, as stored when it was written with a comma.
        brutto = true;
        // Equal amounts mean no tax, so either serves; otherwise the gross one is shown, matching
        // brutto set above. A text without a comma is parsed to cents and formatted for display.
        const std::string& shown = b[CBuchung::NETTO_BETRAG] == b[CBuchung::BRUTTO_BETRAG] ? b[CBuchung::NETTO_BETRAG]
                                                                                          : b[CBuchung::BRUTTO_BETRAG];
        betragText = shown.find(',') != std::string::npos ? shown : CentsDisplay(ParseCents(shown), false);
        const int32_t sollId = IdOf(b[CBuchung::SOLLKONTO_NAME]), habenId = IdOf(b[CBuchung::HABENKONTO_NAME]);
        cascadeBusy_ = false;
        if (isSplitDialog_) {
            // A part has -1 on one side, so the account is taken from the other and shown in the
            // dialog's single box.
            const int32_t account = habenId == -1 ? sollId : habenId;
            soll.SelectRecord(account);
            OnComboSelect(ctl::Soll, account);
            haben.Unselect();
        } else if (simple_) {
            // Reverses ChooseSides: the series account on Haben means an expense with the category
            // on Soll, anything else is taken as income with the category on Haben. Without a
            // series account both stay as they are.
            const int32_t seriesAccount = SeriesAccount();
            if (seriesAccount >= 0) {
                int32_t category = -1;
                if (seriesAccount == habenId) {
                    einnahme = false;
                    category = sollId;
                } else {
                    einnahme = true;
                    category = habenId;
                }
                soll.SelectRecord(category);
                OnComboSelect(ctl::Soll, -1);
            }
        } else {
            soll.SelectRecord(sollId);
            OnComboSelect(ctl::Soll, sollId);
            haben.SelectRecord(habenId);
            OnComboSelect(ctl::Haben, habenId);
        }
        // Set after the account selections, so the rate stored with the booking is the one that
        // remains even when choosing the accounts picked another.
        steuer.SelectRecord(IdOf(b[CBuchung::STEUERSATZ_NAME]));
        if (steuer.selected < 0 && steuer.Count() > 0) steuer.selected = 0;
        buchungstext.Unselect();
        // The stored text is shown even when it is no entry of the combo; an equal entry is then
        // selected as well.
        buchungstext.editText = b[CBuchung::BUCHUNGSTEXT];
        for (int i = 0; i < buchungstext.Count(); ++i)
            if (buchungstext.texts[i] == buchungstext.editText) buchungstext.selected = i;
        dateText = b[CBuchung::BELEGDATUM];
        belegnummerText = b[CBuchung::BELEGNUMMERNZAEHLER];
        if (!simple_ && !isSplitDialog_) {
            belegnummern.SelectRecord(IdOf(b[CBuchung::BELEGNUMMERN_ID]));
            if (belegnummern.selected < 0) belegnummern.editText = b[CBuchung::BELEGNUMMER_TEXT];
        }
        UpdateSteuerzeile(true);
    }
    // Runs also when nothing was loaded: an id of -1 turns the entry controls off.
    UpdateControls(id != -1);
}

bool BookingFormLogic::OnStorno()
{
    if (listSelection.empty()) return false;
    if (!prompts_.AskDelete("Soll die ausgewählte Buchung wirklich gelöscht werden?"_cp1252)) return false;
    // Every selected booking is checked: none goes when one of them is an
    // automatic asset booking.
    for (int32_t id : listSelection) {
        if (zlv::ReadNumber(Raw(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, id)) > 0) {
            prompts_.Message("Automatische Anlage-Buchungen müssen über die Anlageverwaltung geändert werden."_cp1252);
            return false;
        }
    }
    // The form lets go of a loaded booking before any is deleted, so it does not go on editing a
    // record that no longer exists.
    if (editing) OnNeu();
    for (int32_t id : listSelection) {
        theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 0, 1, nullptr, 1);
        listIds.erase(std::remove(listIds.begin(), listIds.end(), id), listIds.end());
    }
    // A deleted booking is no scan target (its picture stays in the folder).
    if (std::find(listSelection.begin(), listSelection.end(), selectedId) != listSelection.end())
        SelectForReceipts(-1);
    listSelection.clear();
    ++listVersion;
    // Deleting a main booking leaves its parts without one. They are removed once all selected
    // bookings are gone, and before the balances are read again.
    DeleteVerwaisteSplitteile();
    ClearBalanceCache();
    UpdateSalden();
    return true;
}

// --- Receipt pictures ------------------------------------------------------------------------

void BookingFormLogic::SelectForReceipts(int32_t id, bool newRecord)
{
    // The form and the receipt actions each keep a selected id. Both are set together here, and
    // UpdateReceiptButtons enables the buttons only while they agree.
    selectedId = id;
    if (newRecord) receipts_->SelectNew(id);
    else receipts_->Select(id);
    UpdateReceiptButtons();
}

void BookingFormLogic::UpdateReceiptButtons()
{
    // Viewing and removing need a picture of the selected booking; the
    // journal mode keeps them (the entry controls go off, not these).
    const bool picture = controlsEnabled_ && receipts_->selectedId == selectedId && receipts_->viewEnabled;
    Enable(ctl::BelegAnschauen, picture);
    Enable(ctl::BelegEntfernen, picture);
}

void BookingFormLogic::OnBelegEinscannen()
{
    // Selecting again before acting makes sure the picture goes to the booking selected in the
    // form, whatever the receipt actions worked on last.
    receipts_->Select(selectedId);
    receipts_->OnBelegEinscannen();
    UpdateReceiptButtons();
}

void BookingFormLogic::OnBelegAnschauen()
{
    receipts_->Select(selectedId);
    receipts_->OnBelegAnschauen();
}

void BookingFormLogic::OnBelegEntfernen()
{
    receipts_->Select(selectedId);
    receipts_->OnBelegEntfernen();
    UpdateReceiptButtons();
}

// --- Splitting ------------------------------------------------------------------------------

std::unique_ptr<BookingFormLogic> BookingFormLogic::BeginSplit()
{
    // The date is needed first because the parts inherit it. Without a valid one no main record is
    // created.
    const std::time_t* date = ParseBelegdatum();
    if (!date) {
        prompts_.Message("Bitte geben Sie zuerst ein gültiges Belegdatum ein."_cp1252);
        return nullptr;
    }
    const std::time_t receiptDate = *date;
    if (splitMainId < 0) {
        // The parts store the id of their main booking, so the record has to exist before the
        // first part is posted. It is noted in preCreatedMainIds so that Close can delete it if it
        // stayed empty.
        splitMainId = theKorvaxApi.AddRecord(theGlobal.m_dbBuchungen, -2, nullptr, 1, nullptr, -1, 1, nullptr);
        if (splitMainId < 0) return nullptr;
        preCreatedMainIds.push_back(splitMainId);
    }
    SplitInfo info;
    bool onSoll = true;
    // Existing parts fix the side, so a split is not spread over both. Otherwise the simple layout
    // derives it from the direction, an expense splitting on Soll, and the expert layout asks.
    if (GetSplitInfo(splitMainId, &info) > 0) {
        onSoll = info.partsOnSoll;
    } else if (simple_) {
        onSoll = !einnahme;
    } else {
        const zlv::MessageAnswer answer =
            prompts_.Question("Wollen Sie im Soll (J) oder im Haben (N) splitten?", zlv::MessageButtons::YesNoCancel);
        // The record created ahead stays in splitMainId, so a later attempt uses it again rather
        // than adding another.
        if (answer == zlv::MessageAnswer::Cancel) return nullptr;
        onSoll = answer == zlv::MessageAnswer::Yes;
    }
    splitOnSoll = onSoll;
    // The dialog is a second form logic that shares the prompts, profile and clock by reference,
    // so these must outlive it. Date, side, amount and main id are handed over before SetUp, which
    // opens the form with them.
    auto dialog = std::make_unique<BookingFormLogic>(simple_, true, prompts_, profile_, clock_);
    dialog->stapelMode = stapelMode;
    dialog->splitDate_ = receiptDate;
    dialog->splitDateValid_ = true;
    std::string text = dateText;
    TrimWhiteSpace(text);
    dialog->splitDateText = text;
    dialog->splitOnSoll = onSoll;
    dialog->splitAmount = AmountCents();
    dialog->splitMainId = splitMainId;
    dialog->SetUp();
    return dialog;
}

void BookingFormLogic::EndSplit(BookingFormLogic& dialog)
{
    // CheckSplitSumme may have changed the dialog's amount to the sum of the parts, so it is taken
    // back into the main form. The parts posted meanwhile also make the cached balances stale.
    betragText = CentsDisplay(dialog.splitAmount, false);
    ClearBalanceCache();
    UpdateControls(true);
    UpdateSteuerzeile(true);
}

bool BookingFormLogic::CheckSplitSumme()
{
    SplitInfo info;
    const int parts = GetSplitInfo(splitMainId, &info);
    // No parts at all lets the dialog close, a single one does not.
    if (parts == 1) {
        prompts_.Message("Es müssen mindestens zwei Split-Buchungen erfasst werden.\nLöschen Sie gegebenenfalls "
                         "die Buchung."_cp1252);
        return false;
    }
    if (parts > 0) {
        // With 200,00 in the main form and parts of 226,00, Yes changes the amount to 226,00 and
        // No keeps the dialog open. An amount of 0 means none was typed yet and takes the sum
        // without asking.
        if (splitAmount != 0 && info.grossSum != splitAmount) {
            if (prompts_.Question("Der Buchungsbetrag des Gegenkontos weicht von der Summe der Splitbuchungen ab, "
                                  "wollen Sie den Buchungsbetrag automatisch anpassen?",
                                  zlv::MessageButtons::YesNo) != zlv::MessageAnswer::Yes)
                return false;
            splitAmount = info.grossSum;
        } else if (splitAmount == 0) {
            splitAmount = info.grossSum;
        }
    }
    return true;
}

void BookingFormLogic::OnEinnahme()
{
    einnahme = true;
    // A loaded booking takes precedence over one created ahead for a split. Existing parts are
    // turned at once in the table, not at the next posting.
    const int32_t target = editing ? editedId : splitMainId;
    if (target >= 0) TauscheSplitSeiten(target, true);
    UpdateSalden();
}

void BookingFormLogic::OnAusgabe()
{
    einnahme = false;
    const int32_t target = editing ? editedId : splitMainId;
    if (target >= 0) TauscheSplitSeiten(target, false);
    UpdateSalden();
}

void BookingFormLogic::TauscheSplitSeiten(int32_t mainId, bool income)
{
    SplitInfo info;
    if (GetSplitInfo(mainId, &info) == 0) return;
    // Income wants the parts on the Haben side, expense on the Soll side.
    if (income != info.partsOnSoll) return;
    for (int32_t id : info.partIds) {
        CBuchung part;
        part.Read(id);
        // Accounts, tax and net amounts have to change sides together; GetSplitInfo picks the tax
        // field by the account side and would otherwise sum the wrong one.
        std::swap(part[CBuchung::SOLLKONTO_NAME], part[CBuchung::HABENKONTO_NAME]);
        part[CBuchung::SOLLKONTO_NUMMER] = part[CBuchung::SOLLKONTO_NAME];
        part[CBuchung::HABENKONTO_NUMMER] = part[CBuchung::HABENKONTO_NAME];
        std::swap(part[CBuchung::UST_SOLL], part[CBuchung::UST_HABEN]);
        std::swap(part[CBuchung::HABEN_NETTO], part[CBuchung::SOLL_NETTO]);
        part.Write(id, true);
    }
    ClearBalanceCache();
}

// --- Balances and the tax line --------------------------------------------------------------

void BookingFormLogic::ClearBalanceCache() { cache_ = BalanceCache{}; }

void BookingFormLogic::UpdateSalden()
{
    if (isSplitDialog_) {
        SplitInfo info;
        // Without parts info keeps its zero sums, so the whole amount shows as open. With 226,00
        // to split and one part of 119,00 posted, 107,00 remains.
        GetSplitInfo(splitMainId, &info);
        if (splitAmount > 0)
            restText = "Buchungsbetrag: " + CentsDisplay(splitAmount, false) + "   Noch nicht verbucht " +
                       CentsDisplay(splitAmount - info.grossSum, false) + ":";
        else
            restText = "Buchungsbetrag: " + CentsDisplay(splitAmount, false);
        return;
    }
    const int64_t amount = AmountCents();
    const int32_t sollAccount = soll.SelectedId();
    const int32_t habenAccount = simple_ ? SeriesAccount() : haben.SelectedId();
    int64_t rateH = 0;
    if (steuer.SelectedId() > 0) rateH = RateHundredths(RateAt(steuer.SelectedId(), ParseBelegdatum()));
    int64_t gross = 0, net = 0;
    if (brutto) {
        gross = amount;
        net = NetFromGross(amount, rateH);
    } else {
        net = amount;
        gross = net + TaxOnNet(net, rateH);
    }
    const long sollType = sollAccount >= 0 ? zlv::ReadInteger(AccountField(sollAccount, K_TYP)) : -1;
    const long habenType = habenAccount >= 0 ? zlv::ReadInteger(AccountField(habenAccount, K_TYP)) : -1;
    // Keyed by the two accounts, so typing an amount or changing the rate recalculates the preview
    // without reading balances again. Anything that writes or deletes bookings must call
    // ClearBalanceCache.
    if (!cache_.valid || cache_.soll != sollAccount || cache_.haben != habenAccount) {
        cache_ = BalanceCache{};
        cache_.valid = true;
        cache_.soll = sollAccount;
        cache_.haben = habenAccount;
        // The booking being edited is left out of the stored balance, because its amount as now
        // typed is added below and would count twice.
        const int32_t excluded = editing ? editedId : -1;
        if (sollAccount >= 0)
            cache_.sollBalance = ToCents(theGlobal.GetKontoSaldoImZeitraum(sollAccount, sollType == 2, excluded, 0, 0,
                                                                           true, false, nullptr, 2));
        if (habenAccount >= 0)
            cache_.habenBalance = ToCents(theGlobal.GetKontoSaldoImZeitraum(habenAccount, habenType == 2, excluded, 0,
                                                                            0, true, false, nullptr, 2));
    }
    int64_t sollBalance = cache_.sollBalance, habenBalance = cache_.habenBalance;
    const bool income = simple_ && einnahme;
    // Previews the booking: an expense of 119,00 gross at 19 % takes 119,00 from a type 2 Haben
    // account, so 1.000,00 becomes 881,00, while an account of another type moves by the net
    // 100,00. Income in the simple layout turns both directions round.
    const int64_t sollPart = sollType == 2 ? gross : net, habenPart = habenType == 2 ? gross : net;
    if (income) {
        habenBalance += habenPart;
        sollBalance -= sollPart;
    } else {
        habenBalance -= habenPart;
        sollBalance += sollPart;
    }
    // Type 1 accounts are shown with the opposite sign. This comes after the booking's amount is
    // applied, so the calculation above works with one sign rule.
    if (habenType == 1) habenBalance = -habenBalance;
    if (sollType == 1) sollBalance = -sollBalance;
    habenSaldo = habenAccount < 0 ? std::string{}
                                  : std::string(simple_ ? "Neuer Kontostand: " : "Saldo: ") +
                                        CentsDisplay(habenBalance, true);
    sollSaldo = sollAccount < 0 ? std::string{} : "Saldo: " + CentsDisplay(sollBalance, true);
}

const std::string& BookingFormLogic::RateText(double rate)
{
    // Rates are matched by their bits, which keeps 0 and -0 apart. The returned reference points
    // into the vector and is valid until the next call, which may clear or grow it.
    const uint64_t bits = std::bit_cast<uint64_t>(rate);
    for (const auto& [known, text] : rateTexts_)
        if (known == bits) return text;
    if (rateTexts_.size() >= 16) rateTexts_.clear();
    return rateTexts_.emplace_back(bits, FormatFixed(rate, 1)).second;
}

void BookingFormLogic::UpdateSteuerzeile(bool withBalances)
{
    if (Exists(ctl::Steuerzeile)) {
        if (steuer.selected < 1) {
            steuerzeile.clear();
        } else {
            const int64_t amount = AmountCents();
            bool found = false;
            // A rate record may have no rate at the receipt date; the reference dates of 2006 and
            // then 2007 are tried so the line can still show one.
            double rate = RateAt(steuer.SelectedId(), ParseBelegdatum(), &found);
            if (!found) rate = RateAt(steuer.SelectedId(), &theGlobal.m_Referenzdatum2006, &found);
            if (!found) rate = RateAt(steuer.SelectedId(), &theGlobal.m_Referenzdatum2007, &found);
            const int64_t rateH = RateHundredths(rate);
            const int64_t other = brutto ? NetFromGross(amount, rateH) : amount + TaxOnNet(amount, rateH);
            // The difference is taken as a positive number, also for negative amounts: -119,00
            // gross gives -100,00 net and shows 19,00 tax.
            const int64_t tax = amount > other ? amount - other : other - amount;
            steuerzeile = LocalizeNumber(RateText(rate), false) + "% = " + CentsDisplay(tax, true);
        }
    }
    if (withBalances) UpdateSalden();
}

} // namespace zelvaro::bookings
