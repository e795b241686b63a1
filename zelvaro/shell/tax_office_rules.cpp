/*
 * Keeps the selection state behind the tax office page and decides when the page may be left.
 * Lists arrive from the transfer module as one text, are split into name and number and sorted;
 * land and office are indexes into those sorted lists. Open() comes first, then SetActive() finds
 * the saved names again, and Leave() writes the selected names back before checking the tax
 * number. An empty office list is a state of its own: name and number are then typed.
 */
#include "zelvaro/shell/tax_office_rules.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/elster/module_calls.h"

namespace zelvaro {

namespace {

// Empty parts are kept and there is at least one part: "a//b" gives three, an empty text gives one
// empty part.
std::vector<std::string> Split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The lists are sorted drop-down lists.
void Sort(std::vector<ModuleListItem>& items)
{
    // Stable, so entries whose texts compare equal keep the module's order.
    std::stable_sort(items.begin(), items.end(),
                     [](const ModuleListItem& a, const ModuleListItem& b) { return zlv::compareNoCase(a.text, b.text) < 0; });
}

// The match is exact, including case. An unknown text selects the first entry, and only an empty
// list gives -1.
int IndexOf(const std::vector<ModuleListItem>& items, const std::string& text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text) return static_cast<int>(i);
    return items.empty() ? -1 : 0;
}

bool AskSkip()
{
    return ShowMessageBox(nullptr, "Wollen Sie die Überprüfung der Steuernummer wirklich überspringen?"_cp1252,
                          "Zelvaro", MessageStyle::YesNo | MessageStyle::IconQuestion) == IDYES;
}

void Tell(const char* text) { ShowMessageBox(nullptr, text, "Zelvaro", MessageStyle::IconWarning); }

} // namespace

namespace {

// Fields of the settings record, in the order of TaxOfficeSettings.
enum { NAME = 17, STRASSE = 18, PLZ = 19, ORT = 20, BUNDESLAND = 21, TELEFON = 22, FAX = 23, EMAIL = 24,
       NUMMER = 25, STEUERNUMMER = 26 };

} // namespace

TaxOfficeSettings TaxOfficeSettings::FromRecord(const CEinstellungen& r)
{
    // The initializers follow the declaration order of the struct's members, not the field
    // numbers. All ten are strings, so a swapped pair would still compile and silently mix up the
    // fields.
    return {r[BUNDESLAND], r[NAME], r[NUMMER], r[TELEFON], r[FAX], r[EMAIL], r[STEUERNUMMER], r[STRASSE], r[PLZ], r[ORT]};
}

void TaxOfficeSettings::ToRecord(CEinstellungen& r) const
{
    r[BUNDESLAND] = bundesland;
    r[NAME] = name;
    r[NUMMER] = nummer;
    r[TELEFON] = telefon;
    r[FAX] = fax;
    r[EMAIL] = email;
    r[STEUERNUMMER] = steuernummer;
    r[STRASSE] = strasse;
    r[PLZ] = plz;
    r[ORT] = ort;
}

// "5|Bayern|9|Berlin" gives Bayern with 5 and Berlin with 9. A number without a name after it is
// dropped, an empty text gives no items, and an id that is no number becomes 0 through atoi.
std::vector<ModuleListItem> ParseModuleList(const std::string& pairs)
{
    const std::vector<std::string> tokens = Split(Trim(pairs), '|');
    std::vector<ModuleListItem> items;
    for (std::size_t i = 1; i < tokens.size(); i += 2)
        items.push_back({tokens[i], std::atoi(tokens[i - 1].c_str())});
    return items;
}

std::vector<ModuleListItem> TemplateLaender()
{
    std::vector<ModuleListItem> items;
    for (const char* name :
         {"Baden-Württemberg"_cp1252, "Bayern", "Berlin", "Brandenburg", "Bremen", "Hamburg", "Hessen",
          "Mecklemburg-Vorpommern", "Niedersachsen", "Nordrhein-Westfalen", "Rheinland-Pfalz", "Saarland", "Sachsen",
          "Sachsen-Anhalt", "Schleswig-Holstein", "Thüringen"_cp1252})
        items.push_back({name, 0});
    return items;
}

void TaxOfficePageRules::Open()
{
    std::string pairs;
    if (elster::Tm98().List("L", pairs) != 0) return;
    laender = ParseModuleList(pairs);
    Sort(laender);
}

void TaxOfficePageRules::SetActive()
{
    land = IndexOf(laender, values.bundesland);
    FillOffices();
    office = IndexOf(offices, values.name);
    // The list's number replaces the saved one. Without a list office is -1 and the saved number
    // stays.
    if (office >= 0) values.nummer = std::to_string(offices[static_cast<std::size_t>(office)].data);
}

// land must be set before FillOffices(), which asks for that Land's offices. An index outside the
// list means no Land and so no offices.
void TaxOfficePageRules::SelectLand(int index)
{
    land = index >= 0 && index < static_cast<int>(laender.size()) ? index : -1;
    FillOffices();
    office = -1;
}

void TaxOfficePageRules::SelectOffice(int index)
{
    if (index < 0 || index >= static_cast<int>(offices.size())) return;
    office = index;
    values.nummer = std::to_string(offices[static_cast<std::size_t>(index)].data);
}

void TaxOfficePageRules::FillOffices()
{
    // Cleared first, so that no Land or a failed call leaves the list empty, which switches the
    // page to typing.
    offices.clear();
    if (land < 0) return;
    std::string pairs;
    if (elster::Tm98().List(std::to_string(laender[static_cast<std::size_t>(land)].data), pairs) != 0) return;
    offices = ParseModuleList(pairs);
    Sort(offices);
}

// The names are taken over even when the page then stays. Every call counts as an attempt, a
// successful one too; from the second on, a failed check first offers to skip.
bool TaxOfficePageRules::Leave()
{
    if (land >= 0) values.bundesland = laender[static_cast<std::size_t>(land)].text;
    if (office >= 0) values.name = offices[static_cast<std::size_t>(office)].text;
    ++attempts;
    // Only the number of parts is tested: "12/345/67890" has three and goes on to the module,
    // "1234567890" has one and is refused here.
    if (Split(values.steuernummer, '/').size() != 3) {
        if (attempts >= 2 && AskSkip()) return true;
        Tell("Bitte geben Sie die Steuernummer mit Trennzeichen ein, z.B. 'xx/xxx/xxxxx'");
        return false;
    }
    std::string number, error;
    if (elster::Tm98().ConvertTaxNumber(values.steuernummer, values.nummer, number, error) == 0) return true;
    if (attempts >= 2 && AskSkip()) return true;
    Tell("Die Steuernummer ist ungültig!\nBitte geben Sie die Steuernummer mit Trennzeichen ein, z.B. "
         "'xx/xxx/xxxxx' und wählen Sie die richtigen Werte für 'Bundesland' und 'Name' aus."_cp1252);
    return false;
}

} // namespace zelvaro
