// Posting, loading, deleting and splitting bookings, and the balance and tax
// labels of the booking form.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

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

enum KontoField { K_NAME = 1, K_NUMMER = 2, K_TYP = 4, K_STEUERSATZ = 5, K_AUTOMATIK = 20 };
enum SeriesField { S_KURZ = 1, S_ZAEHLER = 3, S_KONTO = 5 };

std::string Raw(KORVAX_DB table, int field, int32_t id)
{
    if (id < 0) return {};
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

bool HasId(const std::string& text) { return !text.empty() && zlv::ReadNumber(text) >= 0; }
int32_t IdOf(const std::string& text) { return static_cast<int32_t>(zlv::ReadInteger(text)); }

// One check that stopped the posting.
struct Stop {};

// The fields of a booking that tell whether it was stored as meant.
bool WrittenAsMeant(int32_t id, const CBuchung& b, std::time_t meant)
{
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    for (int f : {CBuchung::SOLLKONTO_NAME, CBuchung::HABENKONTO_NAME, CBuchung::IM_STAPEL, CBuchung::SPLITBUCHUNGS_ID})
        if (zlv::ReadInteger(Raw(table, f, id)) != zlv::ReadInteger(b[f])) return false;
    for (int f : {CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG, CBuchung::UST_SOLL, CBuchung::UST_HABEN})
        if (ParseCents(Raw(table, f, id)) != ParseCents(b[f])) return false;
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
    char filter[96];
    std::snprintf(filter, sizeof filter, "\\eval{SPLITBUCHUNGS_ID|=|%d|1};", mainId);
    zlv::IdList list;
    if (!zlv::ListBookings(filter, list)) return 0;
    if (info) {
        *info = SplitInfo{};
        info->isSplit = list.count > 0;
        bool first = true;
        KORVAX_DB table = theGlobal.m_dbBuchungen;
        for (int32_t id : list) {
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
        info->hasVat = info->vatSum > 0;
    }
    return list.count;
}

// --- Posting --------------------------------------------------------------------------

bool BookingFormLogic::OnBuchen()
{
    try {
        return PostChecked();
    } catch (const Stop&) {
        return false;
    } catch (const std::exception&) {
        prompts_.Message("Es ist ein Problem beim Buchen aufgetaucht!");
        return false;
    }
}

bool BookingFormLogic::PostChecked()
{
    auto stop = [&](const char* text) {
        prompts_.Message(text);
        throw Stop{};
    };
    // 1-2
    if (simple_ && belegnummern.Count() == 0) stop("Es m\xFCssen Eintr\xE4ge in der Kontenliste vorhanden sein.");
    if (simple_ && !isSplitDialog_ && belegnummern.selected < 0) stop("Bitte w\xE4hlen Sie zuerst ein Konto aus.");
    // 3
    if (editing && !prompts_.Hint(0)) return false;
    // 4-5
    SplitInfo split;
    int partCount = 0;
    if (!isSplitDialog_ && (editedId >= 0 || splitMainId >= 0))
        partCount = GetSplitInfo(editing ? editedId : splitMainId, &split);
    const bool hasParts = partCount > 0;
    if (hasParts && partCount < 2) stop("Es m\xFCssen mindestens zwei Split-Buchungen erfasst werden!");
    // 6
    CBuchung stored;
    std::string storedSplitId = "-1";
    if (editing) {
        stored.Read(editedId);
        if (zlv::ReadNumber(stored[CBuchung::STORNO]) >= 1) {
            prompts_.Message("Storno-Buchungen k\xF6nnen nicht mehr bearbeitet werden.");
            OnNeu();
            return false;
        }
        if (zlv::ReadNumber(stored[CBuchung::ANLAGEN_NAME]) >= 1) {
            prompts_.Message("Automatische Anlage-Buchungen m\xFCssen \xFC" "ber die Anlageverwaltung ge\xE4ndert werden.");
            OnNeu();
            return false;
        }
        storedSplitId = stored[CBuchung::SPLITBUCHUNGS_ID];
    }
    // 7
    std::string date = isSplitDialog_ ? splitDateText : dateText;
    TrimWhiteSpace(date);
    if (date.empty()) stop("Ung\xFCltiges Belegdatum!");
    // 8
    std::string seriesText = belegnummern.Text();
    TrimWhiteSpace(seriesText);
    if (!seriesText.empty()) seriesText += " ";
    std::string receipt, digits;
    if (belegnummernNutzen && !isSplitDialog_) {
        std::string typed = belegnummerText;
        TrimWhiteSpace(typed);
        long number = static_cast<long>(ParseCents(typed) / 100);
        if (number < 1) number = 1;
        digits = std::to_string(number);
        receipt = seriesText + digits;
    }
    // 9-11
    if (!isSplitDialog_ && receipt.empty() &&
        zlv::ReadsAsOne(SettingText(CEinstellungen::BELEGNUMMERN_ERFORDERLICH))) {
        focusRequest = ctl::Belegnummer;
        stop("Bitte geben Sie eine Belegnummer ein!");
    }
    std::string text = buchungstext.Text();
    TrimWhiteSpace(text);
    if (text.empty() && zlv::ReadsAsOne(SettingText(CEinstellungen::BUCHUNGSTEXTE_ERFORDERLICH))) {
        focusRequest = ctl::Buchungstext;
        stop("Bitte geben Sie einen Buchungstext ein!");
    }
    const int64_t amount = AmountCents();
    if (amount == 0) stop("Bitte geben Sie einen g\xFCltigen Betrag ein!");
    // 12
    if (hasParts && amount != (brutto ? split.grossSum : split.netSum))
        stop("Splitbuchungsbetrag und Buchungsbetrag sind nicht identisch!");
    // 13
    if (simple_ && !isSplitDialog_) {
        const std::string account = Raw(theGlobal.m_dbBelegnummern, S_KONTO, belegnummern.SelectedId());
        if (account.empty()) stop("Ung\xFCltiges Konto!");
        haben.SelectRecord(IdOf(account));
    }
    // 14-15
    if (!isSplitDialog_ && haben.SelectedId() < 0 && (!hasParts || split.partsOnSoll))
        stop(simple_ ? "Bitte w\xE4hlen Sie ein Konto aus!" : "Bitte w\xE4hlen Sie ein Haben-Konto aus!");
    if (!simple_ && soll.SelectedId() < 0 && (!hasParts || !split.partsOnSoll))
        stop(isSplitDialog_ ? "Bitte w\xE4hlen Sie ein Konto aus!" : "Bitte w\xE4hlen Sie ein Soll-Konto aus!");
    // 16-17
    const int32_t habenId = haben.SelectedId(), sollId = soll.SelectedId();
    if (!isSplitDialog_ && habenId == sollId) stop("Bitte w\xE4hlen Sie zwei unterschiedliche Konten aus!");
    // 18
    if (hasParts) {
        const int32_t fixed = simple_ ? habenId : (split.partsOnSoll ? habenId : sollId);
        for (int32_t account : split.partAccounts)
            if (account == fixed) stop("Es mu\xDF auf unterschiedliche Konten gebucht werden!");
    }
    // The accounts come from the chart of the period (the boxes are filled
    // anew when the period crosses into the other chart).
    for (const Combo* box : {&soll, &haben})
        if (box->SelectedId() >= 0 && box->table != Konten()) stop("Ung\xFCltiges Konto!");
    // 19
    const long sollNumber = zlv::ReadInteger(AccountField(sollId, K_NUMMER));
    const long habenNumber = zlv::ReadInteger(AccountField(habenId, K_NUMMER));
    // 20
    std::time_t receiptDate = 0;
    if (isSplitDialog_) {
        if (!ParseDate(date, '.', receiptDate)) stop("Ung\xFCltiges Belegdatum!");
    } else {
        const std::time_t* parsed = ParseBelegdatum();
        if (!parsed) stop("Ung\xFCltiges Belegdatum!");
        receiptDate = *parsed;
    }
    // 21
    const int receiptYear = zlv::YearOf(receiptDate);
    if ((receiptYear < 2007) != (Konten() == theGlobal.m_dbKonten)) {
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        const int periodYear = zlv::YearOf(period.m_Ende);
        char message[512];
        std::snprintf(message, sizeof message,
                      "Das Belegdatum liegt nicht im Buchungsjahr '%d'.\nBitte \xE4ndern Sie gegebenenfalls die "
                      "Datumsauswahl (oben) auf '%d'.",
                      periodYear, receiptYear);
        prompts_.Message(message);
        auto& years = period.m_Jahre;
        if (std::find(years.begin(), years.end(), receiptYear) == years.end())
            years.insert(std::upper_bound(years.begin(), years.end(), receiptYear), receiptYear);
        prompts_.BookingYearsChanged();
        return false;
    }
    // 22 sides
    int32_t sideSoll = -1, sideHaben = -1;
    bool income = false;
    if (isSplitDialog_) {
        (splitOnSoll ? sideSoll : sideHaben) = sollId;
    } else if (hasParts) {
        const int32_t fixed = simple_ ? habenId : (split.partsOnSoll ? habenId : sollId);
        (split.partsOnSoll ? sideHaben : sideSoll) = fixed;
    } else if (simple_) {
        income = einnahme;
        const bool skr03 = zlv::ReadInteger(SettingText(CEinstellungen::KONTENRAHMEN)) == 0;
        const bool ownChart = zlv::ReadInteger(SettingText(CEinstellungen::KONTENRAHMEN_FIRMA)) != 0;
        auto inRange = [&](long n) {
            if (ownChart) return false;
            if (skr03) return income ? (n >= 4000 && n <= 4999) : (n >= 8000 && n <= 8999);
            return income ? (n >= 6000 && n <= 6999) : (n >= 4000 && n <= 4999);
        };
        if (editing && (inRange(sollNumber) || inRange(habenNumber)) && !prompts_.Hint(income ? 1 : 2)) return false;
        sideSoll = income ? habenId : sollId;
        sideHaben = income ? sollId : habenId;
    } else {
        sideSoll = sollId;
        sideHaben = habenId;
    }

    // 23-27 tax rate and automatic accounts
    const std::time_t* formDate = &receiptDate;
    auto rateAt = [&](int32_t record) { return RateAt(record, formDate); };
    int32_t rateRecord = -1;
    double rate = 0;
    std::string automatik = "1";
    double habenRate = 0, sollRate = 0;
    for (;;) {
        if (steuer.selected < 1 && !hasParts) stop("Bitte w\xE4hlen Sie einen Steuersatz aus!");
        rateRecord = steuer.selected >= 1 ? steuer.SelectedId() : theGlobal.FindSteuersatz(0, formDate);
        rate = rateAt(rateRecord);
        automatik = "1";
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
        habenRate = sideRate(sideHaben, habenAuto);
        sollRate = sideRate(sideSoll, sollAuto);
        if (zlv::ReadsAsOne(habenAuto)) {
            if (RateHundredths(habenRate) != RateHundredths(rate)) automatik = "0";
        } else if (zlv::ReadsAsOne(sollAuto) && RateHundredths(sollRate) != RateHundredths(rate)) {
            automatik = "0";
        }
        if (hasParts && split.hasVat && RateHundredths(rate) > 0) {
            prompts_.Message("Eines der Konten mu\xDF neutral sein.\nSie haben unter 'Steuern' einen Steuersatz "
                             "ausgew\xE4hlt.");
            steuer.selected = 0;
            continue;
        }
        break;
    }
    // 28
    if (!isSplitDialog_ && RateHundredths(habenRate) > 0 && RateHundredths(sollRate) > 0 && RateHundredths(rate) > 0)
        stop("Bei den ausgew\xE4hlten Konten ist keine Buchung in dieser Art m\xF6glich!");
    // 29-30
    const int64_t rateH = RateHundredths(rate);
    if (receiptYear >= 2007 && (sollNumber == 8400 || habenNumber == 8400) && rateH == 1600) {
        if (prompts_.Question("Wichtig:\nDas Konto ist ein Automatikkonto f\xFCr Ums\xE4tze mit 19% Umsatzsteuer, bitte "
                              "buchen Sie Ums\xE4tze mit 16% auf das Konto 8340.\nWollen Sie trotzdem auf das Konto "
                              "'8400' buchen?",
                              zlv::MessageButtons::YesNo) != zlv::MessageAnswer::Yes)
            return false;
    }

    // Assembly: every value is known before a field is written.
    CBuchung b;
    if (isSplitDialog_) b.Read(splitMainId);
    else if (editing) b = stored;
    b[CBuchung::SOLLKONTO_NAME] = std::to_string(sideSoll);
    b[CBuchung::HABENKONTO_NAME] = std::to_string(sideHaben);
    if (!isSplitDialog_) {
        std::string normalised;
        FormatDatum(receiptDate, normalised);
        b[CBuchung::BELEGDATUM] = normalised;
        b[CBuchung::BELEGNUMMER] = receipt;
    } else {
        b[CBuchung::BELEGDATUM] = date;
    }
    b[CBuchung::BUCHUNGSTEXT] = text;
    b[CBuchung::STEUERAUTOMATIK] = automatik;
    // 32 amounts
    int64_t gross = 0, net = 0;
    if (brutto) {
        gross = amount;
        net = NetFromGross(amount, rateH);
    } else {
        net = amount;
        gross = net + TaxOnNet(net, rateH);
    }
    int64_t ustSoll = 0, ustHaben = 0, habenNet = 0, sollNet = 0;
    std::string ratePercent = FormatFixed(rate, 2);
    int64_t steuerWert = gross - net;
    // 33 VAT side
    if (isSplitDialog_) {
        if (splitOnSoll) {
            ustSoll = gross - net;
            sollNet = net;
        } else {
            ustHaben = gross - net;
            habenNet = net;
        }
    } else if (!hasParts) {
        if (RateHundredths(habenRate) > 0) ustHaben = gross - net;
        else if (RateHundredths(sollRate) > 0) ustSoll = gross - net;
        else if (rateH > 0) {
            bool isIncome = income;
            if (!simple_)
                isIncome = (sideHaben >= 0 && zlv::ReadInteger(AccountField(sideHaben, K_TYP)) == 0) ||
                           (sideSoll >= 0 && zlv::ReadInteger(AccountField(sideSoll, K_TYP)) == 0);
            (isIncome ? ustHaben : ustSoll) = gross - net;
        }
        habenNet = gross - ustHaben;
        sollNet = gross - ustSoll;
    } else if (split.vatSum != 0) {
        ratePercent = "0";
        gross = net = split.grossSum;
        if (split.partsOnSoll) habenNet = split.grossSum;
        else sollNet = split.grossSum;
    } else {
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
    b[CBuchung::SOLLKONTO_NUMMER] = std::to_string(sideSoll);
    b[CBuchung::HABENKONTO_NUMMER] = std::to_string(sideHaben);
    b[CBuchung::UST_SOLL] = CentsText(ustSoll);
    b[CBuchung::UST_HABEN] = CentsText(ustHaben);
    b[CBuchung::HABEN_NETTO] = CentsText(habenNet);
    b[CBuchung::SOLL_NETTO] = CentsText(sollNet);
    // 34
    if (!isSplitDialog_) b[CBuchung::STORNO] = "0";
    b[CBuchung::IM_STAPEL] = stapelMode ? "1" : "0";
    b[CBuchung::STEUERSATZ_NAME] = std::to_string(steuer.SelectedId());
    const int32_t seriesId = belegnummern.SelectedId();
    if (!isSplitDialog_) {
        b[CBuchung::BELEGNUMMERN_ID] = std::to_string(seriesId);
        b[CBuchung::BELEGNUMMERNZAEHLER] = digits;
        b[CBuchung::BELEGNUMMER_TEXT] = belegnummernNutzen ? seriesText : std::string{};
    }
    // 35
    if (isSplitDialog_) {
        b[CBuchung::SPLITBUCHUNGS_ID] = std::to_string(splitMainId);
        b[CBuchung::IST_SPLIT] = "1";
    } else if (editing) {
        b[CBuchung::SPLITBUCHUNGS_ID] = storedSplitId;
        b[CBuchung::IST_SPLIT] = hasParts ? "1" : "0";
    } else {
        b[CBuchung::SPLITBUCHUNGS_ID] = "-1";
        b[CBuchung::IST_SPLIT] = splitMainId >= 0 && GetSplitInfo(splitMainId, nullptr) > 0 ? "1" : "0";
    }
    // 36
    b[CBuchung::BUCHUNGSDATUM] = Today();
    b[CBuchung::MERKE_BRUTTO] = brutto ? "1" : "0";
    b[CBuchung::INVALID] = "0";

    // 31 the record, then writing: a failure takes the new record away again
    // or puts the old booking back.
    const bool useMain = !isSplitDialog_ && splitMainId >= 0;
    bool created = false;
    int32_t id = -1;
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
    CBuchung before;
    const bool restore = editing || useMain;
    if (restore) before.Read(id);
    b[CBuchung::SPLIT_CHAIN] = std::to_string(id);
    b.Write(id, true);
    if (!WrittenAsMeant(id, b, receiptDate)) {
        if (created) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, id, 6, 1, nullptr, 1);
        else if (restore) before.Write(id, false);
        ClearBalanceCache();
        prompts_.Message("Es ist ein Problem beim Buchen aufgetaucht!");
        return false;
    }
    // 38: only a main booking has parts to stamp (each look-up scans the table)
    if (!isSplitDialog_ && zlv::ReadsAsOne(b[CBuchung::IST_SPLIT])) UpdateSplitteile(b, id);
    ClearBalanceCache();

    // 39-41
    const bool wasEditing = editing;
    if (!editing) {
        listIds.push_back(id);
        listSelection = {id};
        ++listVersion;
        bruttoMemory = brutto;
        if (!isSplitDialog_) AdvanceCounters(id, digits, sideSoll, sideHaben, receiptDate);
    } else {
        listSelection = {id};
        ++listVersion;
    }
    // The booking just written is selected: its receipt can be scanned next.
    // A new record has a new identifier, so no picture to look for.
    SelectForReceipts(id, !wasEditing);
    if (!isSplitDialog_) {
        CDateSelection& period = theGlobal.m_Buchungszeitraum;
        if (receiptDate < period.m_ErstesDatum || receiptDate > period.m_LetztesDatum) {
            if (!periodScanned_) {
                GetBuchungsjahre(2, period.m_Jahre, period.m_ErstesDatum, period.m_LetztesDatum, false);
                periodScanned_ = true;
            } else {
                // The range held every booking before this one: widening it
                // by this date gives what a new scan of the table would.
                period.m_ErstesDatum = std::min(period.m_ErstesDatum, receiptDate);
                period.m_LetztesDatum = std::max(period.m_LetztesDatum, receiptDate);
                period.m_Jahre.clear();
                const int last = std::max(zlv::YearOf(period.m_LetztesDatum), zlv::YearOf(clock_.Now()));
                for (int y = zlv::YearOf(period.m_ErstesDatum); y <= last; ++y) period.m_Jahre.push_back(y);
            }
            period.ComputeRange();
            prompts_.BookingYearsChanged();
        }
    }
    OnNeu();
    return true;
}

std::string BookingFormLogic::Today()
{
    // The entry date changes once a day; the text is made once per day.
    const std::time_t now = clock_.Now();
    if (todayText_.empty() || now < todayFrom_ || now >= todayUntil_) {
        FormatDatum(now, todayText_);
        std::tm day{};
        localtime_r(&now, &day);
        todayFrom_ = now;
        if (!MakeLocalTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday + 1, 0, 0, 0, todayUntil_))
            todayUntil_ = now;
    }
    return todayText_;
}

void BookingFormLogic::AdvanceCounters(int32_t, const std::string& digits, int32_t sollId, int32_t habenId,
                                       const std::time_t& date)
{
    if (belegnummernNutzen && !(Flags() & 2)) {
        int32_t series = -1;
        if (simple_ ? belegnummern.selected >= 0 : belegnummern.selected > 0) series = belegnummern.SelectedId();
        else {
            const std::string typed = belegnummern.editText;
            for (int i = 0; i < belegnummern.Count(); ++i)
                if (belegnummern.ids[i] >= 0 && belegnummern.texts[i] == typed && !typed.empty())
                    series = belegnummern.ids[i];
        }
        const std::string next = std::to_string(zlv::ReadInteger(digits) + 1);
        if (series < 0) WriteSetting(CEinstellungen::BELEGNUMMERNZAEHLER, next);
        else theKorvaxApi.SetData(theGlobal.m_dbBelegnummern, S_ZAEHLER, next.c_str(), series, 0, nullptr, nullptr);
        belegnummerText = next;
    }
    if (sollId >= 0) theGlobal.IncBenutzungsgrad(sollId, &date);
    if (habenId >= 0) theGlobal.IncBenutzungsgrad(habenId, &date);
}

// --- Loading and deleting ----------------------------------------------------------------

void BookingFormLogic::OnListSelect(int32_t id)
{
    listSelection.clear();
    if (id >= 0) listSelection.push_back(id);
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
    if (!isSplitDialog_) splitMainId = -1;
    SelectForReceipts(id);
    buchenCaption = "&Buchen";
    if (id == -1) {
        editedId = -1;
        editing = false;
    }
    const bool euer = zlv::ReadsAsOne(SettingText(CEinstellungen::UEBERSCHUSSRECHNUNG));
    if (id != -1 && (isSplitDialog_ || stapelMode || euer)) {
        CBuchung b;
        b.Read(id);
        buchenCaption = "&\xC4ndern";
        editing = true;
        editedId = id;
        if (!isSplitDialog_) splitMainId = id;
        // Amount: the gross amount, as stored when it was written with a comma.
        brutto = true;
        const std::string& shown = b[CBuchung::NETTO_BETRAG] == b[CBuchung::BRUTTO_BETRAG] ? b[CBuchung::NETTO_BETRAG]
                                                                                          : b[CBuchung::BRUTTO_BETRAG];
        betragText = shown.find(',') != std::string::npos ? shown : CentsDisplay(ParseCents(shown), false);
        const int32_t sollId = IdOf(b[CBuchung::SOLLKONTO_NAME]), habenId = IdOf(b[CBuchung::HABENKONTO_NAME]);
        cascadeBusy_ = false;
        if (isSplitDialog_) {
            const int32_t account = habenId == -1 ? sollId : habenId;
            soll.SelectRecord(account);
            OnComboSelect(ctl::Soll, account);
            haben.Unselect();
        } else if (simple_) {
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
        steuer.SelectRecord(IdOf(b[CBuchung::STEUERSATZ_NAME]));
        if (steuer.selected < 0 && steuer.Count() > 0) steuer.selected = 0;
        buchungstext.Unselect();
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
    UpdateControls(id != -1);
}

bool BookingFormLogic::OnStorno()
{
    if (listSelection.empty()) return false;
    if (!prompts_.AskDelete("Soll die ausgew\xE4hlte Buchung wirklich gel\xF6scht werden?")) return false;
    // Every selected booking is checked: none goes when one of them is an
    // automatic asset booking.
    for (int32_t id : listSelection) {
        if (zlv::ReadNumber(Raw(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, id)) > 0) {
            prompts_.Message("Automatische Anlage-Buchungen m\xFCssen \xFC" "ber die Anlageverwaltung ge\xE4ndert werden.");
            return false;
        }
    }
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
    DeleteVerwaisteSplitteile();
    ClearBalanceCache();
    UpdateSalden();
    return true;
}

// --- Receipt pictures ------------------------------------------------------------------------

void BookingFormLogic::SelectForReceipts(int32_t id, bool newRecord)
{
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
    const std::time_t* date = ParseBelegdatum();
    if (!date) {
        prompts_.Message("Bitte geben Sie zuerst ein g\xFCltiges Belegdatum ein.");
        return nullptr;
    }
    const std::time_t receiptDate = *date;
    if (splitMainId < 0) {
        splitMainId = theKorvaxApi.AddRecord(theGlobal.m_dbBuchungen, -2, nullptr, 1, nullptr, -1, 1, nullptr);
        if (splitMainId < 0) return nullptr;
        preCreatedMainIds.push_back(splitMainId);
    }
    SplitInfo info;
    bool onSoll = true;
    if (GetSplitInfo(splitMainId, &info) > 0) {
        onSoll = info.partsOnSoll;
    } else if (simple_) {
        onSoll = !einnahme;
    } else {
        const zlv::MessageAnswer answer =
            prompts_.Question("Wollen Sie im Soll (J) oder im Haben (N) splitten?", zlv::MessageButtons::YesNoCancel);
        if (answer == zlv::MessageAnswer::Cancel) return nullptr;
        onSoll = answer == zlv::MessageAnswer::Yes;
    }
    splitOnSoll = onSoll;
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
    betragText = CentsDisplay(dialog.splitAmount, false);
    ClearBalanceCache();
    UpdateControls(true);
    UpdateSteuerzeile(true);
}

bool BookingFormLogic::CheckSplitSumme()
{
    SplitInfo info;
    const int parts = GetSplitInfo(splitMainId, &info);
    if (parts == 1) {
        prompts_.Message("Es m\xFCssen mindestens zwei Split-Buchungen erfasst werden.\nL\xF6schen Sie gegebenenfalls "
                         "die Buchung.");
        return false;
    }
    if (parts > 0) {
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
    if (!cache_.valid || cache_.soll != sollAccount || cache_.haben != habenAccount) {
        cache_ = BalanceCache{};
        cache_.valid = true;
        cache_.soll = sollAccount;
        cache_.haben = habenAccount;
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
    const int64_t sollPart = sollType == 2 ? gross : net, habenPart = habenType == 2 ? gross : net;
    if (income) {
        habenBalance += habenPart;
        sollBalance -= sollPart;
    } else {
        habenBalance -= habenPart;
        sollBalance += sollPart;
    }
    if (habenType == 1) habenBalance = -habenBalance;
    if (sollType == 1) sollBalance = -sollBalance;
    habenSaldo = habenAccount < 0 ? std::string{}
                                  : std::string(simple_ ? "Neuer Kontostand: " : "Saldo: ") +
                                        CentsDisplay(habenBalance, true);
    sollSaldo = sollAccount < 0 ? std::string{} : "Saldo: " + CentsDisplay(sollBalance, true);
}

void BookingFormLogic::UpdateSteuerzeile(bool withBalances)
{
    if (Exists(ctl::Steuerzeile)) {
        if (steuer.selected < 1) {
            steuerzeile.clear();
        } else {
            const int64_t amount = AmountCents();
            bool found = false;
            double rate = RateAt(steuer.SelectedId(), ParseBelegdatum(), &found);
            if (!found) rate = RateAt(steuer.SelectedId(), &theGlobal.m_Referenzdatum2006, &found);
            if (!found) rate = RateAt(steuer.SelectedId(), &theGlobal.m_Referenzdatum2007, &found);
            const int64_t rateH = RateHundredths(rate);
            const int64_t other = brutto ? NetFromGross(amount, rateH) : amount + TaxOnNet(amount, rateH);
            const int64_t tax = amount > other ? amount - other : other - amount;
            steuerzeile = FormatNumber(rate, 1, true, false) + "% = " + CentsDisplay(tax, true);
        }
    }
    if (withBalances) UpdateSalden();
}

} // namespace zelvaro::bookings
