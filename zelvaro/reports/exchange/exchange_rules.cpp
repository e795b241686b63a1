/*
 * Holds the decisions of the booking exchange as functions that depend on their arguments alone
 * and keep no state between calls. For amounts from a file, ChooseDecimalMark first settles one
 * mark from all texts, and NormaliseAmountText then applies it to each text and refuses what does
 * not fit. RatesOfTaxKey turns a key and the account types into rates for the two sides, the form
 * in which ComputeBookingAmounts takes them to split an amount into gross, net and tax.
 * ExportTaxKey goes the opposite way, from rate and accounts to a key.
 */
#include "zelvaro/reports/exchange/exchange_rules.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/base/money.h"
#include "zelvaro/base/number_text.h"

namespace zelvaro::exchange {

const std::array<ExchangeColumn, 14>& ImportColumns()
{
    // Built at the first call. The count is part of the type, so another column also changes the
    // declaration in the header.
    static const std::array<ExchangeColumn, 14> columns = {{
        {"BELEGDATUM", "Belegdatum"},
        {"BUCHUNGSDATUM", "Buchungsdatum"},
        {"BELEGNUMMER", "Belegnummer"},
        {"BUCHUNGSTEXT", "Buchungstext"},
        {"SOLLKONTO_NUMMER", "Soll-Konto-Nummer"},
        {"HABENKONTO_NUMMER", "Haben-Konto-Nummer"},
        {"STEUERSATZ_IN_PROZENT", "Steuersatz (%)"},
        {"STORNO", "Storno"},
        {"STEUERSCHLÜSSEL"_cp1252, "Steuerschlüssel"_cp1252},
        {"BRUTTO_BETRAG", "Bruttobetrag"},
        {"NETTO_BETRAG", "Nettobetrag"},
        {"SPLITBUCHUNGS_ID", "Splitbuchungs-ID"},
        {"IST_SPLIT", "Splitbuchung"},
        {"ID", "ID"},
    }};
    return columns;
}

const std::array<ExchangeColumn, 13>& ExportColumns()
{
    // The account numbers are taken from the "_SICHERUNG" fields here, while an import fills
    // SOLLKONTO_NUMMER and HABENKONTO_NUMMER; the captions are the same in both lists.
    static const std::array<ExchangeColumn, 13> columns = {{
        {"BELEGDATUM", "Belegdatum"},
        {"BUCHUNGSDATUM", "Buchungsdatum"},
        {"BELEGNUMMER", "Belegnummer"},
        {"BRUTTO_BETRAG", "Bruttobetrag"},
        {"NETTO_BETRAG", "Nettobetrag"},
        {"BUCHUNGSTEXT", "Buchungstext"},
        {"SOLLKONTO_NUMMER_SICHERUNG", "Soll-Konto-Nummer"},
        {"HABENKONTO_NUMMER_SICHERUNG", "Haben-Konto-Nummer"},
        {"STEUERSATZ_IN_PROZENT", "Steuersatz (%)"},
        {"STEUERSCHLÜSSEL"_cp1252, "Steuerschlüssel"_cp1252},
        {"IST_SPLIT", "Splitbuchung"},
        {"STORNO", "Storno"},
        {"SPLITBUCHUNGS_ID", "Splitbuchungs-ID"},
    }};
    return columns;
}

namespace {

std::string CaptionOf(const char* field)
{
    for (const ExchangeColumn& c : ImportColumns())
        if (zlv::equalsNoCase(c.field, field)) return c.caption;
    // A field outside the import list is shown by its own name.
    return field;
}

std::string Fill(std::string pattern, std::initializer_list<std::string> values)
{
    // Each value replaces the first "%s" still left, so the values must come in the order of the
    // sentence. Surplus values are ignored.
    for (const std::string& v : values) {
        const size_t at = pattern.find("%s");
        if (at == std::string::npos) break;
        pattern.replace(at, 2, v);
    }
    return pattern;
}

} // namespace

std::string ImportLinkRefusal(const std::vector<std::string>& linked)
{
    auto isLinked = [&](const char* field) {
        return std::any_of(linked.begin(), linked.end(),
                           [&](const std::string& name) { return zlv::equalsNoCase(name, field); });
    };
    // Counts the links of the trio: 0 and 3 pass. IST_SPLIT alone gives 1 and is refused.
    const int splitLinks = isLinked("SPLITBUCHUNGS_ID") + isLinked("IST_SPLIT") + isLinked("ID");
    if (splitLinks == 1 || splitLinks == 2)
        return Fill("Die Datenfelder '%s', %s und '%s' müssen entweder alle oder gar nicht nicht mit einem "
                    "Importfeld verknüpft werden!"_cp1252,
                    {CaptionOf("SPLITBUCHUNGS_ID"), CaptionOf("IST_SPLIT"), CaptionOf("ID")});
    // The order of this list decides which missing field is named, as only the first one is
    // reported.
    for (const char* field : {"BELEGDATUM", "BUCHUNGSTEXT", "SOLLKONTO_NUMMER", "HABENKONTO_NUMMER"})
        if (!isLinked(field))
            return Fill("Das Datenfeld '%s' muß mit einem Importfeld verknüpft werden!"_cp1252, {CaptionOf(field)});
    // One link in each group is enough, and both may be linked.
    const char* groups[2][2] = {{"STEUERSATZ_IN_PROZENT", "STEUERSCHLÜSSEL"_cp1252}, {"BRUTTO_BETRAG", "NETTO_BETRAG"}};
    for (const auto& group : groups)
        if (!isLinked(group[0]) && !isLinked(group[1]))
            return Fill("Eines der Datenfelder '%s' oder '%s' muß mit einem Importfeld verknüpft werden!"_cp1252,
                        {CaptionOf(group[0]), CaptionOf(group[1])});
    return {};
}

// --- Amount texts -------------------------------------------------------------------

namespace {

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    // A text of nothing but blanks and tabs ends here, because the line below needs a valid start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How one text reads: 0 either way (or not at all), else the mark it forces.
int ForcedMark(const std::string& text)
{
    const size_t lastPoint = text.rfind('.'), lastComma = text.rfind(',');
    const bool point = lastPoint != std::string::npos, comma = lastComma != std::string::npos;
    // In "1.234,56" the comma comes last and is the decimal mark; in "1,234.56" it is the point.
    if (point && comma) return lastPoint > lastComma ? '.' : ',';
    if (!point && !comma) return 0;
    const char mark = point ? '.' : ',';
    const size_t last = point ? lastPoint : lastComma;
    // A number has one decimal mark at most, so the repeated point in "1.234.567" groups and the
    // comma must be the decimal mark.
    if (std::count(text.begin(), text.end(), mark) > 1) return mark == '.' ? ',' : '.';
    size_t digits = 0;
    for (size_t i = last + 1; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    // "1.234" may be a thousand or a fraction and forces nothing; "12.5" and "12.3456" cannot be
    // grouped by threes and force the point.
    return digits == 3 ? 0 : mark;
}

} // namespace

DecimalMark ChooseDecimalMark(const std::vector<std::string>& texts)
{
    bool anyPoint = false, anyComma = false;
    for (const std::string& raw : texts) {
        const std::string text = Trimmed(raw);
        // The first text that forces a mark settles it, and later texts are not looked at. One
        // that disagrees is left for NormaliseAmountText to judge.
        if (const int forced = ForcedMark(text)) return forced == ',' ? DecimalMark::Comma : DecimalMark::Point;
        anyPoint = anyPoint || text.find('.') != std::string::npos;
        anyComma = anyComma || text.find(',') != std::string::npos;
    }
    // Reached when no text forced a mark: "1,234" alone gives the comma, "1,234" together with
    // "1.234" the point, and an empty list the point too.
    return anyComma && !anyPoint ? DecimalMark::Comma : DecimalMark::Point;
}

bool NormaliseAmountText(const std::string& raw, DecimalMark rule, std::string& out)
{
    const std::string text = Trimmed(raw);
    if (text.empty()) {
        out.clear();
        return true;
    }
    const char mark = rule == DecimalMark::Comma ? ',' : '.';
    const char group = rule == DecimalMark::Comma ? '.' : ',';
    size_t i = 0;
    std::string result;
    if (text[i] == '-' || text[i] == '+') {
        // A plus sign is accepted but not written to the result.
        if (text[i] == '-') result += '-';
        ++i;
    }
    // The whole part: digits, grouped by threes when grouped at all.
    std::string whole;
    size_t run = 0;
    bool grouped = false;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == group); ++i) {
        if (text[i] == group) {
            // The first group has one to three digits and each later one exactly three. With the
            // comma rule "1.234,56" passes with runs of 1 and 3, while "1234.567" fails at the
            // point with a run of 4.
            if (run == 0 || (grouped && run != 3) || (!grouped && run > 3)) return false;
            grouped = true;
            run = 0;
            continue;
        }
        whole += text[i];
        ++run;
    }
    // The last group has no mark behind it, so the loop has not checked it: "1.23" under the comma
    // rule fails here.
    if (grouped && run != 3) return false;
    std::string fraction;
    if (i < text.size() && text[i] == mark) {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) fraction += text[i];
        // A decimal mark needs digits behind it: "5," is refused, while ",5" passes and becomes
        // "0.5" below.
        if (fraction.empty()) return false;
    }
    // Whatever the scan did not reach, such as a currency sign or a second decimal mark, refuses
    // the text, and so does a sign standing alone.
    if (i != text.size() || (whole.empty() && fraction.empty())) return false;
    if (whole.size() + fraction.size() > 15) return false;
    result += whole.empty() ? "0" : whole;
    if (!fraction.empty()) result += "." + fraction;
    out = result;
    return true;
}

// --- Tax keys ------------------------------------------------------------------------

KeyRates RatesOfTaxKey(int key, int habenType, int sollType, int receiptYear)
{
    // The full rate follows the year of the receipt: 2006 gives 16 percent, 2007 gives 19.
    const double full = receiptYear < 2007 ? 16.0 : 19.0;
    KeyRates r;
    // The Haben side is tested first, so when both accounts have the type only Haben gets the
    // rate. Without a match applies stays false.
    auto side = [&](int type, double rate) {
        if (habenType == type) {
            r.applies = true;
            r.haben = rate;
        } else if (sollType == type) {
            r.applies = true;
            r.soll = rate;
        }
        return r;
    };
    // Between two accounts that are neither income nor expense accounts the
    // key alone tells the tax: output tax on the Haben side, input tax on
    // the Soll side (as the export writes such a booking's key).
    const bool neutral = habenType != kTypeEinnahmen && habenType != kTypeAusgaben && sollType != kTypeEinnahmen &&
                         sollType != kTypeAusgaben;
    auto output = [&](double rate) {
        if (!neutral) return side(kTypeEinnahmen, rate);
        r.applies = true;
        r.haben = rate;
        return r;
    };
    auto input = [&](double rate) {
        if (!neutral) return side(kTypeAusgaben, rate);
        r.applies = true;
        r.soll = rate;
        return r;
    };
    switch (key) {
    case 2: return output(7);
    case 3:
    case 13: return output(full);
    case 8: return input(7);
    case 9: return input(full);
    // Applies with both rates at 0, so the accounts' own rates give way to no tax. An unknown key
    // leaves applies false instead.
    case 19: r.applies = true; return r;
    case 93: return input(50);
    default: return r;
    }
}

const char* ExportTaxKey(bool automatic, int wholeRate, int habenType, int sollType, long habenNumber,
                         long sollNumber)
{
    if (automatic) return "0";
    const char* income;
    const char* expense;
    if (wholeRate == 7) {
        income = "2";
        expense = "8";
    } else if (wholeRate == 16 || wholeRate == 19) {
        income = "3";
        expense = "9";
    } else {
        // Other rates have no key here, whatever the accounts are.
        return "0";
    }
    const char* key = "0";
    if (habenType == kTypeEinnahmen || sollType == kTypeEinnahmen) key = income;
    // Tested after the income case, so it wins when both hold. At 19 percent an income account on
    // the Haben side gives "3" with Soll number 4400, but "9" with Soll number 570.
    if (habenType == kTypeAusgaben || sollType == kTypeAusgaben || habenNumber < 1000 || sollNumber < 1000)
        key = expense;
    return key;
}

// --- Amounts ----------------------------------------------------------------------------

BookingAmounts ComputeBookingAmounts(double amount, bool gross, double habenRate, double sollRate)
{
    BookingAmounts a;
    // Rounding first makes a tiny remainder count as no rate. When both sides have a rate, Haben
    // carries the tax and the Soll rate is ignored.
    if (RoundNumber(habenRate, 2) > 0) {
        a.taxSide = 0;
        a.rate = habenRate;
    } else if (RoundNumber(sollRate, 2) > 0) {
        a.taxSide = 1;
        a.rate = sollRate;
    }
    // In cents, rounded as every amount and tax of the program.
    const int64_t rate = RateHundredths(a.rate);
    // Without a tax side both stay equal. At 19 percent, 119.00 gross gives 11900 and 10000 cents;
    // 100.00 net gives the same pair from the other end.
    int64_t brutto = ToCents(amount), netto = brutto;
    if (a.taxSide >= 0 && gross) netto = NetFromGross(brutto, rate);
    if (a.taxSide >= 0 && !gross) brutto = netto + TaxOnNet(netto, rate);
    // Taken as the difference, so net and tax add up to the gross amount to the cent.
    const int64_t tax = brutto - netto;
    a.brutto = CentsValue(brutto);
    a.netto = CentsValue(netto);
    if (a.taxSide == 0) a.ustHaben = CentsValue(tax);
    if (a.taxSide == 1) a.ustSoll = CentsValue(tax);
    // The side with the tax gets the net amount and the other side the gross one: 100.00 and
    // 119.00 in the example above.
    a.habenNetto = CentsValue(brutto - (a.taxSide == 0 ? tax : 0));
    a.sollNetto = CentsValue(brutto - (a.taxSide == 1 ? tax : 0));
    return a;
}

} // namespace zelvaro::exchange
