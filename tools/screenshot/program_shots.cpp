/*
 * Offers two tables that map a picture's name to a function, and nothing is opened until that
 * function is called. A dialog entry blocks in its modal loop until someone closes the dialog; a
 * window entry returns a widget that stays owned by a pointer in this file. Many dialogs share one
 * sample folder with fixed company data, while the main window runs the application object over a
 * newly made company. CloseProgramWindows has to run while QApplication still exists, as it
 * destroys widgets.
 */
#include "program_shots.h"
#include "platform/cp1252_literal.h"
#include "shot_company.h"

#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/shell/company_dialogs.h"
#include "zelvaro/shell/transfer_dialogs.h"
#include "zelvaro/shell/data_company.h"
#include "zelvaro/shell/local_company.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/widgets/small_dialogs.h"
#include "zelvaro/shell/exchange_dialogs.h"
#include "zelvaro/shell/startup.h"
#include "zelvaro/shell/tax_office_page.h"
#include "zelvaro/forms/reports/ustva_dialogs.h"
#include "zelvaro/shell/zelvaro_app.h"
#include "zelvaro/shell/zelvaro_view.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A data folder in a temporary place with three sample companies.
class SampleCompanies : public zelvaro::LocalCompanyServices {
public:
    // The base class receives a reference to profile_ before that member is constructed, so it
    // must not be used until the members exist. Paths are joined without a separator, which relies
    // on root_ ending in a slash.
    SampleCompanies() : LocalCompanyServices(profile_)
    {
        profile_.writeString("ZLV_MANDANT", "DATAPATH", root_ + "daten/");
        for (const char* name : {"Nordlicht GmbH", "Meier Bau", "Schulz & Partner"}) {
            fs::create_directories(root_ + "daten/" + name);
            // One byte is enough to make the file exist; it holds no bookings. The temporary
            // stream closes the file at the end of the statement.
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
        s.street = "Hafenstraße 12"_cp1252;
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
    // Has to stay above profile_, whose initialiser uses it: members are built in the order of
    // declaration.
    std::string root_ = zlv::makeTempFolder("zlv-shots-");
    zlv::ProfileStore profile_{root_ + "registry.ini"};
};

// Made on first use, so a run that asks for none of the sample dialogs creates no folder. The
// folder is removed when statics are destroyed at program exit.
SampleCompanies& Sample()
{
    static SampleCompanies sample;
    return sample;
}

// The program as "make run" shows it: a new SKR03 company in a temporary
// home, opened by the application object from its command line.
class RunningProgram {
public:
    // The simple booking form of a first start, or the expert form; the
    // main window fills the screen as the program shows it (maximised).
    explicit RunningProgram(bool expert)
    {
        // Any early return leaves started_ false; Frame() then gives null and the destructor skips
        // ExitInstance.
        if (!home_.Ready() || !OpenNewShotCompany()) return;
        // Written before the application starts, so the style is in place when the form is made: 0
        // for expert, 4 for the simple form.
        profile_.writeInt("DLG_BUCHEN", "STYLE", expert ? 0 : 4);
        theGlobal.SaveAll();
        // The new company is saved and closed here because InitInstance opens it again by name, as
        // a start from the command line would.
        theGlobal.CloseCompany();
        zelvaro::bookings::RegisterBookingForm();
        // Must outlive app_, which is handed a reference to it.
        companies_ = std::make_unique<zelvaro::DataCompanyServices>(profile_, zelvaro::ProgramFolder());
        app_ = std::make_unique<zelvaro::CZelvaroApp>(*companies_, profile_, zelvaro::ProgramFolder());
        if (!app_->InitInstance({kShotCompanyName}, false)) return;
        app_->MainFrame()->showNormal();
        // With no primary screen the window keeps the size it came up with.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            app_->MainFrame()->setGeometry(screen->availableGeometry());
        started_ = true;
    }
    // Takes things down in reverse: the application, then the services it refers to, then the
    // library. home_ is the first member and so goes last, deleting the data folder once nothing
    // above needs it.
    ~RunningProgram()
    {
        if (started_) app_->ExitInstance();
        app_.reset();
        companies_.reset();
        theKorvaxApi.Unload();
    }
    // Null when the company or the application could not be started; callers must check.
    QWidget* Frame() { return started_ ? app_->MainFrame() : nullptr; }

private:
    ShotHome home_;
    zlv::ProfileStore profile_;
    std::unique_ptr<zelvaro::DataCompanyServices> companies_;
    std::unique_ptr<zelvaro::CZelvaroApp> app_;
    bool started_ = false;
};

} // namespace

// The map is built once, on the first call, and the reference stays valid until the program ends.
const std::map<std::string, std::function<void()>>& ProgramDialogs()
{
    static const std::map<std::string, std::function<void()>> dialogs = {
        {"zelvaro-chooser", [] {
             zelvaro::CFirmenauswahl chooser(Sample());
             chooser.title = "Bitte wählen Sie eine Firma aus:"_cp1252;
             chooser.exclusions = {"Standard", "Vorlagen"};
             chooser.preselected = "Nordlicht";
             // Both switches are turned on so that the picture shows these functions as available.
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
        {"zelvaro-datev-export", [] {
             CEinstellungen settings;
             CDateSelection period;
             zelvaro::CDatevExportSheet sheet(settings, 2, period);
             sheet.exec();
         }},
        {"zelvaro-year", [] {
             zelvaro::CJahresAuswahl year({2023, 2024, 2025});
             year.exec();
         }},
        {"zelvaro-finanzamt", [] {
             zelvaro::SettingsSheet sheet(Sample());
             sheet.TaxOfficePage()->Values().bundesland = "Schleswig-Holstein";
             sheet.TaxOfficePage()->Values().name = "Finanzamt Kiel";
             sheet.TaxOfficePage()->Values().nummer = "2120";
             sheet.TaxOfficePage()->Values().steuernummer = "20/345/67890";
             sheet.TaxOfficePage()->Values().ort = "24114 Kiel";
             // The values are filled in first, then the page is activated by hand, and after that
             // the sheet turns to its tab.
             sheet.TaxOfficePage()->OnSetActive();
             sheet.findChild<QTabWidget*>()->setCurrentWidget(sheet.TaxOfficePage());
             sheet.exec();
         }},
        {"zelvaro-ustva-period", [] {
             zelvaro::CZeitBereichDialog dialog;
             dialog.choice = {1, 0, 1, "2024"};
             dialog.exec();
         }},
        {"zelvaro-ustva-send", [] {
             const std::string folder = zlv::makeTempFolder("zlv-shot-ustva-");
             {
                 // The inner block destroys the dialog, the logic, the sender and the data, in
                 // that order, before the folder they were given is removed.
                 zelvaro::reports::COrgData data(folder + "set");
                 zelvaro::reports::CSendData sender(data);
                 zelvaro::reports::SendDialogLogic logic(sender, data, false);
                 zelvaro::CTmezbDlg dialog(logic, false);
                 dialog.exec();
             }
             zlv::removeTree(folder);
         }},
        {"zelvaro-import-tax", [] {
             zelvaro::CImportAbfrage1 question(0);
             question.exec();
         }},
    };
    return dialogs;
}

namespace {
// These keep the windows alive after the function that made them has returned.
std::unique_ptr<RunningProgram> frame;
std::unique_ptr<zelvaro::CLogoDialog> splash;
std::unique_ptr<zelvaro::UStVAPreviewWindow> preview;
} // namespace

// Resetting an empty pointer does nothing, so this may be called when no window was made, or
// twice.
void CloseProgramWindows()
{
    frame.reset();
    splash.reset();
    preview.reset();
}

const std::map<std::string, std::function<QWidget*()>>& ProgramWindows()
{
    static const std::map<std::string, std::function<QWidget*()>> windows = {
        {"zelvaro-main", [] {
             // The pointer is kept even if the start failed, in which case Frame() returns null.
             frame = std::make_unique<RunningProgram>(false);
             return frame->Frame();
         }},
        {"zelvaro-main-expert", [] {
             frame = std::make_unique<RunningProgram>(true);
             return frame->Frame();
         }},
        {"zelvaro-ustva-preview", [] {
             zelvaro::elster::DataSetContents c;
             c.companyName = "Nordlicht GmbH";
             c.companyStreet = "Hafenstraße 12"_cp1252;
             c.companyPostcode = "24103";
             c.companyTown = "Kiel";
             c.officeName = "Finanzamt Kiel";
             c.officePostcode = "24114";
             c.officeTown = "Kiel";
             c.elsterNumber = "2120034567890";
             c.periodCode = "41";
             c.year = "24";
             c.created = "20240410";
             c.entries = {{"09", "00000*Zelvaro"}, {"81", "12450"}, {"86", "830"}, {"66", "153412"},
                          {"89", "1000"}, {"61", "19000"}, {"83", "-74566"}};
             preview = std::make_unique<zelvaro::UStVAPreviewWindow>(c);
             // The unique_ptr owns the window. If closing deleted it as well, the later reset()
             // would delete it a second time.
             preview->setAttribute(Qt::WA_DeleteOnClose, false);
             return static_cast<QWidget*>(preview.get());
         }},
        {"zelvaro-splash", [] {
             splash = std::make_unique<zelvaro::CLogoDialog>();
             // Owned by splash in the same way, so Qt must not delete it on close.
             splash->setAttribute(Qt::WA_DeleteOnClose, false);
             return static_cast<QWidget*>(splash.get());
         }},
    };
    return windows;
}
