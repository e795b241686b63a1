#pragma once
// The rules of the page "Finanzamt": the Länder and tax office lists from
// the transfer module, what is selected when the page becomes active, and
// the check of the tax number before the page may be left. Plain C++ over
// the module's calls; the page (tax_office_page.h) mirrors it.

#include <string>
#include <vector>

class CEinstellungen;

namespace zelvaro {

// The ten tax office texts of the company settings (fields 17 to 26).
struct TaxOfficeSettings {
    std::string bundesland, name, nummer, telefon, fax, email, steuernummer, strasse, plz, ort;

    static TaxOfficeSettings FromRecord(const CEinstellungen& record);
    void ToRecord(CEinstellungen& record) const;
};

struct ModuleListItem {
    std::string text;
    int data = 0;
};

// "id|name|id|name": each name with the number before it as its data.
std::vector<ModuleListItem> ParseModuleList(const std::string& pairs);

// The dialog template's 16 Länder, data 0.
std::vector<ModuleListItem> TemplateLaender();

class TaxOfficePageRules {
public:
    TaxOfficeSettings values;
    std::vector<ModuleListItem> laender = TemplateLaender();
    std::vector<ModuleListItem> offices;
    int land = -1;      // selected indexes, -1 none
    int office = -1;
    int attempts = 0;   // attempts to leave the page; never reset

    // Opening: the Länder from the module (the template's stay when it gives none).
    void Open();
    // Becoming active: the saved Land and office selected, else the first.
    void SetActive();
    // Another Land: its offices; the office number follows only a chosen office.
    void SelectLand(int index);
    void SelectOffice(int index);
    // Without an office list the office number is typed.
    bool OfficeNumberTyped() const { return offices.empty(); }

    // Leaving: the selections' names are taken, the tax number checked; true
    // lets the page go. Messages and the skip question go to the user.
    bool Leave();

private:
    void FillOffices();
};

} // namespace zelvaro
