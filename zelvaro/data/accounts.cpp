// Accounts by number and category, the usage counter, balances summed from
// the bookings, relinking saved account numbers and copying template accounts.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/cp1252_literal.h"
#include "zelvaro/base/money.h"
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
int32_t FindAnlagenKategorie(const std::time_t* date) { return FindKategorie("anlagevermögen"_cp1252, date); }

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

namespace {

// The part of a balance's filter after the account: valid bookings of the
// range and selection that are not reversed. The range reaches the engine
// only as dates this program formatted.
std::string BalanceFilterTail(std::time_t fromDate, std::time_t toDate, int selection)
{
    std::string text = " and \\eval{BELEGDATUM|>=|" + zlv::FormatDateDMY(fromDate) + "} and \\eval{BELEGDATUM|<=|" +
                       zlv::FormatDateDMY(toDate) + "}";
    if (selection == 0) text += " and \\eval{IM_STAPEL|=|0}";
    else if (selection == 1) text += " and \\eval{IM_STAPEL|=|1}";
    text += " and \\eval{STORNO|=|0}";
    return text;
}

struct BalanceSums {
    long long sollNet = 0, sollGross = 0, habenNet = 0, habenGross = 0;
};

// An account link as the engine's filter reads it for an equality with a
// number: empty is no account; digits without leading zeros (and at most one
// minus) are that number. Any other text is left to the engine (false).
bool ReadLinkedAccount(const std::string& text, long long& account, bool& none)
{
    none = text.empty();
    if (none) return true;
    size_t i = text[0] == '-' ? 1 : 0;
    const size_t digits = text.size() - i;
    if (digits == 0 || digits > 10 || (text[i] == '0' && digits > 1) || (i == 1 && text[i] == '0')) return false;
    account = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        account = account * 10 + (text[i] - '0');
    }
    if (text[0] == '-') account = -account;
    return true;
}

// The balances by record id of every account over one period, summed in one
// pass over the period's bookings when the first balance of that period and
// kind is asked, and kept for the balances asked after it (a report asking
// each account in turn, the booking form's two accounts) while the engine's
// data change count stays: any change of any data drops them.
//
// The pass lists the range's bookings with the balance filter's tail, led by
// a test of both account links that holds for every link the engine can read
// as a number (and for none). So the list succeeds exactly when every
// account's own list would: the account test of those lists then never fails,
// and each of their entries is evaluated as here. A booking of the pass
// counts for the accounts its two links name (a split part also for the
// side it takes from its main booking), as in those lists; anything
// the pass cannot read as the engine does leaves every balance to the
// account's own list.
class PeriodBalances {
public:
    struct Key {
        KORVAX_DB table = nullptr;
        std::time_t from = 0, to = 0;
        int selection = 0;
        bool sideNet = false;
        bool operator==(const Key&) const = default;
    };

    // The account's sums without the excluded booking; false when the caller
    // sums from the account's own list.
    bool Find(const Key& key, int32_t konto, int32_t excludedId, BalanceSums& out)
    {
        int64_t count = 0;
        if (!theKorvaxApi.DataChangeCount(count)) return false;
        if (!(key == key_) || count != count_) {
            Drop();
            key_ = key;
            count_ = count;
        }
        if (!built_) {
            built_ = true;
            usable_ = Build();
            int64_t after = 0;
            usable_ = usable_ && theKorvaxApi.DataChangeCount(after) && after == count_;
            if (!usable_) sums_.clear(), counted_.clear();
        }
        if (!usable_) return false;
        const auto found = sums_.find(konto);
        out = found != sums_.end() ? found->second : BalanceSums{};
        if (excludedId >= 0) {
            const auto it = std::find_if(counted_.begin(), counted_.end(),
                                         [&](const Counted& c) { return c.id == excludedId; });
            if (it != counted_.end() && it->Names(konto)) it->AddTo(konto, out, -1);
        }
        return true;
    }

private:
    // One counted booking: the accounts its links name (-1 none) and what it
    // adds on each side.
    struct Counted {
        int32_t id;
        long long links[2];
        long long soll, haben;
        long long sollNet, habenNet, gross;
        bool Names(long long konto) const { return links[0] == konto || links[1] == konto; }
        void AddTo(long long konto, BalanceSums& sums, int sign) const
        {
            // The account on both sides counts on both (nets to zero).
            if (soll == konto) {
                sums.sollNet += sign * sollNet;
                sums.sollGross += sign * gross;
            }
            if (haben == konto) {
                sums.habenNet += sign * habenNet;
                sums.habenGross += sign * gross;
            }
        }
    };

    void Drop()
    {
        built_ = usable_ = false;
        sums_.clear();
        counted_.clear();
    }

    bool Build()
    {
        std::string filter = "(\\eval{HABENKONTO_NUMMER|<>|0|1} or \\eval{HABENKONTO_NUMMER|=|0|1}) and "
                             "(\\eval{SOLLKONTO_NUMMER|<>|0|1} or \\eval{SOLLKONTO_NUMMER|=|0|1}) and "
                             "\\eval{INVALID|=|0}";
        filter += BalanceFilterTail(key_.from, key_.to, key_.selection);
        zlv::IdList list;
        if (key_.table != theGlobal.m_dbBuchungen || !zlv::ListBookings(filter.c_str(), list)) return false;
        std::vector<int> fields = {CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG, CBuchung::HABENKONTO_NUMMER,
                                   CBuchung::SOLLKONTO_NUMMER};
        if (key_.sideNet) fields.insert(fields.end(), {CBuchung::SOLL_NETTO, CBuchung::HABEN_NETTO});
        counted_.reserve(static_cast<size_t>(list.count));
        // One record for every booking: each field read below is read anew
        // (or completed from the main booking) by every successful read.
        CBuchung b;
        for (int32_t id : list) {
            if (!b.ReadSplitPart(id, fields)) continue;
            Counted c{};
            c.id = id;
            bool none[2] = {};
            if (!ReadLinkedAccount(b[CBuchung::HABENKONTO_NUMMER], c.links[0], none[0]) ||
                !ReadLinkedAccount(b[CBuchung::SOLLKONTO_NUMMER], c.links[1], none[1]))
                return false;
            // Balances are asked for record ids; no such id names a link
            // that is none, negative or beyond 32 bits.
            for (int i = 0; i < 2; ++i)
                if (none[i] || c.links[i] < 0 || c.links[i] > INT32_MAX) c.links[i] = -1;
            c.soll = zlv::ReadInteger(b[CBuchung::SOLLKONTO_NAME]);
            c.haben = zlv::ReadInteger(b[CBuchung::HABENKONTO_NAME]);
            // A split part counts for the side it takes from its main booking.
            if (b.IsSplit()) {
                if (c.links[0] < 0 && c.haben >= 0 && c.haben <= INT32_MAX) c.links[0] = c.haben;
                if (c.links[1] < 0 && c.soll >= 0 && c.soll <= INT32_MAX) c.links[1] = c.soll;
            }
            if (c.links[0] == c.links[1]) c.links[1] = -1;
            const long long netto = zelvaro::ParseCents(b[CBuchung::NETTO_BETRAG]);
            c.sollNet = key_.sideNet ? zelvaro::ParseCents(b[CBuchung::SOLL_NETTO]) : netto;
            c.habenNet = key_.sideNet ? zelvaro::ParseCents(b[CBuchung::HABEN_NETTO]) : netto;
            c.gross = zelvaro::ParseCents(b[CBuchung::BRUTTO_BETRAG]);
            for (long long link : c.links)
                if (link >= 0) c.AddTo(link, sums_[static_cast<int32_t>(link)], 1);
            counted_.push_back(c);
        }
        return true;
    }

    Key key_;
    int64_t count_ = 0;
    bool built_ = false, usable_ = false;
    std::unordered_map<int32_t, BalanceSums> sums_;
    std::vector<Counted> counted_;
};

PeriodBalances thePeriodBalances;

} // namespace

double CGlobal::GetKontoSaldo(int32_t konto, const std::string& from, const std::string& to, bool gross,
                              int32_t excludedId, double startSoll, double startHaben, bool byId, bool sideNet,
                              double* tax, int selection) const
{
    BalanceSums sums;
    // The range reaches the engine only as dates this program formatted.
    std::time_t fromDate = 0, toDate = 0;
    const bool range = zlv::ParseDateDMY(from, fromDate) && zlv::ParseDateDMY(to, toDate);
    // By record id and without the tax of the last booking, a balance may
    // come from the sums of the whole period.
    const bool fromPeriod = range && byId && !tax && konto >= 0 &&
                            thePeriodBalances.Find({m_dbBuchungen, fromDate, toDate, selection, sideNet}, konto,
                                                   excludedId, sums);
    if (range && !fromPeriod) {
        // Split parts are listed too: the side they take from their main
        // booking is empty in their own record.
        char filter[512];
        if (byId)
            std::snprintf(filter, sizeof filter,
                          "(\\eval{HABENKONTO_NUMMER|=|%d|1} or \\eval{SOLLKONTO_NUMMER|=|%d|1} or "
                          "\\eval{SPLITBUCHUNGS_ID|<>|-1|1}) and \\eval{INVALID|=|0}",
                          konto, konto);
        else
            std::snprintf(filter, sizeof filter,
                          "(\\eval{HABENKONTO_NUMMER_SICHERUNG|=|%d|0} or \\eval{SOLLKONTO_NUMMER_SICHERUNG|=|%d|0} or "
                          "\\eval{SPLITBUCHUNGS_ID|<>|-1|1}) and \\eval{INVALID|=|0}",
                          konto, konto);
        const std::string text = filter + BalanceFilterTail(fromDate, toDate, selection);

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
            const long long brutto = zelvaro::ParseCents(b[CBuchung::BRUTTO_BETRAG]);
            const long long netto = zelvaro::ParseCents(b[CBuchung::NETTO_BETRAG]);
            // A booking with the account on both sides counts on both, so it
            // nets to zero on that account.
            if (onSoll) {
                sums.sollNet += sideNet ? zelvaro::ParseCents(b[CBuchung::SOLL_NETTO]) : netto;
                sums.sollGross += brutto;
                if (tax) *tax = sideNet ? zlv::ReadNumber(b[CBuchung::UST_SOLL]) : (brutto - netto) / 100.0;
            }
            if (onHaben) {
                sums.habenNet += sideNet ? zelvaro::ParseCents(b[CBuchung::HABEN_NETTO]) : netto;
                sums.habenGross += brutto;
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
    sums.sollNet += startS;
    sums.sollGross += startS;
    sums.habenNet += startH;
    sums.habenGross += startH;
    return static_cast<double>(gross ? sums.sollGross - sums.habenGross : sums.sollNet - sums.habenNet) / 100.0;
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
