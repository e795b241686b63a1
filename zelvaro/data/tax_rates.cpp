// Tax rates by date and the automatic VAT accounts.
#include <cmath>
#include <cstdio>

#include "zelvaro/base/money.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace {

// Field numbers in the tax rate table: an entry holds two rates, and VALID1 dates RATE1 as VALID2
// dates RATE2.
enum RateField { RATE1 = 3, RATE2 = 4, VALID1 = 5, VALID2 = 6 };

// NULL from the engine becomes an empty text, so callers test for a missing value with empty().
std::string Stored(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

// The start of the day a stored valid-from text names, when it lies at or
// before the reference time; false for a text that is empty, not three
// parts, no real date, or later.
bool ValidFrom(const std::string& text, std::time_t reference, std::time_t& start)
{
    if (text.empty()) return false;
    int part[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = text.find('.', pos);
        // The first two parts must end in a dot, and the third takes the rest of the text:
        // 1.7.2020 gives 1, 7 and 2020.
        if (i < 2 && dot == std::string::npos) return false;
        const std::string piece = text.substr(pos, i < 2 ? dot - pos : std::string::npos);
        part[i] = static_cast<int>(zlv::ReadInteger(piece));
        pos = dot + 1;
    }
    if (!zlv::MakeLocalDate(part[0], part[1], part[2], start)) return false;
    // start can hold a date even when the result is false, so GetSteuersatz compares the two
    // starts only after both calls gave true.
    return start <= reference;
}

bool SameRounded(double a, double b) { return zlv::SameAmountText(a, b); }

} // namespace

// Takes the rate whose start is the latest one not after the reference time, which is now when
// date is NULL. With starts 1.1.2007 and 1.7.2020, a date in June 2020 leaves only the first valid
// and gives RATE1; in August both are valid and the later start gives RATE2. Equal starts give
// RATE1.
double CGlobal::GetSteuersatz(int32_t id, const std::time_t* date, bool* found) const
{
    KORVAX_DB table = m_dbSteuersaetze;
    const std::string rate1 = Stored(table, RATE1, id), rate2 = Stored(table, RATE2, id);
    const std::time_t reference = date ? *date : std::time(nullptr);
    std::time_t from1 = 0, from2 = 0;
    const bool has1 = ValidFrom(Stored(table, VALID1, id), reference, from1);
    const bool has2 = ValidFrom(Stored(table, VALID2, id), reference, from2);
    // found may be NULL. It lets a caller tell a real rate of 0 from no valid rate, as both return
    // 0.
    auto result = [&](bool f, double value) {
        if (found) *found = f;
        return value;
    };
    if (rate1.empty() && rate2.empty()) return result(false, 0);
    if (!has1 && !has2) return result(false, 0);
    if (has1 && !has2) return result(true, zlv::ReadNumber(rate1));
    if (!has1 && has2) return result(true, zlv::ReadNumber(rate2));
    return result(true, from2 > from1 ? zlv::ReadNumber(rate2) : zlv::ReadNumber(rate1));
}

// Returns the first match in list order, so of two entries with the same rate the earlier one
// wins; -1 means no match or no readable list.
int32_t CGlobal::FindSteuersatz(double percent, const std::time_t* date) const
{
    KORVAX_DB table = m_dbSteuersaetze;
    zlv::IdList list;
    if (!zlv::ListEntries(table, nullptr, list)) return -1;
    const double wanted = zlv::Round2(percent);
    for (int32_t id : list) {
        bool match = false;
        // Zero is looked up as of now, whatever date was passed. GetSteuersatz also returns 0 for
        // an entry without a valid rate, so such an entry matches too.
        if (SameRounded(wanted, 0)) {
            match = SameRounded(GetSteuersatz(id, nullptr), 0);
        } else if (!date) {
            // Without a date either rate of the entry may match, whatever its valid-from day. The
            // test for empty keeps a missing rate from being read as a number.
            const std::string rate1 = Stored(table, RATE1, id), rate2 = Stored(table, RATE2, id);
            match = (!rate1.empty() && SameRounded(zlv::ReadNumber(rate1), wanted)) ||
                    (!rate2.empty() && SameRounded(zlv::ReadNumber(rate2), wanted));
        } else {
            match = SameRounded(GetSteuersatz(id, date), wanted);
        }
        if (match) return id;
    }
    return -1;
}

bool IsUstAutomatikKonto(const std::string& nummer)
{
    // A nonzero KONTENRAHMEN_FIRMA switches the fixed account numbers off, here and in
    // GetSteuerautomatikKonto.
    if (zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) != 0) return false;
    const long n = zlv::ReadInteger(nummer);
    // These are the numbers the switch in GetSteuerautomatikKonto chooses from, so both places
    // change together. The loop below counts to 8, the length of each list.
    static const long kSkr03[] = {1570, 1571, 1575, 1576, 1770, 1771, 1775, 1776};
    static const long kSkr04[] = {1400, 1401, 1405, 1406, 3800, 3801, 3805, 3806};
    const long* list = zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) == 0 ? kSkr03 : kSkr04;
    for (int i = 0; i < 8; ++i)
        if (list[i] == n) return true;
    return false;
}

namespace {

// Accounts whose bookings carry their VAT on both sides (intra-EU
// acquisitions and the like), whatever the booking's tax rate.
struct SpecialGroup {
    // An initializer_list does not own its numbers. They last here because the table below is
    // brace-initialised at namespace scope, which keeps the arrays alive as long as the table.
    std::initializer_list<long> skr03Numbers, skr04Numbers;
    const char *account03, *account04, *second03, *second04;
    // 1900 means 19.00 percent and 700 means 7.00 percent.
    int64_t rateHundredths;  // the tax is this rate on the gross amount
    bool negate;
};
const SpecialGroup kSpecialGroups[] = {
    {{3120, 3125, 3425, 3440}, {5920, 5925, 5425, 5440}, "1774", "3804", "1574", "1404", 1900, true},
    {{3420}, {5420}, "1772", "3802", "1572", "1402", 700, true},
    {{3140, 3145, 3435}, {5940, 5945, 5435}, "1774", "3804", nullptr, nullptr, 1900, false},
};

} // namespace

bool IsSteuerautomatikSonderkonto(long nummer) { return IsSteuerautomatikSonderkonto(nummer, theGlobal.IsSKR03()); }

bool IsSteuerautomatikSonderkonto(long nummer, bool skr03)
{
    for (const SpecialGroup& g : kSpecialGroups)
        for (long n : skr03 ? g.skr03Numbers : g.skr04Numbers)
            if (n == nummer) return true;
    return false;
}

// When the result is false, id keeps the caller's value, although kind and nummer may already be
// set. secondNummer and secondId are written only for a group with a second account, so the caller
// must give them starting values.
bool GetSteuerautomatikKonto(CBuchung& booking, std::string& nummer, int32_t& id, double& tax, int& kind,
                             bool& special, std::string& secondNummer, int32_t& secondId)
{
    special = false;
    int k = 2;
    int side = GetBuchungsart(booking, nullptr, &k);
    nummer.clear();
    tax = 0;
    const double rate = zlv::Round2(zlv::ReadNumber(booking[CBuchung::STEUERSATZ_IN_PROZENT]));
    // If GetBuchungsart leaves the side at 2, the VAT amount that is above zero settles it:
    // UST_HABEN gives 0, UST_SOLL gives 1. With neither, it stays 2.
    if (side == 2 && rate > 0) {
        if (zlv::ReadNumber(booking[CBuchung::UST_HABEN]) > 0) {
            k = 0;
            side = 0;
        } else if (zlv::ReadNumber(booking[CBuchung::UST_SOLL]) > 0) {
            k = 1;
            side = 1;
        }
    }
    kind = k;
    if (zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) != 0) return false;

    int rateClass = -1; // 0 = other rate above 0
    if (SameRounded(rate, 7)) rateClass = 7;
    else if (SameRounded(rate, 16)) rateClass = 16;
    else if (SameRounded(rate, 19)) rateClass = 19;
    else if (rate > 0) rateClass = 0;
    const bool skr03 = zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) == 0;
    // A kind still at 2 counts as input, like 1; only 0 picks the other accounts.
    const bool input = k != 0;
    std::string standard;
    // 19 percent gives 1576 or 1776 under SKR03, and a rate such as 5 falls in class 0 and gives
    // 1570 or 1770. A rate of 0 leaves standard empty, so only a special group can then yield an
    // account.
    switch (rateClass) {
    case 7: standard = skr03 ? (input ? "1571" : "1771") : (input ? "1401" : "3801"); break;
    case 16: standard = skr03 ? (input ? "1575" : "1775") : (input ? "1405" : "3805"); break;
    case 19: standard = skr03 ? (input ? "1576" : "1776") : (input ? "1406" : "3806"); break;
    case 0: standard = skr03 ? (input ? "1570" : "1770") : (input ? "1400" : "3800"); break;
    default: break;
    }

    // Accounts are looked up as of the booking's own date, or as of now when it has none.
    std::time_t date = std::time(nullptr);
    if (const std::time_t* d = booking.GetBelegdatum()) date = *d;
    const long haben = zlv::ReadInteger(booking[CBuchung::HABENKONTO_NUMMER_SICHERUNG]);
    const long soll = zlv::ReadInteger(booking[CBuchung::SOLLKONTO_NUMMER_SICHERUNG]);
    auto onAccount = [&](std::initializer_list<long> numbers) {
        for (long n : numbers)
            if (n == haben || n == soll) return true;
        return false;
    };
    const bool isSkr03 = theGlobal.IsSKR03();
    const int64_t gross = zelvaro::ParseCents(booking[CBuchung::BRUTTO_BETRAG]);
    // Runs before the standard account is tried, so a group account on either side wins at any
    // rate. If the two sides fall in different groups, the earlier table row counts.
    for (const SpecialGroup& g : kSpecialGroups) {
        if (!onAccount(isSkr03 ? g.skr03Numbers : g.skr04Numbers)) continue;
        special = true;
        nummer = isSkr03 ? g.account03 : g.account04;
        id = FindKontoByNummer(nummer, &date);
        if (const char* second = isSkr03 ? g.second03 : g.second04) {
            secondNummer = second;
            secondId = FindKontoByNummer(secondNummer, &date);
        }
        // The calculation runs in whole cents and is divided at the end: 100.00 is 10000 cents,
        // 19.00 percent of it is 1900 cents, and tax becomes 19.0.
        tax = static_cast<double>(zelvaro::TaxOnNet(gross, g.rateHundredths)) / 100.0;
        if (g.negate && side == 1) tax = -tax;
        return true;
    }
    nummer = standard;
    if (!standard.empty()) {
        int32_t found = -1;
        // found starts at -1 and is tested along with the result, so id is replaced only when the
        // account table really gave an entry.
        if (theKorvaxApi.HasDataMember(theGlobal.GetKontenDB(&date), 2, standard.c_str(), 0, 1, &found, -1) > 0 &&
            found != -1) {
            id = found;
            // The standard case takes the tax from the booking's own VAT columns instead of
            // computing it; the sum serves whichever column is filled, and side 1 turns the sign.
            tax = zlv::ReadNumber(booking[CBuchung::UST_SOLL]) + zlv::ReadNumber(booking[CBuchung::UST_HABEN]);
            if (side == 1) tax = -tax;
            return true;
        }
    }
    return false;
}
