#pragma once
// The application object: start-up (profile, data folder, engine, company,
// then the main window and the splash) and shut-down.

#include <memory>
#include <string>
#include <vector>

namespace zlv { class ProfileStore; }

namespace zelvaro {

class CompanyServices;
class CMainFrame;
class CZelvaroDoc;
class StartupSequence;

class CZelvaroApp {
public:
    CZelvaroApp(CompanyServices& companies, zlv::ProfileStore& profile, std::string programFolder);
    ~CZelvaroApp();

    // Everything up to the shown main window; false ends the program.
    bool InitInstance(const std::vector<std::string>& arguments, bool showSplash = true);
    // Closes the company and unloads the engine; a table that could not be
    // saved is named in a message. Gives the exit code.
    int ExitInstance();

    CMainFrame* MainFrame() const { return frame_.get(); }
    const StartupSequence& Startup() const { return *startup_; }

private:
    CompanyServices& companies_;
    zlv::ProfileStore& profile_;
    std::string programFolder_;
    std::unique_ptr<StartupSequence> startup_;
    std::unique_ptr<CZelvaroDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace zelvaro
