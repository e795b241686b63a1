/*
 * Runs the program from start-up to exit code: StartupSequence does the work without windows, then
 * document and main window are built on it. Exit takes them down in reverse and ends with the
 * sequence's Shutdown().
 */
#include "zelvaro/shell/zelvaro_app.h"

#include "zelvaro/shell/company_services.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/small_dialogs.h"
#include "zelvaro/shell/startup.h"
#include "zelvaro/shell/zelvaro_view.h"

namespace zelvaro {

// startup_ receives the member programFolder_, as the parameter has been moved from; this needs
// programFolder_ declared before startup_.
CZelvaroApp::CZelvaroApp(CompanyServices& companies, zlv::ProfileStore& profile, std::string programFolder)
    : companies_(companies), profile_(profile), programFolder_(std::move(programFolder)),
      startup_(std::make_unique<StartupSequence>(companies, profile, programFolder_))
{
}

// Defined here because the header only forward-declares the types its unique_ptrs delete.
CZelvaroApp::~CZelvaroApp() = default;

bool CZelvaroApp::InitInstance(const std::vector<std::string>& arguments, bool showSplash)
{
    if (!startup_->Run(arguments)) return false;
    document_ = std::make_unique<CZelvaroDoc>();
    frame_ = std::make_unique<CMainFrame>(companies_, profile_, programFolder_, *document_);
    frame_->showMaximized();
    document_->SetCompanyTitle(companies_.IsOpen() ? companies_.CompanyName() : std::string{});
    frame_->UpdateCommands();
    if (showSplash) {
        auto* splash = new CLogoDialog();
        splash->show();
    }
    return true;
}

int CZelvaroApp::ExitInstance()
{
    // The frame was given a reference to the document, so it goes first.
    frame_.reset();
    document_.reset();
    const auto failed = startup_->Shutdown();
    if (!failed.empty()) {
        ShowMessage(SaveFailureText(failed), zlv::MessageIcon::Error);
        return 1;
    }
    return 0;
}

} // namespace zelvaro
