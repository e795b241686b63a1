// screenshot_bookings [folder]
//
// The booking form in its three layouts over a real company: a new SKR03
// company is made from the shipped templates beside the program in a
// temporary data folder, a dozen bookings are posted through the form's
// rules, and each layout is drawn offscreen into a PNG
// (default: <build>/screenshots/booking-<layout>.png).

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "platform/ui_services.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/shell/commands.h"
#include "zelvaro/shell/data_company.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/shell/zelvaro_app.h"
#include "shot_bookings.h"
#include "shot_company.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace zelvaro::bookings;

// Answers for the user, so that no message box can halt the run: questions get Yes, hints get
// true, and messages go to stderr, where a rejected booking leaves a trace.
class QuietPrompts : public BookingPrompts {
public:
    void Message(const std::string& text) override { std::fprintf(stderr, "form: %s\n", text.c_str()); }
    zlv::MessageAnswer Question(const std::string&, zlv::MessageButtons) override { return zlv::MessageAnswer::Yes; }
    bool Hint(int) override { return true; }
};

// Shows the widget and works off pending events before the grab, so that the layout is done. The
// result tells whether the PNG was written.
bool Save(QWidget& widget, const std::string& folder, const char* name)
{
    widget.show();
    QApplication::processEvents();
    const std::string path = folder + "/booking-" + name + ".png";
    const bool ok = widget.grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, which reads it; a platform already named in the
    // environment is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    zlv::keepCNumberForm();
    const std::string folder = argc > 1 ? argv[1] : ZLV_SCREENSHOT_DIR;
    ::mkdir(folder.c_str(), 0755);
    ShotHome home;
    if (!home.Ready() || !OpenNewShotCompany()) return 1;
    zlv::ProfileStore profile;
    theGlobal.m_Buchungszeitraum.m_Jahr = 2007;
    theGlobal.m_Buchungszeitraum.m_ShowAll = false;
    // Works out the range from the year and the flag, so both are assigned first. The sample
    // bookings all lie in January 2007 and thus inside it.
    theGlobal.m_Buchungszeitraum.ComputeRange();
    // Seek yields the id of the settings record, which SetData needs as its target. The option is
    // written before any form is constructed.
    const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::KONTONUMMERN_IM_BUCHUNGSDIALOG, "1", settings, 0,
                         nullptr, nullptr);
    // A receipt series on the bank account for the simple layout.
    const int32_t series = theKorvaxApi.AddRecord(theGlobal.m_dbBelegnummern, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbBelegnummern, 1, "Bank", series, 0, nullptr, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbBelegnummern, 3, "1", series, 0, nullptr, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbBelegnummern, 6, "1200", series, 0, nullptr, nullptr);

    // The forms get the address of this object, so it is declared outside their blocks and
    // outlives them.
    QuietPrompts prompts;
    bool ok = true;
    {
        CBuchungsDialog expert(FormLayout::Expert, profile, nullptr, nullptr, &prompts);
        expert.resize(1000, 620);
        BookingFormLogic& l = *expert.Logic();
        // Each row holds date, text, amount, debit account and credit account: the office supplies
        // debit 4930 and credit 1000. PostShotBookings comes before && ok, so it runs whatever the
        // earlier result.
        ok = PostShotBookings(l, {
            {"02.01.2007", "Einlage", "5000,00", "1200", "1890"},
            {"03.01.2007", "Wareneinkauf Großhandel"_cp1252, "1190,00", "3400", "1200"},
            {"05.01.2007", "Barverkauf", "595,00", "1000", "8400"},
            {"08.01.2007", "Miete Januar", "800,00", "4210", "1200"},
            {"10.01.2007", "Rechnung 2007-001", "2380,00", "1200", "8400"},
            {"12.01.2007", "Büromaterial"_cp1252, "119,00", "4930", "1000"},
            {"15.01.2007", "Porto", "55,00", "4910", "1000"},
            {"18.01.2007", "Telefon Dezember", "59,50", "4920", "1200"},
        }) && ok;
        // A booking being typed: the balances and the tax line show.
        TypeShotBooking(l, {"20.01.2007", "Wareneinkauf", "476,00", "3400", "1200"});
        // The values were put into the logic and not typed into the widgets, so the form has to
        // take them over before it is drawn.
        expert.Refresh();
        ok = Save(expert, folder, "expert") && ok;
    }
    {
        CBuchungsDialog simple(FormLayout::Simple, profile, nullptr, nullptr, &prompts);
        simple.resize(1000, 620);
        BookingFormLogic& l = *simple.Logic();
        l.dateText = "22.01.2007";
        l.buchungstext.editText = "Beratung";
        l.betragText = "1190,00";
        l.sollNummerText = "8400";
        // Assigning the text raises no edit event, so the handler that follows typing is called by
        // hand. The tax line is updated after it, and Refresh then carries the state into the
        // widgets.
        l.OnSollNummerChange();
        l.UpdateSteuerzeile(true);
        simple.Refresh();
        ok = Save(simple, folder, "simple") && ok;
    }
    {
        // This form is never drawn. It supplies the booking to be split and serves as the parent
        // of the split dialog, so it must outlive that dialog.
        CBuchungsDialog expert(FormLayout::Expert, profile, nullptr, nullptr, &prompts);
        BookingFormLogic& l = *expert.Logic();
        l.dateText = "25.01.2007";
        l.buchungstext.editText = "Einkauf Baumarkt";
        l.betragText = "300,00";
        l.habenNummerText = "1000";
        l.OnHabenNummerChange();
        // Needs the amount and the credit account entered above. It can return null; the picture
        // is then missing and the run counts as failed.
        std::unique_ptr<BookingFormLogic> split = l.BeginSplit();
        if (split) {
            split->buchungstext.editText = "Werkzeug";
            split->betragText = "119,00";
            split->sollNummerText = "4930";
            split->OnSollNummerChange();
            // Posts the first part, 119,00 of the 300,00. The second part of 59,50 is only
            // entered, so the picture shows the dialog with one part done and one being typed.
            split->OnBuchen();
            split->buchungstext.editText = "Reinigungsmittel";
            split->betragText = "59,50";
            split->sollNummerText = "4250";
            split->OnSollNummerChange();
            // Entered again after the account handler has run, so that the picture shows this
            // amount whatever the handler put into the field.
            split->betragText = "59,50";
            // The dialog takes over the split logic; split is null from here on.
            CBuchungsDialog dialog(FormLayout::SplitPart, profile, &expert, std::move(split), &prompts);
            ok = Save(dialog, folder, "split") && ok;
        } else {
            ok = false;
        }
    }
    // The program below opens the same company from disk, so the bookings have to be stored and
    // the company released first.
    theGlobal.SaveAll();
    theGlobal.CloseCompany();
    {
        // The whole program on that company, as "make run" shows it.
        char self[4096];
        // readlink adds no terminating zero, so the string is built from the returned length. On
        // failure that length is taken as 0: rfind then finds nothing, npos + 1 wraps to 0 and the
        // program path becomes empty. Otherwise "/a/b/tool" becomes "/a/b/".
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string program(self, n > 0 ? static_cast<size_t>(n) : 0);
        program = program.substr(0, program.rfind('/') + 1);
        // Written before the program starts, as the application works with this same profile.
        profile.writeInt("DLG_BUCHEN", "STYLE", 0);
        RegisterBookingForm();
        zelvaro::DataCompanyServices companies(profile, program);
        zelvaro::CZelvaroApp app(companies, profile, program);
        if (app.InitInstance({kShotCompanyName}, false)) {
            // Back to a normal window first: a maximised one would not keep the size given next.
            app.MainFrame()->showNormal();
            app.MainFrame()->resize(1280, 800);
            ok = Save(*app.MainFrame(), folder, "program") && ok;
            // The booking menu with the commands the form takes, then the
            // program in journal mode.
            zelvaro::CMainFrame& frame = *app.MainFrame();
            // Brings the commands up to date for the open form before the menu is drawn. The menu
            // is reached as the parent of its action; if that parent is no QMenu, this picture is
            // left out without counting as a failure.
            frame.UpdateCommands();
            if (auto* menu = qobject_cast<QMenu*>(frame.Action(zelvaro::cmd::Buchen)->parent())) {
                // The menu is shown as a plain widget and not popped up, so it is given its size
                // here.
                menu->adjustSize();
                ok = Save(*menu, folder, "menu") && ok;
                menu->hide();
            }
            frame.RunCommand(zelvaro::cmd::Buchen);
            ok = Save(frame, folder, "program-journal") && ok;
            frame.RunCommand(zelvaro::cmd::Stapelbuchen);
            app.ExitInstance();
        } else {
            ok = false;
        }
    }
    // Comes after the block, whose end has destroyed the application and its windows.
    theKorvaxApi.Unload();
    return ok ? 0 : 1;
}
