#pragma once
// Test doubles for the shell: company services over a temporary data folder
// that remember what was asked of them, and UI services that record every
// message and give scripted answers.

#include "platform/ui_services.h"
#include "zelvaro/shell/company_services.h"
#include "zelvaro/shell/local_company.h"

#include <deque>
#include <map>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelvaro::test {

struct Message {
    std::string text;
    zlv::MessageIcon icon;
    zlv::MessageButtons buttons;
};

class ScriptedUi : public zlv::HeadlessUiServices {
public:
    ScriptedUi() { zlv::installUiServices(this); }
    ~ScriptedUi() override { zlv::installUiServices(nullptr); }

    std::vector<Message> messages;
    std::deque<zlv::MessageAnswer> answers; // taken in turn; No when none is left
    std::vector<std::string> opened;
    std::map<std::string, zlv::MessageAnswer> defaults;   // a question's default button, by its text

    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon icon,
                                  zlv::MessageButtons buttons, void*) override
    {
        messages.push_back({std::string(text), icon, buttons});
        if (buttons == zlv::MessageButtons::Ok) return zlv::MessageAnswer::Ok;
        if (answers.empty()) return zlv::MessageAnswer::No;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    zlv::MessageAnswer question(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                zlv::MessageButtons buttons, zlv::MessageAnswer defaultAnswer, void* owner) override
    {
        defaults[std::string(text)] = defaultAnswer;
        return messageBox(text, caption, icon, buttons, owner);
    }
    bool openWithDesktop(const std::string& target) override
    {
        if (!desktopOpens) return false;
        opened.push_back(target);
        return true;
    }
    bool desktopOpens = true;   // false: the desktop has no program for it
    std::string LastText() const { return messages.empty() ? std::string{} : messages.back().text; }
};

// Local services (data folder, list, lock) with a scripted engine and opening.
class FakeCompanies : public LocalCompanyServices {
public:
    using LocalCompanyServices::LocalCompanyServices;

    std::string missingExport;          // BindEngine's answer
    bool openResult = true;
    std::vector<std::string> saveFailures;
    int bindCalls = 0, unbindCalls = 0, saveCalls = 0, closeCalls = 0;
    struct OpenCall {
        bool withName;
        std::string name;
        bool chooser;
    };
    std::vector<OpenCall> opens;
    std::string commandLineCompany;
    bool unknownCompany = false;
    std::string open;                   // the open company
    CompanySettings settings;

    std::string BindEngine() override
    {
        ++bindCalls;
        return missingExport;
    }
    void UnbindEngine() override { ++unbindCalls; }
    void SetCommandLineCompany(const std::string& name, bool unknown) override
    {
        commandLineCompany = name;
        unknownCompany = unknown;
    }
    bool OpenCompany(const std::string* name, bool chooser) override
    {
        opens.push_back({name != nullptr, name ? *name : std::string{}, chooser});
        if (openResult && name) open = *name;
        return openResult;
    }
    bool IsOpen() override { return !open.empty(); }
    std::string CompanyName() override { return open; }
    std::vector<std::string> SaveAll() override
    {
        ++saveCalls;
        return saveFailures;
    }
    std::vector<std::string> CloseCompany() override
    {
        ++closeCalls;
        open.clear();
        return saveFailures;
    }
    bool HasPasswordDialog() override { return true; }
    void ConfigurePassword(void* owner) override { passwordOwners.push_back(owner); }
    std::vector<void*> passwordOwners;   // the parent of each password dialog asked for
    CompanySettings ReadSettings() override { return settings; }
    bool WriteSettings(const CompanySettings& s) override
    {
        settings = s;
        return true;
    }

    // A company folder with a bookings table.
    void AddCompany(const std::string& name)
    {
        const std::filesystem::path folder = DataPath() + name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Buchungen.dbd") << "x";
    }
};

} // namespace zelvaro::test
