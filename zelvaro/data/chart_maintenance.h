#pragma once
// The maintenance of a company's chart of accounts and the upgrades by
// schema level that opening a company runs.

#include <string>

struct CompanyTemplatePaths {
    std::string skr03Chart, skr04Chart;         // Standard/skr-03.dbd, skr-04.dbd
    std::string skr03Texts, skr04Texts;         // Vorlagen/vorlage_skr0x_neue_konten.Buchungstexte
    std::string skr03Euer, skr04Euer;           // Vorlagen/eür_skr0x_06.dbd
    std::string euerLayouts, bilanzLayouts;     // Vorlagen/eür.dbd, bilanz.dbd
    std::string cashLayouts, journalLayouts;    // Standard/Kassenbericht.dbd, Buchungen.dbd
};

// One row of the accounts the VAT change of 2007 added to the standard charts.
struct Konto2007 {
    const char* skr03;
    const char* skr03Anchor;
    const char* skr04;
    const char* skr04Anchor;
    const char* name;
    int type;
    float rate;
    int position;
    bool automatic;
};
extern const Konto2007 kKonten2007[96];

// Every opening, right after the schema of "Konten.dbd"; ends with the
// table closed. hadField23: the table had a field at index 23 before.
void MaintainAccountsTable(bool hadField23, bool newCompany, const CompanyTemplatePaths& paths);
// The 2007 accounts in "Konten07.dbd" (every opening).
void Complete2007Accounts(int32_t rate16AltId);
// The chart whose account numbers the 2007 step uses: 0 SKR03, 1 SKR04,
// -1 none (a chart of the company's own of unknown source).
int ChartFor2007Accounts();
// The layout moves of levels below 5 and 7 (not for a new company).
void MoveLayouts(bool newCompany, const CompanyTemplatePaths& paths);
// New booking texts for levels below 9 (SKR03 companies and new companies).
void AddNewBookingTexts(bool newCompany, const CompanyTemplatePaths& paths);
// A name of the 2007 table as the account gets it: the three accounts the
// table names alike get their number appended, so every name is unique.
std::string Konto2007Name(const Konto2007& row, const std::string& number);
