#pragma once
// The shell's company services over the company layer: the binding table,
// the open company object and its list, lock and settings record; and the
// prompts through which the opening shows the chooser and the wizard.

#include "zelvaro/data/company_prompts.h"
#include "zelvaro/shell/company_services.h"

#include <memory>

namespace zlv { class ProfileStore; }
namespace zelvaro::reports { class UStVAProgram; }

namespace zelvaro {

// The chooser, the new-company wizard and the opening's other questions
// shown with the shell's dialogs.
class ShellCompanyPrompts : public CompanyPrompts {
public:
    explicit ShellCompanyPrompts(CompanyServices& companies) : companies_(companies) {}

    bool MainDocumentExists() override;
    bool ChooseCompany(const std::string& title, const std::vector<std::string>& exclusions,
                       const std::string& preselected, bool extraButtons, std::string& chosen) override;
    bool RunNewCompanyWizard(CEinstellungen& record, const std::string& commandLineName) override;
    void SetDocumentTitle(const std::string& name) override;
    void LockFailed() override;
    void ReceiptNumberWizard() override;
    bool RebuildAssetBookings() override;
    void Message(const std::string& text) override;

    std::string programFolder;

private:
    CompanyServices& companies_;
};

class DataCompanyServices : public CompanyServices {
public:
    DataCompanyServices(zlv::ProfileStore& profile, std::string programFolder);
    ~DataCompanyServices() override;

    std::string BindEngine() override;
    void UnbindEngine() override;
    std::string DataPath() override;
    void ClearDataPath() override;
    void SetDataPath(const std::string& folder) override;
    std::vector<std::string> ListCompanies(const std::vector<std::string>& exclusions) override;
    bool IsCompanyLocked(const std::string& name, bool showGenericMessage) override;
    void SetCommandLineCompany(const std::string& name, bool unknown) override;
    bool OpenCompany(const std::string* name, bool chooserAllowed) override;
    bool IsOpen() override;
    std::string CompanyName() override;
    std::vector<std::string> SaveAll() override;
    std::vector<std::string> CloseCompany() override;
    bool DeleteCompanyFolder(const std::string& name) override;
    CompanySettings ReadSettings() override;
    bool WriteSettings(const CompanySettings& settings) override;
    bool HasReports() override { return true; }
    void PrintReport(int type) override;
    void PrintBalanceSheet(int variant) override;
    bool HasUStVA() override { return true; }
    void RunUStVA(int variant) override;
    bool IsIncomeSurplus() override;
    bool StapelMode() override;
    void SetStapelMode(bool stapel) override;
    int BucheStapel() override;
    int DeleteStapel() override;
    KORVAX_DB AccountsTable() override;
    bool HasExchange() override { return true; }
    void ExportDatev(int selection) override;
    void ImportDatev() override;
    void ExportTaxAudit() override;
    void ImportBookings() override;
    void ExportBookings(int selection) override;
    void AdviserExchange(bool send) override;
    void ImportStartupBookings() override;
    void RebuildAssetBookings() override;
    bool HasPasswordDialog() override { return true; }
    void ConfigurePassword(void* owner) override;

    ShellCompanyPrompts& Prompts() { return prompts_; }

private:
    zlv::ProfileStore& profile_;
    std::string programFolder_;
    ShellCompanyPrompts prompts_;
    // The data set and sender of the advance VAT return, for the program run.
    std::unique_ptr<reports::UStVAProgram> ustva_;
};

// The settings record's fields as the company page shows them, and back
// (fields 2 to 16; the chart fields only where the page may change them).
CompanySettings SettingsFromRecord(const CEinstellungen& record);
void SettingsToRecord(const CompanySettings& settings, CEinstellungen& record, bool withChart);

} // namespace zelvaro
