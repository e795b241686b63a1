// The account book (one block of lines per account with a running total and
// a sum row, into "Kassenbericht.dbd") built from a detailed run of the
// income/expense evaluation, and the display fields of the simplified
// journal.

#include <algorithm>
#include <cstdio>

#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

// Appends one entry per evaluation line of the account to out, which is not cleared first; account
// -1 takes the lines of all accounts. With recompute false the call reads what the last evaluation
// left in g_EAListe and g_SonstigeListe, so variant, the dates, includeCancelled and restrict then
// have no effect.
void BerechneKontenInfo(std::vector<CKontenInfo>& out, int variant, const std::string& from, const std::string& to,
                        int account, bool includeCancelled, bool recompute, bool restrict)
{
    const int type = variant == 1 ? 16 : variant == 2 ? 17 : 15;
    if (recompute) {
        // Both lists must start empty, or lines of an earlier period or variant could be counted
        // into this one.
        g_EAListe.clear();
        g_SonstigeListe.clear();
        std::time_t fromTime = 0, toTime = 0;
        zlv::ParseDateDMY(from, fromTime);
        zlv::ParseDateDMY(to, toTime);
        // -1 leaves the evaluation open to all accounts; the loop below then picks the wanted ones
        // by Nummer.
        const int filter = restrict && !IsUstAutomatikKonto(std::to_string(account)) ? account : -1;
        // The end of the period is passed before its start. Both are time_t, so swapping them
        // would still compile.
        BerechneEinnahmenAusgaben(toTime, fromTime, nullptr, nullptr, type, true, filter, includeCancelled);
    }
    g_KontoListe.clear();
    for (const std::vector<TEASorter>* list : {&g_EAListe, &g_SonstigeListe})
        for (const TEASorter& line : *list) {
            if (account != -1 && line.Nummer != account) continue;
            TEASorter copy = line;
            // The group has to be set before the search, because the copy is compared as it will
            // be stored. upper_bound puts equal lines behind those already there, so lines of
            // g_EAListe stay ahead of equal ones from g_SonstigeListe.
            copy.Gruppe = kKontoGruppe;
            g_KontoListe.insert(std::upper_bound(g_KontoListe.begin(), g_KontoListe.end(), copy), copy);
        }
    // The running total follows the sorted order, so it can be formed only after both lists are
    // merged. Gross amounts of 11900 and -5000 cents give 11900 and then 6900.
    Cents running = 0;
    for (const TEASorter& line : g_KontoListe) {
        CKontenInfo info;
        info.Buchungstext = line.Buchungstext;
        info.Belegnummer = line.Belegnummer;
        info.UstHaben = line.UstHaben;
        info.UstSoll = line.UstSoll;
        info.Steuersatz = line.Steuersatz;
        info.KontoId = line.KontoId;
        info.Brutto = line.Brutto;
        info.Netto = line.Betrag2;
        // The tax is gross less net, for example 11900 - 10000 = 1900 cents, and goes to one of
        // two fields by Buchungsart. For a value other than 0 or 1 both fields keep their
        // defaults.
        if (line.Buchungsart == 0) info.UStBetrag = info.Brutto - info.Netto;
        if (line.Buchungsart == 1) info.VStBetrag = info.Brutto - info.Netto;
        running += info.Brutto;
        info.LaufendeSumme = running;
        char date[16];
        info.Datum = FormatDatumsZahl(line.Datum, date);
        info.Gegenkonto = std::to_string(line.Gegenkonto);
        // A line fills one side only: Soll when the account is the line's Soll account, otherwise
        // Haben.
        if (line.SollKonto == line.Nummer) info.SollBetrag = line.SollNetto;
        else info.HabenBetrag = line.HabenNetto;
        out.push_back(std::move(info));
    }
}

// Builds the rows account by account and returns their ids in print order: heading, lines, sum.
// The result is empty when first is 0, when the accounts cannot be sorted or when no account in
// the range has lines. The caller's end date may be moved, so titles should be made from it after
// this call.
std::vector<int32_t> BerechneKontobuch(int variant, std::time_t from, std::time_t& to, long first, long last)
{
    std::vector<int32_t> rows;
    if (first == 0) return rows;
    // This has to come before toText is formed below, or the evaluation would still run to the
    // uncut end.
    CutAtEnd2006(from, to);
    KORVAX_DB konten = theGlobal.GetKontenDB(&from);
    KORVAX_DB kasse = theGlobal.m_dbKassenbericht;
    constexpr const char* kSort = "BerichtSummenUndSalden#1";
    // Field 2 is the account number read in the loop, so the blocks follow the order of the
    // account numbers.
    if (theKorvaxApi.KORVAX_SetListSortTopInfo) theKorvaxApi.KORVAX_SetListSortTopInfo(konten, kSort, 2, 1, 0);
    int32_t count = 0;
    int32_t* accounts = nullptr;
    // The sorted id list belongs to this function from here on and is released after the loop.
    if (!theKorvaxApi.KORVAX_SortFlat || theKorvaxApi.KORVAX_SortFlat(konten, kSort, &count, &accounts) != 1)
        return rows;
    theKorvaxApi.EmptyData(kasse, 1);

    auto set = [&](int field, const std::string& value, int32_t id) {
        theKorvaxApi.SetData(kasse, field, value.c_str(), id, 0, nullptr, nullptr);
    };
    const std::string fromText = zlv::FormatDateDMY(from), toText = zlv::FormatDateDMY(to);
    // The evaluation runs once, for the first account in the range, and without restriction, so
    // the global lists hold the lines of all accounts. Later accounts just pick theirs from these
    // lists. With restrict set, they could find only what was evaluated for the first account.
    bool firstInRange = true;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kontoId = accounts[i];
        const char* numberValue = theKorvaxApi.GetData(konten, 2, kontoId, 1, 0);
        const std::string number = numberValue ? numberValue : "";
        const char* nameValue = theKorvaxApi.GetData(konten, 1, kontoId, 1, 0);
        std::string name = nameValue ? nameValue : "";
        const long nummer = zlv::ReadInteger(number);
        if (nummer < first || nummer > last) continue;

        std::vector<CKontenInfo> lines;
        BerechneKontenInfo(lines, variant, fromText, toText, static_cast<int>(nummer), true, firstInRange, false);
        // Cleared even if this account had no lines, because the lists are filled by now.
        firstInRange = false;
        if (lines.empty()) continue;

        // Field 13 separates its parts by commas, so the name must not bring in its own: "Bank,
        // Giro" becomes "Bank Giro".
        name.erase(std::remove(name.begin(), name.end(), ','), name.end());
        const int32_t heading = theKorvaxApi.AddRecord(kasse, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        // Without a heading the whole block is dropped, so no lines appear under the previous
        // account's heading.
        if (heading < 0) continue;
        set(0, "", heading);
        set(1, "", heading);
        set(2, "", heading);
        set(13, "32,Konto '" + number + "' (" + name + ")", heading);
        rows.push_back(heading);

        // These totals cover one account and start again at 0 for the next. A line whose record
        // could not be added is skipped before it is summed, so they match the rows shown.
        Cents brutto = 0, netto = 0, ustHaben = 0, ustSoll = 0, haben = 0, soll = 0;
        for (const CKontenInfo& line : lines) {
            const int32_t id = theKorvaxApi.AddRecord(kasse, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            if (id < 0) continue;
            set(0, line.Datum, id);
            set(2, line.Belegnummer, id);
            set(3, line.Buchungstext, id);
            set(4, line.Gegenkonto, id);
            set(5, CentsText(line.Brutto), id);
            set(6, CentsText(line.Netto), id);
            set(7, zelvaro::FormatFixed(line.Steuersatz, 2), id);
            // Input tax is the VAT of the Soll side, output tax that of the Haben side.
            set(8, CentsText(line.UstSoll), id);
            set(9, CentsText(line.UstHaben), id);
            set(10, CentsText(line.LaufendeSumme), id);
            set(11, CentsText(line.HabenBetrag), id);
            set(12, CentsText(line.SollBetrag), id);
            rows.push_back(id);
            brutto += line.Brutto;
            netto += line.Netto;
            ustHaben += line.UstHaben;
            ustSoll += line.UstSoll;
            haben += line.HabenBetrag;
            soll += line.SollBetrag;
        }
        const int32_t sum = theKorvaxApi.AddRecord(kasse, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        if (sum < 0) continue;
        set(13, "0,1;1,1;2,1;3,1;4,1;5,1;6,1;7,1;8,1;9,1;10,1;11,1;12,1;", sum);
        set(3, "Summe", sum);
        set(5, CentsText(brutto), sum);
        set(6, CentsText(netto), sum);
        // The balance column ends at the account's balance, not at 0.
        set(10, CentsText(lines.back().LaufendeSumme), sum);
        set(8, CentsText(ustSoll), sum);
        set(9, CentsText(ustHaben), sum);
        set(11, CentsText(haben), sum);
        set(12, CentsText(soll), sum);
        rows.push_back(sum);
    }
    // Each continue above stays inside the loop and so reaches this release; a return added in the
    // loop would have to release the list itself.
    theKorvaxApi.GetCategoryDeleteChildList(accounts);
    return rows;
}

// Writes the derived display fields into the bookings themselves. It reads the saved account
// copies (the _SICHERUNG fields), so for split parts FillSplitPartCopies has to run first, as
// Prepare does. The tax value is the difference in cents, so 119.00 gross and 100.00 net give
// 19.00.
void BerechneJournalVereinfacht()
{
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    zlv::IdList bookings;
    if (!zlv::ListBookings(nullptr, bookings)) return;
    for (int32_t id : bookings) {
        // Only the fields the simplified journal shows are read and written,
        // so a booking the engine cannot deliver is never overwritten.
        auto get = [&](int field, std::string& out) {
            const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
            if (!value) return false;
            out = value;
            return true;
        };
        std::string ht, st, habenNr, sollNr, habenName, sollName, brutto, netto;
        if (!get(CBuchung::HABENKONTOTYP_SICHERUNG, ht) || !get(CBuchung::SOLLKONTOTYP_SICHERUNG, st) ||
            !get(CBuchung::HABENKONTO_NUMMER_SICHERUNG, habenNr) || !get(CBuchung::SOLLKONTO_NUMMER_SICHERUNG, sollNr) ||
            !get(CBuchung::HABENKONTO_NAME_SICHERUNG, habenName) ||
            !get(CBuchung::SOLLKONTO_NAME_SICHERUNG, sollName) || !get(CBuchung::BRUTTO_BETRAG, brutto) ||
            !get(CBuchung::NETTO_BETRAG, netto))
            continue;
        // Haben is tested first and wins when both sides have type 0 or 1. Haben type 1 with Soll
        // type 0 gives kind "1" and the Haben account first; Haben type 5 with Soll type 0 gives
        // kind "0" and the Soll account first.
        const long habenType = zlv::ReadInteger(ht), sollType = zlv::ReadInteger(st);
        std::string kind;
        bool habenFirst = false;
        if (habenType == 0 || habenType == 1) {
            kind = std::to_string(habenType);
            habenFirst = true;
        } else if (sollType == 0 || sollType == 1) {
            kind = std::to_string(sollType);
        }
        auto set = [&](int field, const std::string& value) {
            theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
        };
        // If neither side has type 0 or 1, KONTENTYP keeps its stored value, while the Soll
        // account is still shown first.
        if (!kind.empty()) set(CBuchung::KONTENTYP, kind);
        set(CBuchung::KONTONUMMER, habenFirst ? habenNr : sollNr);
        set(CBuchung::KONTONAME, habenFirst ? habenName : sollName);
        set(CBuchung::KONTONUMMER2, habenFirst ? sollNr : habenNr);
        set(CBuchung::KONTONAME2, habenFirst ? sollName : habenName);
        set(CBuchung::STEUER_WERT, CentsText(ToCents(brutto) - ToCents(netto)));
    }
}

// Gives each split part the saved number, name and type of the account on the side it lacks, taken
// from its main booking. The part's other side is left alone. A part whose main id is negative or
// not in the table is skipped.
void FillSplitPartCopies()
{
    KORVAX_DB table = theGlobal.m_dbBuchungen;
    zlv::IdList parts;
    if (!zlv::ListBookings("\\eval{SPLITBUCHUNGS_ID|<>|-1|1}", parts)) return;
    auto get = [&](int field, int32_t id) {
        const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
        return std::string(value ? value : "");
    };
    static constexpr int kHaben[] = {CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::HABENKONTO_NAME_SICHERUNG,
                                     CBuchung::HABENKONTOTYP_SICHERUNG};
    static constexpr int kSoll[] = {CBuchung::SOLLKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NAME_SICHERUNG,
                                    CBuchung::SOLLKONTOTYP_SICHERUNG};
    for (int32_t id : parts) {
        const long mainId = zlv::ReadInteger(get(CBuchung::SPLITBUCHUNGS_ID, id));
        if (mainId < 0 || !theKorvaxApi.HasMember(table, static_cast<int32_t>(mainId))) continue;
        // The side CBuchung::ReadSplitPart takes from the main booking.
        const bool noHaben = zlv::ReadNumber(get(CBuchung::HABENKONTO_NAME, id)) == -1;
        // A part whose HABENKONTO_NAME reads as -1 has no Haben account of its own and takes the
        // main booking's three Haben copies; any other part takes the Soll copies.
        for (int field : noHaben ? kHaben : kSoll) {
            const std::string value = get(field, static_cast<int32_t>(mainId));
            // Writing only on a difference keeps repeated prints from changing bookings that are
            // already filled.
            if (get(field, id) != value) theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
        }
    }
}

} // namespace zelvaro::reports
