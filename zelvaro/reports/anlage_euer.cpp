// The "Ausfüllhilfe Anlage EÜR": every account with movements in one
// business year, grouped by the form line it is assigned to, with a sum per
// line, and the accounts without assignment after them, into "eür.dbd".

#include <algorithm>
#include <cstdio>

#include "platform/cp1252_literal.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/anlage_euer.h"
#include "zelvaro/reports/evaluations.h"

namespace zelvaro::reports {

std::vector<TAnlageEURSorter> g_AnlageEURListe;

namespace {

constexpr int kEuerZuordnung = 26;  // field of the accounts table

void Insert(std::vector<TAnlageEURSorter>& list, const TAnlageEURSorter& element)
{
    list.insert(std::upper_bound(list.begin(), list.end(), element), element);
}

} // namespace

void BerechneAnlageEUR(int year, int variant)
{
    const std::string from = "1.1." + std::to_string(year), to = "31.12." + std::to_string(year);
    std::vector<CKontenInfo> records;
    BerechneKontenInfo(records, variant, from, to, -1, false, true, false);

    g_AnlageEURListe.clear();
    auto take = [&](int nummer, const CKontenInfo& record) {
        const bool known = std::any_of(g_AnlageEURListe.begin(), g_AnlageEURListe.end(),
                                       [&](const TAnlageEURSorter& e) { return e.Kontonummer == nummer; });
        if (known) return;
        std::time_t date = 0;
        const bool dated = zlv::ParseDateDMY(record.Datum, date);
        // An account the year's chart does not hold has no form line.
        int line = 0;
        const int32_t id = FindKontoId(nummer, dated ? &date : nullptr);
        if (id >= 0) {
            const char* value =
                theKorvaxApi.GetData(theGlobal.GetKontenDB(dated ? &date : nullptr), kEuerZuordnung, id, 1, 0);
            line = value ? static_cast<int>(zlv::ReadInteger(value)) : 0;
        }
        Insert(g_AnlageEURListe, {line, nummer, 0});
    };
    // The counter account of every line, and the line's own account: a VAT
    // account (1776 of a sale) is the counter account of none of its lines.
    // The account list holds the records' lines in the records' order.
    for (size_t i = 0; i < records.size(); ++i) {
        take(static_cast<int>(zlv::ReadInteger(records[i].Gegenkonto)), records[i]);
        if (i < g_KontoListe.size()) take(g_KontoListe[i].Nummer, records[i]);
    }

    std::vector<TAnlageEURSorter> unassigned;
    for (size_t i = 0; i < g_AnlageEURListe.size();) {
        TAnlageEURSorter& element = g_AnlageEURListe[i];
        std::vector<CKontenInfo> lines;
        BerechneKontenInfo(lines, variant, from, to, element.Kontonummer, false, false, false);
        Cents brutto = 0, netto = 0;
        for (const CKontenInfo& l : lines) {
            brutto += l.Brutto;
            netto += l.Netto;
        }
        if (element.Zeile != 0) {
            element.Betrag = netto;
            ++i;
        } else {
            element.Betrag = brutto;
            unassigned.push_back(element);
            g_AnlageEURListe.erase(g_AnlageEURListe.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    KORVAX_DB table = theGlobal.m_dbEuer;
    theKorvaxApi.EmptyData(table, 1);
    auto add = [&]() { return theKorvaxApi.AddRecord(table, -2, nullptr, 0, nullptr, -1, 0, nullptr); };
    auto set = [&](int32_t id, int field, const std::string& value) {
        theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
    };
    set(add(), 3, "32, Konten mit Zuordnung:");
    for (size_t i = 0; i < g_AnlageEURListe.size();) {
        const int line = g_AnlageEURListe[i].Zeile;
        Cents total = 0;
        for (; i < g_AnlageEURListe.size() && g_AnlageEURListe[i].Zeile == line; ++i) {
            const int32_t id = add();
            set(id, 0, std::to_string(g_AnlageEURListe[i].Kontonummer));
            set(id, 1, CentsText(g_AnlageEURListe[i].Betrag));
            total += g_AnlageEURListe[i].Betrag;
        }
        const int32_t sum = add();
        set(sum, 3, "0,1;1,1;2,1");
        set(sum, 1, CentsText(total));
        set(sum, 2, std::to_string(line));
        add();
    }
    if (!unassigned.empty()) {
        set(add(), 3, "32, Konten ohne Zuordnung:");
        for (const TAnlageEURSorter& element : unassigned) {
            const int32_t id = add();
            set(id, 0, std::to_string(element.Kontonummer));
            set(id, 1, CentsText(element.Betrag));
        }
    }
}

std::string AnlageEURRefusal(int variant, std::time_t start, std::time_t end)
{
    if (zlv::YearOf(start) != zlv::YearOf(end))
        return "Bitte wählen Sie im Zeitfilter ein einzelnes Wirtschaftsjahr aus."_cp1252;
    if (variant == 2 && zlv::YearOf(start) >= 2007)
        return "Diese Ausgabe ist noch nicht verfügbar.\nDie Ausgabe wird in einem der nächsten kostenlosen "
               "Updates möglich sein."_cp1252;
    return {};
}

} // namespace zelvaro::reports
