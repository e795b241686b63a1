#pragma once
// Every question, chooser and wizard page of opening a company goes through
// this interface: the shell installs its dialogs, tests answer in code. The
// default answers as a program without windows would: the chooser and the
// wizard are cancelled, nothing else is shown but messages (through the UI
// services).

#include <string>
#include <vector>

#include "korvax/korvax.h"

class CEinstellungen;

class CompanyPrompts {
public:
    virtual ~CompanyPrompts() = default;

    // The main document exists (the program has started); decides the
    // "Neue Firma" road and the chooser's two buttons.
    virtual bool MainDocumentExists() { return false; }

    // The company chooser: true with the chosen name, false when cancelled
    // or confirmed without a selection.
    virtual bool ChooseCompany(const std::string& title, const std::vector<std::string>& exclusions,
                               const std::string& preselected, bool extraButtons, std::string& chosen)
    {
        (void)title, (void)exclusions, (void)preselected, (void)extraButtons, (void)chosen;
        return false;
    }

    // The wizard "Neuen Mandanten anlegen" over a settings record that holds
    // its start values; the pages write the entered values back into it
    // (field 3 the company name; 12 chart, 13 "Anderer", 14 template company).
    // False when it did not end with the finish button.
    virtual bool RunNewCompanyWizard(CEinstellungen& record, const std::string& commandLineName)
    {
        (void)record, (void)commandLineName;
        return false;
    }

    // "Buchungskonten erstellen" for a new company.
    virtual void ReceiptNumberWizard() {}
    // The automatic asset bookings are deleted and created again; true when
    // a booking was deleted or made.
    virtual bool RebuildAssetBookings() { return false; }
    // The document's title follows the company.
    virtual void SetDocumentTitle(const std::string& name) { (void)name; }
    // The lock could not be taken: the shell offers "Firma öffnen".
    virtual void LockFailed() {}
    // The booking mode changed (the tool pane shows it).
    virtual void BookingModeChanged() {}
    // A plain message box with one button.
    virtual void Message(const std::string& text);
};

// The prompts the shell installed (nullptr: none); the opening without an
// explicit prompts object uses them, else the default.
CompanyPrompts* InstalledCompanyPrompts();
void InstallCompanyPrompts(CompanyPrompts* prompts);

// The company named on the command line, and whether no such company exists.
extern std::string CommandLineCompany;
extern bool UnknownCommandLineCompany;

// Where new data folders get their "Standard" and "Vorlagen" from: the
// program folder unless set (tests point it elsewhere).
void SetTemplateSourceFolder(const std::string& folder);
std::string TemplateSourceFolder();
