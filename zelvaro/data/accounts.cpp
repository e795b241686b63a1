// Accounts by number and category, the usage counter, balances summed from
// the bookings, relinking saved account numbers and copying template accounts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace {

enum KontoField { NAME = 1, NUMMER = 2, KONTENTYP_ID = 4, STEUERSATZ_ID = 5, BENUTZUNGSGRAD = 19, NEU_ANGELEGT = 21 };

std::string Stored(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

bool EqualsAsciiNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

long long Cents(const std::string& text) { return std::llround(zlv::ReadNumber(text) * 100.0); }

} // namespace

int32_t FindKontoByNummer(const std::string& nummer, const std::time_t* date)
{
    int32_t id = -1;
    if (theKorvaxApi.HasDataMember(theGlobal.GetKontenDB(date), NUMMER, nummer.c_str(), 0, 0, &id, -1) <= 0) return -1;
    return id;
}

bool GetKontoName(const std::string& nummer, std::string& name, const std::time_t* date)
{
    name.clear();
    const int32_t id = FindKontoByNummer(nummer, date);
    if (id == -1) return false;
    name = Stored(theGlobal.GetKontenDB(date), NAME, id);
    return true;
}

bool GetKontoNummer(int32_t id, std::string& nummer, const std::time_t* date)
{
    nummer = Stored(theGlobal.GetKontenDB(date), NUMMER, id);
    return !nummer.empty();
}

int32_t GetKontoKategorie(const std::string& nummer, const std::time_t* date)
{
    const int32_t id = FindKontoByNummer(nummer, date);
    if (id == -1) return -1;
    int32_t parent = -1;
    CategoryInfo info = EmptyCategoryInfo();
    info.parent = &parent;
    if (!theKorvaxApi.GetCategoryInfo(theGlobal.GetKontenDB(date), id, &info)) return -1;
    return parent;
}

int32_t FindKategorie(const std::string& name, const std::time_t* date)
{
    KORVAX_DB table = theGlobal.GetKontenDB(date);
    zlv::IdList list;
    zlv::ListEntries(table, nullptr, list, 1);
    std::string buffer(4096, '\0');
    for (int32_t id : list) {
        CategoryInfo info = EmptyCategoryInfo();
        buffer.assign(4096, '\0');
        info.name = buffer.data();
        info.nameSize = 4096;
        if (!theKorvaxApi.GetCategoryInfo(table, id, &info)) continue;
        if (EqualsAsciiNoCase(buffer.c_str(), name)) return id;
    }
    return -1;
}

int32_t FindFinanzkontoKategorie(const std::time_t* date) { return FindKategorie("finanzkonto", date); }
int32_t FindAnlagenKategorie(const std::time_t* date) { return FindKategorie("anlageverm\xF6gen", date); }

void MarkBelegnummernKonten(KORVAX_DB konten, const std::vector<int32_t>& ids, std::vector<std::string>& texts)
{
    enum SeriesField { KURZBEZEICHNUNG = 1, SICHERE_GEGENKONTO = 6 };
    KORVAX_DB series = theGlobal.m_dbBelegnummern;
    zlv::IdList list;
    if (!konten || !series || !zlv::ListEntries(series, nullptr, list, 2, -2, true)) return;
    const size_t count = std::min(ids.size(), texts.size());
    for (int32_t s : list) {
        const std::string shortName = Stored(series, KURZBEZEICHNUNG, s);
        const std::string account = Stored(series, SICHERE_GEGENKONTO, s);
        if (shortName.empty() || account.empty()) continue;
        const long number = zlv::ReadInteger(account);
        for (size_t i = 0; i < count; ++i) {
            if (ids[i] < 0) continue;
            const std::string nummer = Stored(konten, NUMMER, ids[i]);
            if (!nummer.empty() && zlv::ReadInteger(nummer) == number) {
                texts[i] = shortName;
                break;
            }
        }
    }
}

void CGlobal::IncBenutzungsgrad(int32_t kontoId, const std::time_t* date)
{
    KORVAX_DB table = GetKontenDB(date);
    const long hits = zlv::ReadInteger(Stored(table, BENUTZUNGSGRAD, kontoId)) + 1;
    theKorvaxApi.SetData(table, BENUTZUNGSGRAD, std::to_string(hits).c_str(), kontoId, 0, nullptr, nullptr);
}

double CGlobal::GetKontoSaldo(int32_t konto, const std::string& from, const std::string& to, bool gross,
                              int32_t excludedId, double startSoll, double startHaben, bool byId, bool sideNet,
                              double* tax, int selection) const
{
    long long sollNet = 0, sollGross = 0, habenNet = 0, habenGross = 0;
    // The range reaches the engine only as dates this program formatted.
    std::time_t fromDate = 0, toDate = 0;
    const bool range = zlv::ParseDateDMY(from, fromDate) && zlv::ParseDateDMY(to, toDate);
    if (range) {
        char filter[512];
        if (byId)
            std::snprintf(filter, sizeof filter,
                          "(\\eval{HABENKONTO_NUMMER|=|%d|1} or \\eval{SOLLKONTO_NUMMER|=|%d|1}) and \\eval{INVALID|=|0}",
                          konto, konto);
        else
            std::snprintf(filter, sizeof filter,
                          "(\\eval{HABENKONTO_NUMMER_SICHERUNG|=|%d|0} or \\eval{SOLLKONTO_NUMMER_SICHERUNG|=|%d|0}) "
                          "and \\eval{INVALID|=|0}",
                          konto, konto);
        std::string text = filter;
        text += " and \\eval{BELEGDATUM|>=|" + zlv::FormatDateDMY(fromDate) + "} and \\eval{BELEGDATUM|<=|" +
                zlv::FormatDateDMY(toDate) + "}";
        if (selection == 0) text += " and \\eval{IM_STAPEL|=|0}";
        else if (selection == 1) text += " and \\eval{IM_STAPEL|=|1}";
        text += " and \\eval{STORNO|=|0}";

        zlv::IdList list;
        zlv::ListBookings(text.c_str(), list);
        const int sollField = byId ? CBuchung::SOLLKONTO_NAME : CBuchung::SOLLKONTO_NUMMER_SICHERUNG;
        const int habenField = byId ? CBuchung::HABENKONTO_NAME : CBuchung::HABENKONTO_NUMMER_SICHERUNG;
        // Only the fields the sums read (the account ids come with every read).
        std::vector<int> fields = {CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG};
        if (!byId) fields.insert(fields.end(), {CBuchung::SOLLKONTO_NUMMER_SICHERUNG, CBuchung::HABENKONTO_NUMMER_SICHERUNG});
        if (sideNet) fields.insert(fields.end(), {CBuchung::SOLL_NETTO, CBuchung::HABEN_NETTO});
        if (tax)
            fields.insert(fields.end(), {CBuchung::STEUERSATZ_IN_PROZENT, CBuchung::UST_SOLL, CBuchung::UST_HABEN,
                                         CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::SOLLKONTOTYP_SICHERUNG});
        for (int32_t id : list) {
            if (id == excludedId) continue;
            CBuchung b;
            if (!b.ReadSplitPart(id, fields)) continue;
            const bool onSoll = zlv::ReadInteger(b[sollField]) == konto;
            const bool onHaben = zlv::ReadInteger(b[habenField]) == konto;
            const long long brutto = Cents(b[CBuchung::BRUTTO_BETRAG]);
            const long long netto = Cents(b[CBuchung::NETTO_BETRAG]);
            // A booking with the account on both sides counts on both, so it
            // nets to zero on that account.
            if (onSoll) {
                sollNet += sideNet ? Cents(b[CBuchung::SOLL_NETTO]) : netto;
                sollGross += brutto;
                if (tax) *tax = sideNet ? zlv::ReadNumber(b[CBuchung::UST_SOLL]) : (brutto - netto) / 100.0;
            }
            if (onHaben) {
                habenNet += sideNet ? Cents(b[CBuchung::HABEN_NETTO]) : netto;
                habenGross += brutto;
                if (tax) *tax = sideNet ? zlv::ReadNumber(b[CBuchung::UST_HABEN]) : (brutto - netto) / 100.0;
            }
            if (tax && (onSoll || onHaben) && zlv::Round2(*tax) > 0) {
                int side = GetBuchungsart(b);
                if (side == 2 && zlv::Round2(zlv::ReadNumber(b[CBuchung::STEUERSATZ_IN_PROZENT])) > 0) {
                    if (zlv::ReadNumber(b[CBuchung::UST_HABEN]) > 0) side = 0;
                    else if (zlv::ReadNumber(b[CBuchung::UST_SOLL]) > 0) side = 1;
                }
                if (side == 1) *tax = -*tax;
            }
        }
    }
    const long long startS = std::llround(startSoll * 100.0), startH = std::llround(startHaben * 100.0);
    sollNet += startS;
    sollGross += startS;
    habenNet += startH;
    habenGross += startH;
    return static_cast<double>(gross ? sollGross - habenGross : sollNet - habenNet) / 100.0;
}

double CGlobal::GetKontoSaldoImZeitraum(int32_t konto, bool gross, int32_t excludedId, double startSoll,
                                        double startHaben, bool byId, bool sideNet, double* tax, int selection) const
{
    return GetKontoSaldo(konto, zlv::FormatDateDMY(m_Buchungszeitraum.m_Start),
                         zlv::FormatDateDMY(m_Buchungszeitraum.m_Ende), gross, excludedId, startSoll, startHaben, byId,
                         sideNet, tax, selection);
}

int GetBenutzteKonten(int selection, const std::string& from, const std::string& to, bool includeReversed,
                      std::vector<int>& out)
{
    out.clear();
    std::time_t fromDate = 0, toDate = 0;
    if (!zlv::ParseDateDMY(from, fromDate) || !zlv::ParseDateDMY(to, toDate)) return 0;
    std::string filter = selection == 0   ? "\\eval{IM_STAPEL|=|0} and \\eval{INVALID|=|0}"
                         : selection == 1 ? "\\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|0}"
                                          : "\\eval{INVALID|=|0}";
    if (!includeReversed) filter += " and \\eval{STORNO|=|0}";
    filter += " and \\eval{BELEGDATUM|>=|" + zlv::FormatDateDMY(fromDate) + "} and \\eval{BELEGDATUM|<=|" +
              zlv::FormatDateDMY(toDate) + "}";
    zlv::IdList list;
    zlv::ListBookings(filter.c_str(), list);
    std::set<int> numbers;
    for (int32_t id : list) {
        for (int field : {CBuchung::SOLLKONTO_NUMMER, CBuchung::HABENKONTO_NUMMER}) {
            const char* value = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, field, id, 0, 0);
            numbers.insert(static_cast<int>(zlv::ReadInteger(value ? value : "")));
        }
    }
    out.assign(numbers.begin(), numbers.end());
    return static_cast<int>(out.size());
}

int CGlobal::GetErstesBuchungsjahr() const
{
    const int32_t first = theKorvaxApi.Seek(m_dbBuchungen, -3, nullptr);
    if (first >= 0) {
        const char* text = theKorvaxApi.GetData(m_dbBuchungen, CBuchung::BELEGDATUM, first, 0, 0);
        std::time_t date = 0;
        if (text && zlv::ParseDateDMY(text, date)) return zlv::YearOf(date);
    }
    return static_cast<int>(zlv::ReadInteger(m_Einstellungen[CEinstellungen::WIRTSCHAFTSJAHR]));
}

void RelinkKontoIds(KORVAX_DB table, int pairs, const int* numberFields, const int* idFields, int yearField)
{
    zlv::IdList list;
    zlv::ListEntries(table, nullptr, list);
    for (int32_t id : list) {
        for (int i = 0; i < pairs; ++i) {
            const std::string number = Stored(table, numberFields[i], id);
            const std::string year = yearField == -1 ? "-1" : Stored(table, yearField, id);
            const long y = zlv::ReadInteger(year);
            KORVAX_DB konten = y == -1 ? theGlobal.GetKontenDB(nullptr) : y < 2007 ? theGlobal.m_dbKonten
                                                                                    : theGlobal.m_dbKonten07;
            int32_t found = -1;
            std::string newId = "-1";
            if (theKorvaxApi.HasDataMember(konten, NUMMER, number.c_str(), 0, 0, &found, -1) > 0 && found != -1)
                newId = std::to_string(found);
            if (zlv::ReadInteger(Stored(table, idFields[i], id)) != zlv::ReadInteger(newId))
                theKorvaxApi.SetData(table, idFields[i], newId.c_str(), id, 0, nullptr, nullptr);
        }
    }
}

bool CGlobal::CopyKontoFromTemplate(int32_t templateId, bool skr03, const std::vector<int>& fields, bool overwrite,
                                    int& updated, int& added, bool newFlag, KORVAX_DB source)
{
    if (!source) source = skr03 ? m_dbSkr03 : m_dbSkr04;
    const char* numberText = theKorvaxApi.GetData(source, NUMMER, templateId, 1, 1);
    const std::string number = numberText ? numberText : "";
    const char* taxText = theKorvaxApi.GetData(source, STEUERSATZ_ID, templateId, 1, 1);
    const long taxId = zlv::ReadInteger(taxText ? taxText : "");
    if (!theKorvaxApi.HasMember(m_dbSteuersaetze, static_cast<int32_t>(taxId))) return false;
    int32_t target = -1;
    if (theKorvaxApi.HasDataMember(m_dbKonten, NUMMER, number.c_str(), 0, 0, &target, -1) <= 0 || target == -1) {
        target = theKorvaxApi.AddRecord(m_dbKonten, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        if (target < 0) return false;
        ++added;
    } else if (!overwrite) {
        return false;
    } else {
        ++updated;
    }
    for (int field : fields)
        theKorvaxApi.SetData(m_dbKonten, field, Stored(source, field, templateId).c_str(), target, 0, nullptr, nullptr);
    theKorvaxApi.SetData(m_dbKonten, NEU_ANGELEGT, newFlag ? "1" : "0", target, 0, nullptr, nullptr);
    return true;
}
