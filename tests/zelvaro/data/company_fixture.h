#pragma once
// A company layer over the real engine in a temporary data folder: the
// binding table loaded once, the profile's DATAPATH on the folder, scripted
// answers for every prompt, and small chart templates built in code.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/korvax_api.h"

namespace zlvtest {

// Every message box is recorded and answered with OK; a question's default
// button is recorded beside it.
class RecordingUi : public zlv::HeadlessUiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                  void*) override
    {
        messages.emplace_back(text);
        return zlv::MessageAnswer::Ok;
    }
    zlv::MessageAnswer question(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                zlv::MessageButtons buttons, zlv::MessageAnswer defaultAnswer, void* owner) override
    {
        defaults[std::string(text)] = defaultAnswer;
        return messageBox(text, caption, icon, buttons, owner);
    }
    std::vector<std::string> messages;
    std::map<std::string, zlv::MessageAnswer> defaults;   // by question text
};

class ScriptedPrompts : public CompanyPrompts {
public:
    bool MainDocumentExists() override { return documentExists; }
    bool ChooseCompany(const std::string&, const std::vector<std::string>&, const std::string& preselected, bool,
                       std::string& chosen) override
    {
        ++chooserRuns;
        chooserPreselected = preselected;
        if (choices.empty()) return false;
        chosen = choices.front();
        choices.erase(choices.begin());
        return true;
    }
    bool RunNewCompanyWizard(CEinstellungen& record, const std::string&) override
    {
        ++wizardRuns;
        if (!wizard) return false;
        wizard(record);
        return true;
    }
    void ReceiptNumberWizard() override { ++receiptWizardRuns; }
    bool RebuildAssetBookings() override
    {
        ++assetRebuilds;
        return assetRebuild ? assetRebuild() : false;
    }
    void LockFailed() override { ++lockFailures; }
    void Message(const std::string& text) override { messages.push_back(text); }

    bool documentExists = false;
    std::vector<std::string> choices;
    std::function<void(CEinstellungen&)> wizard;
    std::vector<std::string> messages;
    // What the asset rebuild does; true when it deleted or made bookings.
    std::function<bool()> assetRebuild;
    std::string chooserPreselected;
    int chooserRuns = 0, wizardRuns = 0, receiptWizardRuns = 0, assetRebuilds = 0, lockFailures = 0;
};

struct TemplateAccount {
    const char* category;   // path below the root, "/" between levels
    const char* number;
    const char* name;
    int type;
    int rateId;             // record id in the company's tax rates
};

class CompanyTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A chart template (accounts table) in Standard/ of the data folder.
    void MakeChartTemplate(const std::string& file, const std::vector<TemplateAccount>& accounts);
    // Both standard templates with a small SKR03 and SKR04 chart.
    void MakeStandardTemplates();
    // Wizard answers for a new company.
    static std::function<void(CEinstellungen&)> NewCompany(const std::string& name, int chart, bool euer = true);
    // Opens (or creates) a company with the scripted prompts.
    bool Open(const char* name, bool choose = false) { return theGlobal.OpenCompany(name, choose, prompts); }

    // Stored value of a field.
    static std::string Value(KORVAX_DB table, int field, int32_t id);
    static std::vector<int32_t> Records(KORVAX_DB table, const char* filter = nullptr);
    // The Kontierungs-ABC table's fields ID, NAME, SKR03, SKR04 where the
    // test's company made it with fewer than four.
    static void AddAbcFields(KORVAX_DB abc);

    std::string data;
    ScriptedPrompts prompts;
    RecordingUi ui;
};

} // namespace zlvtest
