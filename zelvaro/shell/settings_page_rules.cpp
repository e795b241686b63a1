/*
 * Holds the rules behind the settings pages without touching a widget. FromRecord() and ToRecord()
 * translate between the text fields of a CEinstellungen record and typed structures; ToRecord()
 * changes the record in memory and leaves storing it to the caller. ProgramPageCreated(),
 * CarryOverFlags() and CheckDatev() supply the decisions the pages act on. The exchange settings
 * are different: they go straight to the table theGlobal.m_dbEinstellungen through theKorvaxApi.
 */
#include "zelvaro/shell/settings_page_rules.h"

#include <cstdlib>

#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro {

namespace {

// An unsigned whole number within the range, digits only.
bool InRange(const std::string& text, long low, long high)
{
    // Spaces are dropped wherever they stand, so "12 345" counts as 12345.
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    // Nine digits make at most 999999999, which fits a 32-bit long, so atol() below cannot
    // overflow. Leading zeros count as digits: "0000000001" has ten and is refused.
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    const long value = std::atol(digits.c_str());
    return value >= low && value <= high;
}

} // namespace

// Each bit is a separate power of two, so any combination of entries fits into one integer. The
// list is built once and the reference stays valid until the program ends.
const std::vector<CarryOverItem>& CarryOverItems()
{
    static const std::vector<CarryOverItem> items = {
        {"Belegdatum", 1}, {"Belegnummer", 2}, {"Buchungstexte", 4}, {"Betrag", 8},
        {"Habenkonto", 16}, {"Sollkonto", 32}, {"Umsatzsteuer", 64},
    };
    return items;
}

ProgramSettings ProgramSettings::FromRecord(const CEinstellungen& r)
{
    ProgramSettings s;
    s.accountNumbers = zlv::ReadsAsOne(r[CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG]);
    s.textRequired = zlv::ReadsAsOne(r[CEinstellungen::BUCHUNGSTEXTE_ERFORDERLICH]);
    s.receiptRequired = zlv::ReadsAsOne(r[CEinstellungen::BELEGNUMMERN_ERFORDERLICH]);
    s.flags = static_cast<int>(zlv::ReadInteger(r[CEinstellungen::FLAGS]));
    return s;
}

void ProgramSettings::ToRecord(CEinstellungen& r) const
{
    r[CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG] = accountNumbers ? "1" : "0";
    r[CEinstellungen::BUCHUNGSTEXTE_ERFORDERLICH] = textRequired ? "1" : "0";
    r[CEinstellungen::BELEGNUMMERN_ERFORDERLICH] = receiptRequired ? "1" : "0";
    r[CEinstellungen::FLAGS] = std::to_string(flags);
}

// Changes settings as well as returning the layout: without an income-surplus reckoning
// textRequired becomes true, so the greyed box appears ticked and the page writes it back that
// way. accountNumbers keeps its value although its box is hidden.
ProgramPageLayout ProgramPageCreated(bool incomeSurplus, ProgramSettings& settings)
{
    ProgramPageLayout layout;
    if (!incomeSurplus) {
        layout.accountNumbersShown = false;
        layout.textRequiredEnabled = false;
        settings.textRequired = true;
    }
    return layout;
}

int CarryOverFlags(const std::vector<bool>& ticked)
{
    int flags = 0;
    const auto& items = CarryOverItems();
    // Stops at the shorter of the two lists, so missing ticks count as unticked and surplus ones
    // are ignored. Ticks of true, false, true give 1 | 4 = 5.
    for (size_t i = 0; i < items.size() && i < ticked.size(); ++i)
        if (ticked[i]) flags |= items[i].bit;
    return flags;
}

DatevSettings DatevSettings::FromRecord(const CEinstellungen& r)
{
    DatevSettings s;
    std::string* values[] = {&s.beraterNummer, &s.beraterName, &s.mandantenNummer,
                             &s.kennzeichen,   &s.datentraeger, &s.abrechnung};
    // Relies on the six DATEV fields following one another in the record from DATEV_BERATERNUMMER
    // on, in the order of the array above. ToRecord() uses the same layout.
    for (int i = 0; i < 6; ++i)
        if (!r[CEinstellungen::DATEV_BERATERNUMMER + i].empty()) *values[i] = r[CEinstellungen::DATEV_BERATERNUMMER + i];
    return s;
}

void DatevSettings::ToRecord(CEinstellungen& r) const
{
    const std::string* values[] = {&beraterNummer, &beraterName, &mandantenNummer,
                                   &kennzeichen,   &datentraeger, &abrechnung};
    for (int i = 0; i < 6; ++i) r[CEinstellungen::DATEV_BERATERNUMMER + i] = *values[i];
}

bool CheckDatev(const DatevSettings& s, std::string& message, int& control)
{
    struct Number {
        const std::string* text;
        long high;
        int control;
    };
    // An empty number is refused, since InRange() needs at least one digit, whereas an empty text
    // passes the length check below.
    auto number = [&](const Number& n) {
        if (InRange(*n.text, 1, n.high)) return true;
        message = "Geben Sie eine ganze Zahl zwischen 1 und " + std::to_string(n.high) + " ein.";
        control = n.control;
        return false;
    };
    auto length = [&](const std::string& text, size_t most, int id) {
        if (text.size() <= most) return true;
        message = "Geben Sie nicht mehr als " + std::to_string(most) + " Zeichen ein.";
        control = id;
        return false;
    };
    // The && chain ends at the first refusal, so message and control describe that field alone; if
    // all six pass, both stay untouched. A mandantenNummer of "100000" exceeds 99999 and reports
    // control 1005.
    return number({&s.beraterNummer, 9999999, 1003}) && length(s.beraterName, 9, 1004) &&
           number({&s.mandantenNummer, 99999, 1005}) && length(s.kennzeichen, 2, 1006) &&
           number({&s.datentraeger, 999, 1007}) && number({&s.abrechnung, 999999, 1008});
}

ExchangeSettings ReadExchangeSettings()
{
    ExchangeSettings s;
    KORVAX_DB table = theGlobal.m_dbEinstellungen;
    const char* email = theKorvaxApi.GetData(table, CEinstellungen::STB_EMAIL, 0, 1, 0);
    const char* customer = theKorvaxApi.GetData(table, CEinstellungen::STB_KDNR, 0, 1, 0);
    // GetData() may return null, which must not reach a std::string; it becomes an empty text.
    s.email = email ? email : "";
    s.customer = customer ? customer : "";
    return s;
}

bool WriteExchangeSettings(const ExchangeSettings& s)
{
    KORVAX_DB table = theGlobal.m_dbEinstellungen;
    // SetData() reports success with 1. If the address fails, the customer number is not
    // attempted.
    const bool ok = theKorvaxApi.SetData(table, CEinstellungen::STB_EMAIL, s.email.c_str(), 0, 0, nullptr, nullptr) == 1 &&
                    theKorvaxApi.SetData(table, CEinstellungen::STB_KDNR, s.customer.c_str(), 0, 0, nullptr, nullptr) == 1;
    // Read again after a failure too, so that the copy in theGlobal follows what the table now
    // holds.
    theGlobal.m_Einstellungen.Read(table);
    return ok;
}

} // namespace zelvaro
