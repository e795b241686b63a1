// The UStVA figures: Kennzahl lines from the bookings and the value list.

#include "zelvaro/reports/ustva.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "zelvaro/base/money.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/report_types.h"

namespace zelvaro::reports {

namespace {

// Turns the bookings of a month or quarter into the numbered figures of the VAT return.
// UStVAPeriodOf checks the choice and makes the date texts, which BerechneUStVAKennzahlen puts
// into its booking filter. That pass gives each booking a Kennzahl from its account, rate and year
// and hands lines to AddAuswertungsZeile. BuildKennzahlWerte then turns such lines into parallel
// key and value texts, closing with 83, and WriteUStVAText stores them. Input tax travels through
// the lines as a negative amount and changes sign only when its text is made.
constexpr int kUmsatzsteuerPosition = 3;   // field of the accounts tables

bool OneOf(int k, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), k) != list.end(); }

// Kennzahlen of deductible input tax: their value is the tax, sign turned.
bool IsVorsteuer(int k) { return OneOf(k, {66, 61, 62, 67, 63, 64, 59, 69, 39}); }

// Lines whose amount is a tax: their value keeps the cents.
bool IsSteuerbetrag(int k) { return OneOf(k, {36, 80, 98, 96, 53, 74, 85, 65}); }

// Maps a base to the Kennzahl that reports its tax, or 0 when the tax gets no entry of its own.
int Partner(int k)
{
    switch (k) {
    case 35: return 36;
    case 76: return 80;
    case 95: return 98;
    case 94: return 96;
    case 52: return 53;
    case 73: return 74;
    case 84: return 85;
    default: return 0;
    }
}

// The tax of a Kennzahl taken from its floored base (cents): 0 when the
// line's own tax stands.
Cents RecomputedTax(int k, long long base)
{
    // The base counts whole euros, so multiplying by the percent gives cents directly: 1234 * 19 =
    // 23446, which is 234.46.
    switch (k) {
    case 81: case 89: return base * 19;
    case 51: case 97: return base * 16;
    case 86: case 93: return base * 7;
    default: return 0;
    }
}

// Must name the same Kennzahlen as the switch in RecomputedTax; one listed only here would get a
// tax of 0.
bool RecomputesTax(int k) { return OneOf(k, {81, 89, 51, 97, 86, 93}); }

Cents TaxOf(Cents amount, double rate) { return zelvaro::TaxOnNet(amount, zelvaro::RateHundredths(rate)); }

// Rounds towards minus infinity, where plain division would round towards zero: 199 cents give 1,
// -150 cents give -(249 / 100) = -2.
long long FloorEuros(Cents cents) { return cents >= 0 ? cents / 100 : -((-cents + 99) / 100); }

// Reads back the comma texts KennzahlBetrag makes, so that AddKennzahlWert can add to an entry
// already written.
Cents ParseValue(const std::string& text)
{
    std::string plain = text;
    std::replace(plain.begin(), plain.end(), ',', '.');
    return ToCents(plain);
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The date picks the accounts table, so an id must come from a lookup with the same date; no value
// counts as 0.
int AccountKennzahl(int32_t id, const std::time_t* date)
{
    const char* value = theKorvaxApi.GetData(theGlobal.GetKontenDB(date), kUmsatzsteuerPosition, id, 1, 0);
    return value ? static_cast<int>(zlv::ReadInteger(value)) : 0;
}

TEASorter Line(int k, Cents amount, Cents tax, int rateClass, double rate)
{
    TEASorter line;
    line.Gruppe = 0;
    line.Nummer = k;
    line.Steuerzeile = 0;
    // Betrag2 carries the net amount and Betrag the tax; BuildKennzahlWerte relies on this split.
    line.Betrag2 = amount;
    line.Betrag = tax;
    line.SteuerKlasse = rateClass;
    line.Steuersatz = rate;
    return line;
}

} // namespace

// Use the period only after a true result: the months are already set when a bad year is refused.
bool UStVAPeriodOf(const UStVAChoice& choice, UStVAPeriod& period, std::string& message)
{
    message.clear();
    switch (choice.kind) {
    case 0:
        if (choice.month < 0 || choice.month > 11) {
            message = "Ungültige Monatsauswahl!"_cp1252;
            return false;
        }
        period.firstMonth = period.lastMonth = choice.month + 1;
        break;
    case 1:
        if (choice.quarter < 0 || choice.quarter > 3) {
            message = "Ungültige Quartalsauswahl!"_cp1252;
            return false;
        }
        // Quarters count from 0, so choice 2 gives months 7 to 9.
        period.firstMonth = 3 * choice.quarter + 1;
        period.lastMonth = 3 * choice.quarter + 3;
        break;
    default:
        message = "Die Umsatzsteuervoranmeldung wird für einen Monat oder ein Quartal abgegeben."_cp1252;
        return false;
    }
    // The year reaches the filter and the data set: four digits only.
    std::string year = choice.year;
    const auto first = year.find_first_not_of(' '), last = year.find_last_not_of(' ');
    year = first == std::string::npos ? std::string() : year.substr(first, last - first + 1);
    if (year.size() != 4 || !AllDigits(year) || year[0] == '0') {
        message = "Bitte geben Sie das Jahr vierstellig ein, z.B. 2024.";
        return false;
    }
    period.year = year;
    period.from = "1." + std::to_string(period.firstMonth) + "." + year;
    // Day 31 for every month: the filter compares dates as numbers.
    period.to = "31." + std::to_string(period.lastMonth) + "." + year;
    return true;
}

int UStVARateClass(double rate)
{
    // Rounding to two decimals first lets the exact comparisons below hold for a rate with a tiny
    // binary error. Other positive rates share class 0; zero and negative rates give -1.
    const double r = zelvaro::RoundNumber(rate, 2);
    if (r == 7) return 1;
    if (r == 16) return 2;
    if (r == 19) return 3;
    if (r > 0) return 0;
    return -1;
}

void BerechneUStVAKennzahlen(const std::string& from, const std::string& to, int variant)
{
    g_EAListe.clear();
    g_SonstigeListe.clear();

    std::string filter = VariantFilter(variant);
    filter += " and \\eval{BELEGDATUM|>=|" + from + "} and \\eval{BELEGDATUM|<=|" + to + "}";
    filter += " and \\eval{STORNO|=|0}";

    zlv::IdList bookings;
    if (!zlv::ListBookings(filter.c_str(), bookings)) return;
    for (int32_t id : bookings) {
        CBuchung b;
        if (!ReadPosting(b, id,
                         {CBuchung::BELEGDATUM, CBuchung::BRUTTO_BETRAG, CBuchung::NETTO_BETRAG,
                          CBuchung::STEUERSATZ_IN_PROZENT, CBuchung::UST_SOLL, CBuchung::UST_HABEN,
                          CBuchung::HABENKONTO_NUMMER_SICHERUNG, CBuchung::SOLLKONTO_NUMMER_SICHERUNG,
                          CBuchung::HABENKONTOTYP_SICHERUNG, CBuchung::SOLLKONTOTYP_SICHERUNG}))
            continue;
        const double rate = zlv::ReadNumber(b[CBuchung::STEUERSATZ_IN_PROZENT]);
        const int rateClass = UStVARateClass(rate);
        const std::time_t* receipt = b.GetBelegdatum();
        // Without a receipt date the year is 0, which the year tests below treat as before 2007.
        const int year = receipt ? zlv::YearOf(*receipt) : 0;
        const std::string& sollNummer = b[CBuchung::SOLLKONTO_NUMMER_SICHERUNG];
        const std::string& habenNummer = b[CBuchung::HABENKONTO_NUMMER_SICHERUNG];

        std::string vatNummer, secondNummer;
        int32_t vatId = -1, secondId = -1;
        double vatTax = 0;
        int vatSide = 0;
        bool special = false;
        const bool automatic =
            GetSteuerautomatikKonto(b, vatNummer, vatId, vatTax, vatSide, special, secondNummer, secondId);

        int side = GetBuchungsart(b);
        std::string evaluated = side == 0 ? habenNummer : sollNummer;
        // For side 2 the debit account decides if it exists and carries a Kennzahl, otherwise the
        // credit account does. The sign then follows the side of the automatic VAT account, if
        // there is one.
        if (side == 2) {
            const int32_t sollId = FindKontoByNummer(sollNummer, receipt);
            evaluated = sollId >= 0 && AccountKennzahl(sollId, receipt) != 0 ? sollNummer : habenNummer;
            if (automatic) side = vatSide;
        }
        const int32_t account = FindKontoByNummer(evaluated, receipt);
        if (account < 0) continue;
        int k = AccountKennzahl(account, receipt);
        const Cents net = ToCents(b[CBuchung::NETTO_BETRAG]);

        if (OneOf(k, {41, 44, 49, 43, 48, 77, 91, 42, 60, 45, 66, 61, 62, 67, 63, 64, 59, 69, 39, 65})) {
            const bool taxLine = IsVorsteuer(k) || k == 65;
            // Side 1 turns the sign. A net of 100.00 under 66 becomes -10000 as amount and tax,
            // which BuildKennzahlWerte shows as 100,00.
            const Cents amount = side == 1 ? -net : net;
            AddAuswertungsZeile(Line(k, amount, taxLine ? amount : 0, rateClass, rate), true);
            continue;
        }
        // 97 is an intra-EU Kennzahl (below), not one of a rate.
        if (OneOf(k, {0, 51, 81, 86})) {
            // A rate Kennzahl that does not fit the year is dropped to 0, so the booking's own
            // rate chooses the number below.
            if ((k == 51 && year >= 2007) || (k == 81 && year < 2007)) k = 0;
            if (zelvaro::RoundNumber(rate, 0) > 0) {
                int number = k;
                Cents amount = net;
                // On side 1 the booking counts as input tax under 66, whatever rate Kennzahl the
                // account has.
                if (side == 1) {
                    number = 66;
                    amount = -net;
                } else if (k == 0) {
                    switch (rateClass) {
                    case 1: number = 86; break;
                    // The 16 and 19 percent classes swap roles in 2007: 19 percent goes to 35 in
                    // 2006 and to 81 from 2007, 16 percent to 51 and then to 35.
                    case 2: number = year < 2007 ? 51 : 35; break;
                    case 3: number = year < 2007 ? 35 : 81; break;
                    default: number = 35; break;
                    }
                }
                AddAuswertungsZeile(Line(number, amount, TaxOf(amount, rate), rateClass, rate), true);
                continue;
            }
        }
        int secondKennzahl = 0;
        if (OneOf(k, {89, 97, 93, 94, 95})) {
            if (k == 97 && year >= 2007) k = 95;
            if (k == 89 && year < 2007) k = 97;
            secondKennzahl = 61;
        } else if (OneOf(k, {52, 73, 84})) {
            secondKennzahl = 67;
        }
        // Also drops the bookings of 0, 51, 81 and 86 whose rate rounds to zero percent, since
        // they get no second Kennzahl.
        if (secondKennzahl == 0 || !automatic) continue;
        const Cents reported = std::llround(vatTax * 100.0);
        // The tax is entered twice with opposite signs, here and under 61 or 67. The two cancel in
        // the total except where BuildKennzahlWerte recomputes the first from its floored base.
        AddAuswertungsZeile(Line(k, net, -reported, rateClass, rate), true);
        if (!secondNummer.empty()) AddAuswertungsZeile(Line(secondKennzahl, -net, reported, rateClass, rate), true);
    }
}

std::string KennzahlBetrag(Cents value)
{
    std::string text = CentsText(value);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string KennzahlBasis(long long euros) { return std::to_string(euros); }

// Keys and values belong together by index, so both vectors must grow in step.
void AddKennzahlWert(KennzahlWerte& list, int kennzahl, Cents amount)
{
    for (std::size_t i = 0; i < list.keys.size(); ++i)
        if (zlv::ReadInteger(list.keys[i]) == kennzahl) {
            list.values[i] = KennzahlBetrag(ParseValue(list.values[i]) + amount);
            return;
        }
    list.keys.push_back(std::to_string(kennzahl));
    list.values.push_back(KennzahlBetrag(amount));
}

// Each line appends its own entry without looking for an earlier one with the same key; only
// partner amounts are merged.
KennzahlWerte BuildKennzahlWerte(const std::vector<TEASorter>& lines)
{
    KennzahlWerte list;
    Cents output = 0, input = 0;
    for (const TEASorter& line : lines) {
        const int k = line.Nummer;
        std::string value;
        if (IsVorsteuer(k)) {
            value = KennzahlBetrag(-line.Betrag);
            // The negative amount is kept for the total, although the text above shows it
            // positive.
            input += line.Betrag;
        } else {
            const long long base = FloorEuros(line.Betrag2);
            // The tax follows the floored base: 1234.56 under 81 counts as 1234 * 19 = 234.46, not
            // 234.57.
            const Cents tax = RecomputesTax(k) ? RecomputedTax(k, base) : line.Betrag;
            value = IsSteuerbetrag(k) ? KennzahlBetrag(line.Betrag2) : KennzahlBasis(base);
            output += tax;
        }
        list.keys.push_back(std::to_string(k));
        list.values.push_back(value);
        // The partner shows the line's own tax. No Kennzahl with a partner is recomputed, so this
        // equals what went into the output sum.
        if (const int partner = Partner(k)) AddKennzahlWert(list, partner, line.Betrag);
    }
    list.keys.push_back("83");
    // Input is already negative, so adding gives the balance: 1900 and -700 cents make 12,00.
    list.values.push_back(KennzahlBetrag(output + input));
    return list;
}

bool WriteUStVAText(const std::string& fileSystemPath, const KennzahlWerte& list)
{
    std::string text;
    for (std::size_t i = 0; i < list.keys.size(); ++i) text += list.keys[i] + "\t-->\t" + list.values[i] + "\r\n";
    return zlv::writeFileAtomically(fileSystemPath, text);
}

} // namespace zelvaro::reports
