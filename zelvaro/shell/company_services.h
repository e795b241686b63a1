#pragma once
// What the shell needs of the company layer: binding the engine, the data
// folder, the company list, the lock test, opening, saving, closing and
// deleting a company, and the settings record the settings sheet edits. The
// program runs on the real company layer; tests give the shell a double.

#include "korvax/korvax.h"
#include "zelvaro/shell/settings_page_rules.h"
#include "zelvaro/shell/tax_office_rules.h"

#include <string>
#include <vector>

namespace zelvaro {

// The fields of the settings record that the company page shows.
struct CompanySettings {
    std::string name, name2, street, postcode, city, country, phone, fax, email;
    int businessYear = 0;
    int chartIndex = -1;   // 0 SKR-03, 1 SKR-04
    int otherChart = 0;    // "Anderer": the chart of another company
    std::string templateCompany;
    bool incomeSurplus = true;
    ProgramSettings program;   // the page "Programm"
    TaxOfficeSettings taxOffice;   // the page "Finanzamt"
};

class CompanyServices {
public:
    virtual ~CompanyServices() = default;

    // Binds the engine library; empty when every export was found, else a
    // 1252 text naming what is missing (the library or an export).
    virtual std::string BindEngine() = 0;
    virtual void UnbindEngine() = 0;

    // The data folder with a trailing "/" (falls back to and stores the
    // default when none is set), and clearing the stored one.
    virtual std::string DataPath() = 0;
    virtual void ClearDataPath() = 0;
    virtual void SetDataPath(const std::string& folder) = 0;

    // Folders below the data folder that hold a bookings table, without the
    // names of the exclusion list (case ignored), in the file system's order.
    virtual std::vector<std::string> ListCompanies(const std::vector<std::string>& exclusions) = 0;
    // True when another program holds the company; shows the in-use message.
    virtual bool IsCompanyLocked(const std::string& name, bool showGenericMessage) = 0;

    // The command line's company for the opening (the new-company wizard
    // starts with it) and whether no such company exists.
    virtual void SetCommandLineCompany(const std::string& name, bool unknown) = 0;
    // Opens a company (the chooser or wizard may run); false when cancelled or in use.
    virtual bool OpenCompany(const std::string* name, bool chooserAllowed) = 0;
    virtual bool IsOpen() = 0;
    virtual std::string CompanyName() = 0;
    // Saving and closing give the names of the tables that could not be
    // saved (empty when all went well).
    virtual std::vector<std::string> SaveAll() = 0;
    virtual std::vector<std::string> CloseCompany() = 0;
    // Removes the company's folder with everything in it.
    virtual bool DeleteCompanyFolder(const std::string& name) = 0;

    virtual CompanySettings ReadSettings() = 0;
    virtual bool WriteSettings(const CompanySettings& settings) = 0;

    // The evaluations: whether this build prints them, and printing one
    // report type through the engine's preview.
    virtual bool HasReports() { return false; }
    virtual void PrintReport(int /*type*/) {}
    // The balance sheet of a variant (double-entry companies only).
    virtual void PrintBalanceSheet(int /*variant*/) {}
    virtual bool IsIncomeSurplus() { return true; }
    // The advance VAT return: whether this build runs it, and a run of a
    // variant (0 journal, 1 Stapel, 2 both).
    virtual bool HasUStVA() { return false; }
    virtual void RunUStVA(int /*variant*/) {}
    // The company's booking mode (the report buttons follow it).
    virtual bool StapelMode() { return true; }
    // Switches the booking mode (stored per company).
    virtual void SetStapelMode(bool /*stapel*/) {}
    // The batch goes to the journal / is deleted; each shows its own message
    // and gives the number of bookings.
    virtual int BucheStapel() { return 0; }
    virtual int DeleteStapel() { return 0; }
    // The DATEV export (selection 0 journal, 1 batch, 2 both) and import and
    // the tax-audit export, each with its dialogs and messages.
    virtual bool HasExchange() { return false; }
    virtual void ExportDatev(int /*selection*/) {}
    virtual void ImportDatev() {}
    virtual void ExportTaxAudit() {}
    // The accounts table of the tool pane's period, which both account panes
    // show; null without a company.
    virtual KORVAX_DB AccountsTable() { return nullptr; }
    // The booking import (its rows go on to the batch) and the export of a
    // selection (0 journal, 1 batch, 2 both), with HasExchange. Each tells
    // the user its outcome.
    virtual void ImportBookings() {}
    virtual void ExportBookings(int /*selection*/) {}
    // The start-up booking file of the command line's company, read once
    // when the main frame is made; its bookings go on to the batch.
    virtual void ImportStartupBookings() {}
    // The exchange with the tax adviser: sending (true) or receiving.
    virtual void AdviserExchange(bool /*send*/) {}
    // The automatic asset bookings are deleted and made again (after the
    // asset register closed).
    virtual void RebuildAssetBookings() {}
    // "Passwort und Kompression": whether this build reaches the engine's
    // dialog, and running it over the company's tables with the owner as
    // parent (the company's tables then carry what it gave back).
    virtual bool HasPasswordDialog() { return false; }
    virtual void ConfigurePassword(void* /*owner*/) {}
};

} // namespace zelvaro
