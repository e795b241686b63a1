// The income-surplus, income/expense and BWA evaluation: every booking of
// the period becomes evaluation lines in two sorted containers, the lines of
// the income and expense accounts (with the automatic VAT accounts) and the
// lines of every other account the bookings touch.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

std::vector<TEASorter> g_EAListe;
std::vector<TEASorter> g_SonstigeListe;
std::vector<TEASorter> g_KontoListe;

bool TEASorter::operator<(const TEASorter& b) const
{
    if (Gruppe == kKontoGruppe) {
        if (Nummer != b.Nummer) return Nummer < b.Nummer;
        if (Datum != b.Datum) return Datum < b.Datum;
        const int32_t order = CGlobal::CompareBelegnummer(Belegnummer.c_str(), b.Belegnummer.c_str());
        if (order != 0) return order < 0;
        if (SplitChain != b.SplitChain) return SplitChain < b.SplitChain;
        return BuchungsId < b.BuchungsId;
    }
    if (Gruppe != b.Gruppe) return Gruppe < b.Gruppe;
    if (Steuerzeile != b.Steuerzeile) return Steuerzeile < b.Steuerzeile;
    if (Nummer != b.Nummer) return Nummer < b.Nummer;
    const int text = zlv::compareNoCase(Text, b.Text);
    if (text != 0) return text < 0;
    return Datum < b.Datum;
}

bool TEASorter::operator==(const TEASorter& b) const
{
    if (Gruppe == kKontoGruppe)
        return Nummer == b.Nummer && Datum == b.Datum && SplitChain == b.SplitChain && BuchungsId == b.BuchungsId &&
               CGlobal::CompareBelegnummer(Belegnummer.c_str(), b.Belegnummer.c_str()) == 0;
    return Gruppe == b.Gruppe && Steuerzeile == b.Steuerzeile && Nummer == b.Nummer && Datum == b.Datum &&
           zlv::equalsNoCase(Text, b.Text);
}

namespace {

void AddLine(std::vector<TEASorter>& list, const TEASorter& line, bool merge)
{
    if (line.Nummer == 0) return;
    // A new line goes after the lines equal to it.
    auto at = std::upper_bound(list.begin(), list.end(), line);
    if (merge) {
        auto first = std::lower_bound(list.begin(), at, line);
        for (auto it = first; it != at; ++it)
            if (*it == line) {
                it->Betrag += line.Betrag;
                it->Betrag2 += line.Betrag2;
                it->Brutto += line.Brutto;
                return;
            }
    }
    list.insert(at, line);
}

// The booking text as a line keeps it: no line breaks, at most 64 characters.
std::string CleanText(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    if (out.size() > 64) out.resize(64);
    return out;
}

std::string KontoName(int32_t id, const std::time_t* date)
{
    const char* name = theKorvaxApi.GetData(theGlobal.GetKontenDB(date), 1, id, 1, 0);
    return name ? name : "";
}

} // namespace

void AddAuswertungsZeile(const TEASorter& line, bool merge) { AddLine(g_EAListe, line, merge); }
void AddSonstigesKonto(const TEASorter& line, bool merge) { AddLine(g_SonstigeListe, line, merge); }

void BerechneEinnahmenAusgaben(std::time_t to, std::time_t from, int32_t* count, int32_t** ids, int type,
                               bool detail, int accountFilter, bool includeCancelled)
{
    theKorvaxApi.EmptyData(theGlobal.m_dbEA, 1);
    g_EAListe.clear();
    g_SonstigeListe.clear();

    const bool bwa = IsBwa(type);
    const int fromYear = zlv::YearOf(from), toYear = zlv::YearOf(to);
    const bool crossing = fromYear <= 2006 && toYear >= 2007;
    if (theKorvaxApi.KORVAX_SetListSortTopInfo) {
        theKorvaxApi.KORVAX_SetListSortTopInfo(theGlobal.GetKontenDB(&from), "BerichtSummenUndSalden#1", 2, 1, 0);
        if (fromYear != toYear)
            theKorvaxApi.KORVAX_SetListSortTopInfo(theGlobal.GetKontenDB(&to), "BerichtSummenUndSalden#1", 2, 1, 0);
    }

    std::string filter = VariantFilter(ReportVariant(type));
    if (!includeCancelled) filter += " and \\eval{STORNO|=|0}";
    if (accountFilter != -1 && !crossing) {
        const int32_t kontoId = FindKontoId(accountFilter, &from);
        char terms[160];
        std::snprintf(terms, sizeof terms,
                      " and (\\eval{HABENKONTO_NUMMER|=|%d|1|%d} or \\eval{SOLLKONTO_NUMMER|=|%d|1|%d})", kontoId, 1,
                      kontoId, 1);
        filter += terms;
    }
    const int mode = EvaluationMode(type);
    const int fromDate = DateNumber(from), toDate = DateNumber(to);
    static const std::string kCrossingName = "Erl\xF6se 16%/19% Umsatzsteuer";

    zlv::IdList bookings;
    zlv::ListBookings(filter.c_str(), bookings);
    for (int32_t id : bookings) {
        CBuchung b;
        if (!ReadPosting(b, id,
                         {CBuchung::ID, CBuchung::BELEGDATUM, CBuchung::BELEGNUMMER, CBuchung::BUCHUNGSTEXT,
                          CBuchung::NETTO_BETRAG, CBuchung::BRUTTO_BETRAG, CBuchung::STEUERSATZ_IN_PROZENT, CBuchung::UST_SOLL,
                          CBuchung::UST_HABEN, CBuchung::HABEN_NETTO, CBuchung::SOLL_NETTO,
                          CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NUMMER_SICHERUNG,
                          CBuchung::SPLIT_CHAIN, CBuchung::SOLLKONTO_NAME_SICHERUNG, CBuchung::HABENKONTO_NAME_SICHERUNG,
                          CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::SOLLKONTOTYP_SICHERUNG}))
            continue;
        const int32_t soll = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]));
        const int32_t haben = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]));
        if (accountFilter != -1 && soll != accountFilter && haben != accountFilter) continue;

        // Saved account types filled in where missing; this run keeps the
        // booking as it was read.
        std::time_t when = 0;
        const bool dated = zlv::ParseDateDMY(b[CBuchung::BELEGDATUM], when);
        for (auto [typeField, kontoField] : {std::pair{CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::HABENKONTO_NAME},
                                             std::pair{CBuchung::SOLLKONTOTYP_SICHERUNG, CBuchung::SOLLKONTO_NAME}}) {
            if (!b[typeField].empty()) continue;
            const char* kind = theKorvaxApi.GetData(theGlobal.GetKontenDB(dated ? &when : nullptr), 4,
                                                    static_cast<int32_t>(zlv::ReadInteger(b[kontoField])), 1, 0);
            theKorvaxApi.SetData(theGlobal.m_dbBuchungen, typeField, kind ? kind : "", id, 0, nullptr, nullptr);
        }

        int group = 2;
        const int art = GetBuchungsart(b, nullptr, &group);
        const bool sollMain = art == 1;
        const int32_t mainNummer = sollMain ? soll : haben, counterNummer = sollMain ? haben : soll;
        const int mainNameField = sollMain ? CBuchung::SOLLKONTO_NAME_SICHERUNG : CBuchung::HABENKONTO_NAME_SICHERUNG;
        const int counterNameField =
            sollMain ? CBuchung::HABENKONTO_NAME_SICHERUNG : CBuchung::SOLLKONTO_NAME_SICHERUNG;
        const int32_t sollId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NAME]));
        const int32_t habenId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NAME]));
        const int32_t mainId = sollMain ? sollId : habenId, counterId = sollMain ? habenId : sollId;
        std::string mainName = b[mainNameField], counterName = b[counterNameField];
        if (crossing) {
            if (mainNummer == 8400) mainName = kCrossingName;
            if (counterNummer == 8400) counterName = kCrossingName;
        }

        const int date = DateNumber(b[CBuchung::BELEGDATUM]);
        if (date == 0 || date < fromDate || date > toDate) continue;

        const Cents netto = ToCents(b[CBuchung::NETTO_BETRAG]), brutto = ToCents(b[CBuchung::BRUTTO_BETRAG]);
        TEASorter L;
        L.Buchungsart = art;
        L.Gruppe = group;
        L.Nummer = mainNummer;
        L.Gegenkonto = counterNummer;
        L.SollKonto = soll;
        L.KontoId = mainId;
        L.Buchungstext = CleanText(b[CBuchung::BUCHUNGSTEXT]);
        L.Text = L.Buchungstext;
        L.Name = mainName;
        L.Steuersatz = zlv::ReadNumber(b[CBuchung::STEUERSATZ_IN_PROZENT]);
        L.HabenNetto = ToCents(b[CBuchung::HABEN_NETTO]);
        L.SollNetto = ToCents(b[CBuchung::SOLL_NETTO]);
        L.UstHaben = ToCents(b[CBuchung::UST_HABEN]);
        L.UstSoll = ToCents(b[CBuchung::UST_SOLL]);
        L.Belegnummer = b[CBuchung::BELEGNUMMER];
        L.BuchungsId = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::ID]));
        L.SplitChain = static_cast<int32_t>(zlv::ReadInteger(b[CBuchung::SPLIT_CHAIN]));
        if (detail || mode == 1) L.Datum = date;
        if (!detail && mode == 0) L.Text.clear();
        L.Betrag = art == 1 ? -netto : netto;
        // Gross with the sign of the second amount.
        auto signedBrutto = [&](Cents second) { return second != netto ? -brutto : brutto; };

        if (soll >= 1000) {
            L.Betrag2 = L.Betrag;
            L.Brutto = signedBrutto(L.Betrag2);
            if (art != 2) AddAuswertungsZeile(L, !detail);
        }

        std::string vatNummer, secondNummer;
        int32_t vatId = -1, secondId = -1;
        double tax = 0;
        int side = 0;
        bool twoSided = false;
        const bool mayHaveVat = L.Steuersatz > 0 || IsSteuerautomatikSonderkonto(soll) ||
                                IsSteuerautomatikSonderkonto(haben);
        if (!bwa && mayHaveVat &&
            GetSteuerautomatikKonto(b, vatNummer, vatId, tax, side, twoSided, secondNummer, secondId)) {
            const Cents taxCents = std::llround(tax * 100.0);
            const std::time_t* receipt = dated ? &when : nullptr;
            TEASorter V = L;
            V.Nummer = static_cast<int32_t>(zlv::ReadInteger(vatNummer));
            if (L.UstHaben > 0) {
                V.Gegenkonto = soll;
                V.SollKonto = soll;
            } else {
                V.Gegenkonto = haben;
                V.SollKonto = V.Nummer;
            }
            if (!detail) V.Text.clear();
            V.HabenNetto = V.SollNetto = taxCents < 0 ? -taxCents : taxCents;
            V.UstHaben = V.UstSoll = 0;
            V.Steuersatz = 0;
            const int32_t second = static_cast<int32_t>(zlv::ReadInteger(secondNummer));
            // A VAT line moves the tax alone: its net and gross amounts (what
            // the account book and the Anlage EÜR read) are the tax as well.
            auto addVat = [&](Cents amount) {
                V.Betrag = V.Betrag2 = V.Brutto = amount;
                AddAuswertungsZeile(V, !detail);
            };
            if (!twoSided) {
                V.Gruppe = side;
                V.Steuerzeile = 1;
                V.Name = KontoName(vatId, receipt);
                addVat(taxCents);
            } else if (secondNummer.empty()) {
                V.Gruppe = 0;
                V.Steuerzeile = 1;
                V.Gegenkonto = V.SollKonto = mainNummer;
                V.Name = KontoName(vatId, receipt);
                addVat(taxCents);
                V.Gruppe = 1;
                V.Steuerzeile = 0;
                V.Gegenkonto = V.Nummer;
                V.Nummer = mainNummer;
                V.SollKonto = mainNummer;
                V.Name = mainName;
                V.KontoId = mainId;
                addVat(-taxCents);
            } else {
                V.Gruppe = 0;
                V.Steuerzeile = 1;
                V.Gegenkonto = V.SollKonto = second;
                V.Name = KontoName(vatId, receipt);
                addVat(-taxCents);
                V.Gruppe = 1;
                V.Steuerzeile = 1;
                V.Gegenkonto = V.Nummer;
                V.Nummer = second;
                V.SollKonto = second;
                V.Name = KontoName(secondId, receipt);
                V.KontoId = secondId;
                addVat(taxCents);
            }
        }

        auto neutral = [&](TEASorter& line) {
            line.Gruppe = 0;
            line.Steuerzeile = 0;
            if (!detail) {
                line.Datum = 0;
                line.Text.clear();
            }
        };
        if (art != 2) {
            neutral(L);
            L.Nummer = counterNummer;
            L.Gegenkonto = mainNummer;
            L.KontoId = counterId;
            L.Name = counterName;
            L.Betrag = art == 0 ? L.SollNetto : -L.HabenNetto;
            L.Betrag2 = detail ? (art == 0 ? netto : -netto) : L.Betrag;
            L.Brutto = signedBrutto(L.Betrag2);
            AddSonstigesKonto(L, !detail);
        }
        if (soll < 1000 || art == 2) {
            neutral(L);
            L.Nummer = soll;
            L.Gegenkonto = haben;
            L.KontoId = sollId;
            L.Name = b[CBuchung::SOLLKONTO_NAME_SICHERUNG];
            L.Betrag = L.SollNetto;
            L.Betrag2 = detail ? netto : L.Betrag;
            L.Brutto = signedBrutto(L.Betrag2);
            AddSonstigesKonto(L, !detail);
            L.Nummer = haben;
            L.Gegenkonto = soll;
            L.KontoId = habenId;
            L.Name = b[CBuchung::HABENKONTO_NAME_SICHERUNG];
            L.Betrag = -L.HabenNetto;
            L.Betrag2 = detail ? -netto : L.Betrag;
            L.Brutto = signedBrutto(L.Betrag2);
            AddSonstigesKonto(L, !detail);
        }
    }
    if (!detail) WriteEinnahmenAusgabenRows(type, count, ids);
}

} // namespace zelvaro::reports
