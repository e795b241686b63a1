// The balance sheet: position tables of HGB §266 and the GUV, the mapping
// template's entries by account number, the accounts' balances of the
// period summed per position.

#include "zelvaro/reports/bilanz.h"

#include <cstdio>
#include <map>
#include <unordered_map>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

namespace {

// One printed position. accepted: the texts a template entry may carry for
// it (the lookup text, the old spellings of earlier templates).
struct Position {
    // Rows of one group must stand next to each other: the heading prints only when this text
    // differs from the previous row's, so a row moved away from its group would print the heading
    // again.
    const char* group;
    const char* subgroup;           // nullptr: absent
    const char* text;               // nullptr: absent
    std::vector<const char*> accepted;
    // When set, a template entry must also carry this text in its context field. "1. Anteile an
    // verbundenen Unternehmen" stands under both Finanzanlagen and Wertpapiere with the same
    // lookup text, and only the context keeps an account from being summed in both.
    const char* context = nullptr;
};

// The row order is part of the calculation: BerechneBilanz adds claimed VAT to index 21, counted
// from 0, which is "4. Sonstige Vermögensgegenstände". Inserting or removing a row above it means
// changing that index too.
const std::vector<Position>& Aktiva()
{
    static const char* A = zlv::cp1252<"A. Anlagevermögen">;
    static const char* B = zlv::cp1252<"B. Umlaufvermögen">;
    static const char* I = zlv::cp1252<"I. Immaterielle Vermögensgegenstände">;
    static const char* II = "II. Sachanlagen";
    static const char* III = "III. Finanzanlagen";
    static const char* BI = zlv::cp1252<"I. Vorräte">;
    static const char* BII = zlv::cp1252<"II. Forderungen und sonstige Vermögensgegenstände">;
    static const char* BIII = "III. Wertpapiere";
    static const char* BIV = "IV. Kassenbestand, Guthaben bei Kreditinstituten, Postgiro";
    static const std::vector<Position> rows = {
        {A, "Ausstehende Einlagen auf das gezeichnete Kapital", "Ausstehende Einlagen auf das gezeichnete Kapital", {}},
        {A, I, zlv::cp1252<"1. Konzessionen, Lizenzen und ähnliche Rechte und Werte">, {}},
        {A, I, zlv::cp1252<"2. Geschäfts- oder Firmenwert">, {}},
        {A, I, "3. Geleistete Anzahlungen", {}},
        {A, II, zlv::cp1252<"1. Grundstücke, grundstücksgleiche Rechte und Bauten">, {}},
        {A, II, "2. Technische Anlagen und Maschinen", {"2. Technische  Anlagen und Maschinen"}},
        {A, II, zlv::cp1252<"3. Andere Anlagen, Betriebs- und Geschäftsausstattung">,
         {zlv::cp1252<"3. andere Anlagen. Betriebs- und Geschäftsausstattung">}},
        {A, II, "4. Geleistete Anzahlungen und Anlagen im Bau", {}},
        {A, III, "1. Anteile an verbundenen Unternehmen", {}, zlv::cp1252<"Anlagevermögen">},
        {A, III, "2. Ausleihungen an verbundene Unternehmen", {}},
        {A, III, "3. Beteiligungen", {}},
        {A, III, zlv::cp1252<"4. Ausleihungen an Unternehmen, mit denen ein Beteiligungsverhältnis besteht">,
         {"4. Ausleihungen an Unternehmen. mit denen ein Beteil.verh. besteht"}},
        {A, III, zlv::cp1252<"5. Wertpapiere des Anlagevermögens">, {}},
        {A, III, "6. sonstige Ausleihungen", {}},
        {B, BI, "1. Roh-, Hilfs- und Betriebsstoffe", {"1. Roh-. Hilfs- und Betriebsstoffe"}},
        {B, BI, "2. Unfertige Erzeugnisse", {}},
        {B, BI, "3. Fertige Erzeugnisse und Waren", {}},
        {B, BI, "4. Geleistete Anzahlungen", {}},
        {B, BII, "1. Forderungen aus Lieferungen und Leistungen", {}},
        {B, BII, "2. Forderungen gegen verbundene Unternehmen", {}},
        {B, BII, zlv::cp1252<"3. Forderungen gegen Unternehmen, mit denen ein Beteiligungsverhältnis besteht">,
         {"3. Forderungen gegen Unternehmen. mit denen ein Beteil.verh. besteht"}},
        {B, BII, zlv::cp1252<"4. Sonstige Vermögensgegenstände">, {}},
        {B, BIII, "1. Anteile an verbundenen Unternehmen", {}, zlv::cp1252<"Umlaufvermögen">},
        {B, BIII, "2. Eigene Anteile", {}},
        {B, BIII, "3. Sonstige Wertpapiere", {}},
        {B, BIV, BIV, {"IV. Kassenbestand, Guthaben b. Kreditinstituten, Postgiro"}},
        {"C. Rechnungsabgrenzungsposten", nullptr, nullptr, {}},
    };
    return rows;
}

// BerechneBilanz addresses two rows here by index from 0: 8 is "V.
// Jahresüberschuß/Jahresfehlbetrag", replaced by the computed profit, and 20 is "8. Sonstige
// Verbindlichkeiten", which takes the owed VAT. The rows of group C have an empty subgroup and so
// print no subgroup heading.
const std::vector<Position>& Passiva()
{
    static const char* A = "A. Eigenkapital";
    static const char* B = zlv::cp1252<"B. Rückstellungen">;
    static const char* C = "C. Verbindlichkeiten";
    static const char* III = zlv::cp1252<"III. Gewinnrücklagen">;
    static const char* BII = zlv::cp1252<"II. Rückstellungen">;
    static const std::vector<Position> rows = {
        {A, "I. Kapital", "Ausstehende Einlagen auf das gezeichnete Kapital", {}},
        {A, "I. Kapital", "Einlagen/Entnahmen", {}},
        {A, zlv::cp1252<"II. Kapitalrücklagen">, zlv::cp1252<"II. Kapitalrücklagen">, {}},
        {A, III, zlv::cp1252<"1. Gesetzliche Rücklagen">, {zlv::cp1252<"1. gesetzliche Rücklagen">}},
        {A, III, zlv::cp1252<"2. Rücklagen für eigene Anteile">, {}},
        {A, III, zlv::cp1252<"3. Satzungsmäßige Rücklagen">, {zlv::cp1252<"3. satzungsmäßige Rücklagen">}},
        {A, III, zlv::cp1252<"4. Andere Gewinnrücklagen">, {zlv::cp1252<"4. andere Gewinnrücklagen">}},
        {A, "IV. Gewinn- und Verlustvortrag", "IV. Gewinn- und Verlustvortrag", {}},
        {A, zlv::cp1252<"V. Jahresüberschuß/Jahresfehlbetrag">, zlv::cp1252<"V. Jahresüberschuß/Jahresfehlbetrag">, {}},
        {B, zlv::cp1252<"I. Sonderposten mit Rücklageanteil">, zlv::cp1252<"I. Sonderposten mit Rücklageanteil">, {}},
        {B, BII, zlv::cp1252<"1. Rückstellungen für Pensionen und ähnliche Verpflichtungen">, {}},
        {B, BII, zlv::cp1252<"2. Steuerrückstellungen">, {}},
        {B, BII, zlv::cp1252<"3. sonstige Rückstellungen">, {zlv::cp1252<"3. sonstige Rückstellungenn">}},
        {C, "", "1. Anleihen", {}},
        {C, "", zlv::cp1252<"2. Verbindlichkeiten gegenüber Kreditinstituten">, {}},
        {C, "", "3. erhaltene Anzahlungen auf Bestellungen", {}},
        {C, "", "4. Verbindlichkeiten aus Lieferungen u. Leistungen", {}},
        {C, "", "5. Verbindlichkeiten aus Annahme gezeichneter Wechsel und Ausstellung eigener Wechsel",
         {"5. Verb. aus Annahme gez. Wechsel und Ausstellung eig. Wechsel"}},
        {C, "", zlv::cp1252<"6. Verbindlichkeiten gegenüber verbundenen Unternehmen">, {}},
        {C, "", zlv::cp1252<"7. Verbindlichkeiten gegenüber Unternehmen, mit denen ein Beteiligungsverhältnis besteht">,
         {"7. Verbindl. geg. Unternehmen. mit denen ein Beteili.verh. best"}},
        {C, "", "8. Sonstige Verbindlichkeiten", {"8. sonstige Verbindlichkeiten"}},
        {"D. Rechnungsabgrenzungsposten", nullptr, nullptr, {}},
    };
    return rows;
}

// These texts are both the printed row and the key compared with the template's GUV field,
// ignoring case. Indexes 8 to 14, "Raumkosten" to "Verschiedene betriebliche Kosten", are printed
// indented, so the order must stay in step with that range.
const std::vector<const char*>& GuvNames()
{
    static const std::vector<const char*> names = {
        zlv::cp1252<"Umsatzerlöse">, zlv::cp1252<"Bestandsveränderungen fertige/unfertige Erzeugnisse">, "Aktivierte Eigenleistungen",
        zlv::cp1252<"Sonstige betriebliche Erträge">, "Materialaufwand", "Personalaufwand", "Abschreibungen",
        "Andere betriebliche Aufwendungen", "Raumkosten", zlv::cp1252<"Versicherungen, Beiträge und Abgaben">,
        "Reparaturen und Instandhaltungen", "Fahrzeugkosten", "Werbe- und Reisekosten", "Kosten der Warenabgabe",
        "Verschiedene betriebliche Kosten", "Sonstige betriebliche Aufwendungen", zlv::cp1252<"Erträge aus Beteiligungen">,
        zlv::cp1252<"Erträge aus anderen Wertpapieren u. Ausleihungen">, zlv::cp1252<"Sonstige Zinsen und ähnliche Erträge">,
        "Abschreibungen auf Finanzanlagen u. Wertpapiere des UV", zlv::cp1252<"Zinsen und ähnliche Aufwendungen">,
        zlv::cp1252<"Außerordentliche Erträge">, zlv::cp1252<"Außerordentliche Aufwendungen">,
    };
    return names;
}

// One account's assignment from the template. An empty text means no position in that column; an
// account may have both aktiva and passiva, and its balance can then show on the side that fits
// its sign.
struct TBilanzDaten {
    std::string aktiva, passiva, guv, context;
};

bool g_mappingLoaded = false;
std::unordered_map<int, TBilanzDaten> g_mapping;

// The whole text must agree apart from case; there is no partial match. An entry "3. sonstige
// Rückstellungenn", for example, reaches its Passiva row only through the accepted list.
bool Matches(const Position& p, const std::string& text)
{
    if (!p.text) return false;
    if (zlv::equalsNoCase(text, p.text)) return true;
    for (const char* other : p.accepted)
        if (zlv::equalsNoCase(text, other)) return true;
    return false;
}

std::string Amount(Cents cents) { return zelvaro::FormatNumber(static_cast<double>(cents) / 100.0, 2, true, true); }

} // namespace

// Both are reset together: with the flag left set, LoadBilanzMapping would return true at once and
// the accounts would be looked up in an empty map.
void ResetBilanzMapping()
{
    g_mapping.clear();
    g_mappingLoaded = false;
}

bool LoadBilanzMapping(std::string& error)
{
    if (g_mappingLoaded) return true;
    const char* kFile = "bilanz_skr03.dbd";
    std::string path = GetDataSubPath(theGlobal.m_VorlagenName) + "/" + kFile;
    KORVAX_DB db = theKorvaxApi.OpenDB(path.c_str());
    if (!db) {
        path = TemplateSourceFolder() + "Vorlagen/" + kFile;
        db = theKorvaxApi.OpenDB(path.c_str());
    }
    if (!db) {
        error = zlv::cp1252<"Die Installation ist unvollständig.\nDie Vorlage \"bilanz_skr03.dbd\" fehlt oder kann nicht "
                "gelesen werden.">;
        return false;
    }
    // Filled locally and moved to g_mapping only once it has entries, so a template without any
    // leaves the shared state as it was.
    std::unordered_map<int, TBilanzDaten> mapping;
    {
        zlv::IdList list;
        zlv::ListEntries(db, nullptr, list, 3);
        auto text = [&](int field, int32_t id) {
            const char* value = theKorvaxApi.GetData(db, field, id, 1, 0);
            return std::string(value ? value : "");
        };
        for (int32_t id : list) {
            const int key = static_cast<int>(zlv::ReadInteger(text(0, id)));
            // If two records name the same account, the one listed later replaces the earlier one
            // as a whole; their texts are not merged.
            mapping[key] = {text(4, id), text(5, id), text(6, id), text(2, id)};
        }
    }
    theKorvaxApi.CloseDB(db);
    if (mapping.empty()) {
        error = zlv::cp1252<"Die Vorlage \"bilanz_skr03.dbd\" enthält keine Zuordnungen.">;
        return false;
    }
    g_mapping = std::move(mapping);
    g_mappingLoaded = true;
    return true;
}

std::string BilanzLeftOutText(const std::vector<BilanzLeftOut>& leftOut)
{
    if (leftOut.empty()) return {};
    std::string text = "Die Konten folgender Posten stehen auf der anderen Seite der Bilanz und sind darum mit 0,00 "
                       "ausgegeben:\n";
    for (const BilanzLeftOut& l : leftOut) text += "\n" + l.position + ": " + Amount(l.amount);
    return text;
}

BilanzResult BerechneBilanz(int variant, std::time_t from, std::time_t to, const BilanzOptions& options)
{
    BilanzResult result;
    KORVAX_DB table = theGlobal.m_dbBilanz;
    // Emptied before the mapping is loaded, so that after a failed load the table holds no rows of
    // an earlier period beside the error message.
    theKorvaxApi.EmptyData(table, 1);
    if (!LoadBilanzMapping(result.error)) return result;

    // Profit: the BWA lines of the period.
    g_EAListe.clear();
    g_SonstigeListe.clear();
    // The end of the period goes in before its start. The report type is 21 plus the variant, so
    // variant 2 asks for type 23. Income and expense lines are then added alike, which gives a
    // profit only if expenses come with a negative sign.
    BerechneEinnahmenAusgaben(to, from, nullptr, nullptr, 21 + variant, true, -1, false);
    Cents profit = 0;
    for (const TEASorter& line : g_EAListe) profit += line.Betrag;

    // Balances (Soll minus Haben, side amounts, by the saved numbers) and
    // the VAT of the period: Haben-side VAT is owed, Soll-side VAT claimed.
    std::map<int, Cents> balances;
    Cents vat = 0;
    {
        // Cancelled bookings are left out, and both ends of the period count: a booking dated
        // exactly on the first or last day is included.
        std::string filter = VariantFilter(variant);
        filter += " and \\eval{STORNO|=|0} and \\eval{BELEGDATUM|>=|" + zlv::FormatDateDMY(from) +
                  "} and \\eval{BELEGDATUM|<=|" + zlv::FormatDateDMY(to) + "}";
        zlv::IdList bookings;
        zlv::ListBookings(filter.c_str(), bookings);
        for (int32_t id : bookings) {
            CBuchung b;
            // A booking that cannot be read is skipped as a whole, so it changes neither the
            // balances nor the VAT.
            if (!ReadPosting(b, id,
                             {CBuchung::SOLL_NETTO, CBuchung::HABEN_NETTO, CBuchung::UST_SOLL, CBuchung::UST_HABEN,
                              CBuchung::SOLLKONTO_NUMMER_SICHERUNG, CBuchung::HABENKONTO_NUMMER_SICHERUNG}))
                continue;
            // A booking with 100,00 net on both sides adds 10000 to the Soll account and takes
            // 10000 from the Haben account; with UST_HABEN 19,00 and no UST_SOLL, vat grows by
            // 1900. An account seen for the first time starts at 0.
            balances[static_cast<int>(zlv::ReadInteger(b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]))] +=
                ToCents(b[CBuchung::SOLL_NETTO]);
            balances[static_cast<int>(zlv::ReadInteger(b[CBuchung::HABENKONTO_NUMMER_SICHERUNG]))] -=
                ToCents(b[CBuchung::HABEN_NETTO]);
            vat += ToCents(b[CBuchung::UST_HABEN]) - ToCents(b[CBuchung::UST_SOLL]);
        }
    }
    // Adds up the signed balances of the accounts whose template entry satisfies take. An account
    // with a balance but no entry enters no position and no GUV line.
    auto sumOf = [&](auto&& take) {
        Cents sum = 0;
        for (const auto& [nummer, balance] : balances) {
            const auto entry = g_mapping.find(nummer);
            if (entry != g_mapping.end() && take(entry->second)) sum += balance;
        }
        return sum;
    };

    auto row = [&](const std::string& text, const std::string& amount, const char* format) {
        const int32_t id = theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        if (id < 0) return;
        theKorvaxApi.SetData(table, 0, text.c_str(), id, 0, nullptr, nullptr);
        theKorvaxApi.SetData(table, 1, amount.c_str(), id, 0, nullptr, nullptr);
        if (format) theKorvaxApi.SetData(table, 2, format, id, 0, nullptr, nullptr);
    };
    auto side = [&](const std::vector<Position>& rows, bool aktiva) {
        std::string lastGroup, lastSubgroup;
        Cents total = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const Position& p = rows[r];
            if (p.group && *p.group && lastGroup != p.group) {
                row("", "", nullptr);
                row(p.group, "", "0,1;1,1");
                lastGroup = p.group;
            }
            // lastSubgroup is not cleared when the group changes, so the last subgroup of one
            // group and the first of the next need different texts; otherwise the second heading
            // would be missing.
            if (p.subgroup && *p.subgroup && lastSubgroup != p.subgroup) {
                row(std::string("\t") + p.subgroup, "", "0,1;1,1");
                lastSubgroup = p.subgroup;
            }
            auto inPosition = [&](const TBilanzDaten& d) {
                return Matches(p, aktiva ? d.aktiva : d.passiva) &&
                       (!p.context || zlv::equalsNoCase(d.context, p.context));
            };
            const Cents sum = sumOf(inPosition);
            // Balances are Soll minus Haben, so Passiva positions normally sum to a negative
            // number and are turned round here: -500000 becomes 5.000,00.
            Cents amount = aktiva ? sum : -sum;
            if (amount < 0) {
                // Shown as 0,00. What accounts with a position on the other
                // side hold shows there; the rest is named in the warning.
                const Cents unshown = sumOf([&](const TBilanzDaten& d) {
                    // An account at -30000 with only an Aktiva position is reported as -300,00.
                    // With a Passiva position as well it stays out of unshown, since the Passiva
                    // pass turns the same balance into +30000.
                    return inPosition(d) && (aktiva ? d.passiva : d.aktiva).empty();
                });
                if (unshown != 0)
                    result.leftOut.push_back({std::string(aktiva ? "Aktiva: " : "Passiva: ") + (p.text ? p.text : ""),
                                              aktiva ? unshown : -unshown});
                amount = 0;
            }
            // VAT and profit are put in after negative sums were set to 0, so that step cannot
            // swallow them. At most one VAT line applies: UST_HABEN 19,00 against UST_SOLL 57,00
            // gives vat -3800, which adds 38,00 here; a positive vat goes to the liabilities
            // instead.
            if (aktiva && r == 21 && vat < 0) amount += -vat;
            if (!aktiva && r == 20 && vat > 0) amount += vat;
            // Replaces whatever the accounts gave for this row rather than adding to it. A loss
            // stays negative here and lowers the total.
            if (!aktiva && r == 8) amount = profit;
            row(std::string("\t\t") + (p.text ? p.text : ""), Amount(amount), nullptr);
            // The total follows the printed amounts, so a position shown as 0,00 counts as 0 and
            // the two sides can differ because of it.
            total += amount;
        }
        return total;
    };

    if (options.bilanz) {
        row("Aktiva:", "", "0,1");
        result.aktiva = side(Aktiva(), true);
        row("Summe Aktiva", Amount(result.aktiva), "0,1;1,5");
        row("", "", "0,32");
        row("Passiva:", "", "0,1");
        result.passiva = side(Passiva(), false);
        row("Summe Passiva", Amount(result.passiva), "0,1;1,5");
    }
    if (options.bilanz && options.guv) row("", "", "0,32");
    if (options.guv) {
        row("GUV:", "", "0,1");
        const std::vector<const char*>& names = GuvNames();
        for (size_t i = 0; i < names.size(); ++i) {
            // Income accounts have Haben balances, so the sign is turned: income shows positive,
            // costs negative, and result.guv is their plain sum. It is worked out from the
            // template's GUV texts, separately from the profit in the Passiva, and the two are not
            // compared.
            const Cents amount = -sumOf([&](const TBilanzDaten& d) { return zlv::equalsNoCase(d.guv, names[i]); });
            row((i >= 8 && i <= 14 ? "\t" : "") + std::string(names[i]), Amount(amount), nullptr);
            result.guv += amount;
        }
        row("", "", nullptr);
        // The word carries the sign and the amount prints without it: -12345 gives "Verlust" with
        // 123,45. result.guv itself keeps the sign, and exactly 0 counts as "Gewinn".
        row(result.guv >= 0 ? "Gewinn" : "Verlust", Amount(result.guv < 0 ? -result.guv : result.guv), "0,1;1,5");
    }
    result.ok = true;
    return result;
}

} // namespace zelvaro::reports
