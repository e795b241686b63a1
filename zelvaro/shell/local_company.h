#pragma once
// The company services of a program built without the company layer: the
// data folder, the company list and the lock test work; no company can be
// opened, so the program starts with its window and no company.

#include "zelvaro/shell/company_services.h"

namespace zlv { class ProfileStore; }

namespace zelvaro {

class LocalCompanyServices : public CompanyServices {
public:
    explicit LocalCompanyServices(zlv::ProfileStore& profile) : profile_(profile) {}

    std::string BindEngine() override { return {}; }
    void UnbindEngine() override {}
    std::string DataPath() override;
    void ClearDataPath() override;
    void SetDataPath(const std::string& folder) override;
    std::vector<std::string> ListCompanies(const std::vector<std::string>& exclusions) override;
    bool IsCompanyLocked(const std::string& name, bool showGenericMessage) override;
    void SetCommandLineCompany(const std::string&, bool) override {}
    bool OpenCompany(const std::string*, bool) override { return true; }
    bool IsOpen() override { return false; }
    std::string CompanyName() override { return {}; }
    std::vector<std::string> SaveAll() override { return {}; }
    std::vector<std::string> CloseCompany() override { return {}; }
    bool DeleteCompanyFolder(const std::string& name) override;
    CompanySettings ReadSettings() override { return {}; }
    bool WriteSettings(const CompanySettings&) override { return false; }

private:
    zlv::ProfileStore& profile_;
};

// The default data folder: $XDG_DATA_HOME/Zelvaro/daten/.
std::string DefaultDataFolder();

} // namespace zelvaro
