#include "program_shots.h"

#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "zelvaro/shell/company_dialogs.h"
#include "zelvaro/shell/local_company.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/shell/small_dialogs.h"
#include "zelvaro/shell/zelvaro_view.h"

#include <QDialog>
#include <QWidget>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A data folder in a temporary place with three sample companies.
class SampleCompanies : public zelvaro::LocalCompanyServices {
public:
    SampleCompanies() : LocalCompanyServices(profile_)
    {
        profile_.writeString("ZLV_MANDANT", "DATAPATH", root_ + "daten/");
        for (const char* name : {"Nordlicht GmbH", "Meier Bau", "Schulz & Partner"}) {
            fs::create_directories(root_ + "daten/" + name);
            std::ofstream(root_ + "daten/" + name + "/Buchungen.dbd") << "x";
        }
    }
    ~SampleCompanies() override { zlv::removeTree(root_); }
    bool IsOpen() override { return true; }
    std::string CompanyName() override { return "Nordlicht GmbH"; }
    zelvaro::CompanySettings ReadSettings() override
    {
        zelvaro::CompanySettings s;
        s.name = "Nordlicht GmbH";
        s.street = "Hafenstra\xDF" "e 12";
        s.postcode = "24103";
        s.city = "Kiel";
        s.country = "Deutschland";
        s.phone = "0431 123456";
        s.email = "info@nordlicht.example";
        s.businessYear = 2007;
        s.chartIndex = 0;
        s.incomeSurplus = true;
        return s;
    }
    zlv::ProfileStore& Profile() { return profile_; }

private:
    std::string root_ = zlv::makeTempFolder("zlv-shots-");
    zlv::ProfileStore profile_{root_ + "registry.ini"};
};

SampleCompanies& Sample()
{
    static SampleCompanies sample;
    return sample;
}

// The main window with the document it shows the title of.
class FrameWithDocument {
public:
    FrameWithDocument()
    {
        frame_ = std::make_unique<zelvaro::CMainFrame>(Sample(), Sample().Profile(), "/nonexistent/", document_);
        document_.SetCompanyTitle("Nordlicht GmbH");
        frame_->resize(1100, 720);
    }
    QWidget* Frame() { return frame_.get(); }

private:
    zelvaro::CZelvaroDoc document_;
    std::unique_ptr<zelvaro::CMainFrame> frame_;
};

} // namespace

const std::map<std::string, std::function<void()>>& ProgramDialogs()
{
    static const std::map<std::string, std::function<void()>> dialogs = {
        {"zelvaro-chooser", [] {
             zelvaro::CFirmenauswahl chooser(Sample());
             chooser.title = "Bitte w\xE4hlen Sie eine Firma aus:";
             chooser.exclusions = {"Standard", "Vorlagen"};
             chooser.preselected = "Nordlicht";
             chooser.backupEnabled = chooser.dataFolderEnabled = true;
             chooser.exec();
         }},
        {"zelvaro-settings", [] {
             zelvaro::SettingsSheet sheet(Sample());
             sheet.exec();
         }},
        {"zelvaro-wizard", [] {
             zelvaro::CompanySettings settings;
             settings.businessYear = 2007;
             zelvaro::RunNewCompanyWizard(Sample(), settings);
         }},
        {"zelvaro-hint", [] {
             zelvaro::CHintDlg hint(1, Sample().Profile());
             hint.exec();
         }},
        {"zelvaro-about", [] {
             zelvaro::CAboutDlg about;
             about.exec();
         }},
    };
    return dialogs;
}

namespace {
std::unique_ptr<FrameWithDocument> frame;
std::unique_ptr<zelvaro::CLogoDialog> splash;
} // namespace

void CloseProgramWindows()
{
    frame.reset();
    splash.reset();
}

const std::map<std::string, std::function<QWidget*()>>& ProgramWindows()
{
    static const std::map<std::string, std::function<QWidget*()>> windows = {
        {"zelvaro-main", [] {
             frame = std::make_unique<FrameWithDocument>();
             return frame->Frame();
         }},
        {"zelvaro-splash", [] {
             splash = std::make_unique<zelvaro::CLogoDialog>();
             splash->setAttribute(Qt::WA_DeleteOnClose, false);
             return static_cast<QWidget*>(splash.get());
         }},
    };
    return windows;
}
