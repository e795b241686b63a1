// The shell's windows, offscreen: the main window with its menu, keys and
// commands, the company dialogs and the small dialogs.
#include "platform/profile_store.h"
#include "platform/test_folder.h"
#include "shell_fakes.h"
#include "../base/local_http_server.h"
#include "widget_checks.h"
#include "../data/offscreen_widgets.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/shell/company_dialogs.h"
#include "zelvaro/widgets/link_ctrl.h"
#include "zelvaro/widgets/hints.h"
#include "zelvaro/shell/main_frame.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/widgets/small_dialogs.h"
#include "zelvaro/shell/zelvaro_app.h"
#include "zelvaro/shell/zelvaro_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QWizard>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace zelvaro {
namespace {

namespace fs = std::filesystem;

// Initialised before main() starts, so the application is there before the first test builds a
// widget. No code reads the pointer, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const environment =
    zlvtest::OffscreenApplication("zelvaro_shell_test");

// Runs the action on the next modal dialog that comes up.
void OnNextModal(std::function<void(QWidget*)> action)
{
    // Call this before the code that opens the dialog: exec() blocks its caller, but the timer
    // keeps firing in the dialog's own event loop. Until a modal dialog is up, each tick does
    // nothing and the next one looks again after 5 ms, so every call needs a dialog that really
    // opens.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, because the action may spin the event loop itself
            // and would otherwise be started again. The timer is inside its own signal here, so it
            // is released with deleteLater() and not deleted directly.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// The member order matters: profile lies in root, companies works on profile, and app uses both.
// Destruction runs the other way round, so app goes first and the temporary folder last.
struct FrameFixture {
    TestFolder root;
    zlv::ProfileStore profile{root.file("registry.ini")};
    test::FakeCompanies companies{profile};
    test::ScriptedUi ui;
    std::string program = root.file("programm/");
    // Empty until Start(), so that a test can change the profile or the companies before the
    // program reads them.
    std::unique_ptr<CZelvaroApp> app;

    FrameFixture()
    {
        fs::create_directories(program);
        fs::create_directories(root.file("daten"));
        // Written before AddCompany(), which puts a company's files under this path: "Meier" ends
        // up in daten/Meier.
        profile.writeString("ZLV_MANDANT", "DATAPATH", root.file("daten/"));
        companies.AddCompany("Nordlicht");
        companies.open = "Nordlicht";
    }
    // Can be called again after ExitInstance() and app.reset() to play a second program start over
    // the same profile. Frame pointers from the earlier start are dead by then and have to be
    // replaced by the new return value.
    CMainFrame* Start()
    {
        app = std::make_unique<CZelvaroApp>(companies, profile, program);
        companies.openResult = true;
        const std::string name = "Nordlicht";
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a frame.
        EXPECT_TRUE(app->InitInstance({name}, false));
        return app->MainFrame();
    }
    // ExitInstance() runs in the destructor's body, while profile, companies and ui are still
    // alive. The test for app covers tests that never called Start() or have already reset it.
    ~FrameFixture()
    {
        if (app) app->ExitInstance();
    }
};

TEST(MainFrame, TitleMenuAndStatesFollowTheTable)
{
    FrameFixture f;
    CMainFrame* frame = f.Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Nordlicht - Zelvaro 1.80"));
    EXPECT_TRUE(frame->isMaximized() || frame->isVisible());

    int items = 0;
    // Only entries of the kind Item have an action to look up. Its enabled state is compared with
    // StateOf(), so the menu and the rule behind it cannot drift apart.
    for (const MenuEntry& e : MainMenu()) {
        if (e.kind != MenuKind::Item) continue;
        ++items;
        QAction* action = frame->Action(e.id);
        ASSERT_NE(action, nullptr) << e.id;
        EXPECT_EQ(action->text(), ToQ(e.caption)) << e.id;
        EXPECT_EQ(action->isEnabled(), frame->StateOf(e.id).enabled) << e.id;
    }
    EXPECT_EQ(frame->menuBar()->actions().size(), 6);
    // What a user with an open company and no booking form yet can reach.
    EXPECT_TRUE(frame->Action(cmd::Speichern)->isEnabled());
    EXPECT_TRUE(frame->Action(cmd::FirmaOeffnen)->isEnabled());
    EXPECT_FALSE(frame->Action(cmd::StapelAusbuchen)->isEnabled());
    EXPECT_FALSE(frame->Action(cmd::Konten)->isEnabled());
    EXPECT_EQ(frame->TreePane()->windowTitle(), QStringLiteral("Konten: Hierarchie"));
    EXPECT_EQ(frame->ListPane()->windowTitle(), QStringLiteral("Konten: Listenansicht"));
    EXPECT_EQ(frame->dockWidgetArea(frame->TreePane()), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->ListPane()), Qt::RightDockWidgetArea);
    // Both panes sit in the same dock area, so only their top edges tell which comes first.
    EXPECT_LT(frame->TreePane()->geometry().top(), frame->ListPane()->geometry().top()) << "tree above list";
}

TEST(MainFrame, AcceleratorsRunTheirCommands)
{
    FrameFixture f;
    CMainFrame* frame = f.Start();
    // Menu shortcuts work only in the active window; without this wait the key press could be lost
    // and the save count would stay 0.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.companies.saveCalls, 1);
    // A disabled command's key does nothing: no company, no save.
    f.companies.open.clear();
    // Emptying the fake's open company does not touch the actions by itself; this call works out
    // their states anew, and only then is Ctrl+S disabled.
    frame->UpdateCommands();
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.companies.saveCalls, 1);
}

TEST(MainFrame, FailedSaveOnCloseNamesTheTableAndAsks)
{
    FrameFixture f;
    CMainFrame* frame = f.Start();
    f.companies.saveFailures = {"Buchungen.dbd"};
    // The question asks whether to close in spite of the failed save. With No, the close event is
    // refused, so close() returns false and the window stays.
    f.ui.answers = {zlv::MessageAnswer::No};
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    // rfind with position 0 tests for a beginning: the question starts with this sentence and goes
    // on. The save command below shows the same sentence alone, as an error without a question.
    EXPECT_EQ(f.ui.LastText().rfind("Die Tabelle 'Buchungen.dbd' konnte nicht gespeichert werden.", 0), 0u);

    frame->RunCommand(cmd::Speichern);
    EXPECT_EQ(f.ui.LastText(), "Die Tabelle 'Buchungen.dbd' konnte nicht gespeichert werden.");
    EXPECT_EQ(f.ui.messages.back().icon, zlv::MessageIcon::Error);

    // The save failure is still scripted, as the message from the command has just shown, so it is
    // the Yes alone that lets the window close now.
    f.ui.answers = {zlv::MessageAnswer::Yes};
    EXPECT_TRUE(frame->close());
}

TEST(MainFrame, ExpertModeAndStoredStyle)
{
    FrameFixture f;
    CMainFrame* frame = f.Start();
    // Three stored values are met in this test: 4 gives the simple layout, 0 the full one with
    // expert mode ticked, and 5 the full one with expert mode not ticked.
    EXPECT_EQ(frame->View()->StyleFlags(), 4) << "first start: the simple form";
    EXPECT_EQ(frame->View()->Layout(), BookingLayout::Simple);
    EXPECT_FALSE(frame->Action(cmd::Expertenmodus)->isChecked());
    frame->RunCommand(cmd::Expertenmodus);
    EXPECT_EQ(frame->View()->Layout(), BookingLayout::Full);
    EXPECT_TRUE(frame->Action(cmd::Expertenmodus)->isChecked());
    // The form always covers the whole view.
    frame->resize(900, 700);
    // The view passes its new size on to the form through events, so these must run before the two
    // rectangles are compared.
    QApplication::processEvents();
    EXPECT_EQ(frame->View()->Form()->Widget()->geometry(), frame->View()->rect());
    // The value is read from the profile after the program has ended, so it must have been written
    // by then. The default -1 tells a missing entry from a stored 0.
    f.app->ExitInstance();
    f.app.reset();
    EXPECT_EQ(f.profile.readInt("DLG_BUCHEN", "STYLE", -1), 0);

    // Written between the two starts, since the view takes its layout from the profile at the
    // start. Layout and tick are separate: the full form appears here although expert mode is off.
    f.profile.writeInt("DLG_BUCHEN", "STYLE", 5);
    frame = f.Start();
    EXPECT_EQ(frame->View()->Layout(), BookingLayout::Full);
    EXPECT_FALSE(frame->Action(cmd::Expertenmodus)->isChecked());
}

TEST(MainFrame, OpenCommandOffersOnlyOtherCompanies)
{
    FrameFixture f;
    CMainFrame* frame = f.Start();
    // "Nordlicht" is the only company and is already open, so the command ends with a message and
    // no chooser comes up.
    frame->RunCommand(cmd::FirmaOeffnen);
    EXPECT_EQ(f.ui.LastText(), "Es existieren keine weiteren Firmen.");

    f.companies.AddCompany("Meier");
    // Filled by the action through a reference. That works because RunCommand() below does not
    // return before the chooser is closed, so the action has run by then.
    QStringList offered;
    OnNextModal([&](QWidget* modal) {
        auto* chooser = dynamic_cast<CFirmenauswahl*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Bitte w\u00E4hlen Sie eine Firma aus:"));
        EXPECT_FALSE(chooser->BackupButton()->isEnabled());
        EXPECT_FALSE(chooser->FolderButton()->isEnabled());
        for (int i = 0; i < chooser->List()->count(); ++i) offered << chooser->List()->itemText(i);
        // Accepted without picking an entry: the chooser's preselected one counts, which is
        // "Meier", the only name offered.
        chooser->accept();
    });
    frame->RunCommand(cmd::FirmaOeffnen);
    EXPECT_EQ(offered, QStringList{QStringLiteral("Meier")});
    // The first opening is the one from the program's start, the second comes from the chooser.
    ASSERT_EQ(f.companies.opens.size(), 2u);
    EXPECT_EQ(f.companies.opens.back().name, "Meier");
    // The name has been picked by now, so the company is opened directly and no second chooser is
    // asked for.
    EXPECT_FALSE(f.companies.opens.back().chooser);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Meier - Zelvaro 1.80"));
}

TEST(MainFrame, DeleteRefusesACompanyHeldElsewhere)
{
    FrameFixture f;
    CMainFrame* frame = f.Start();
    f.companies.AddCompany("Meier");
    // A lock taken with flock() belongs to the opened file and not to the process. The program
    // opens the file anew and so meets this lock as if another program held it.
    const int fd = ::open((f.root.file("daten/Meier/.current_user")).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    // Prepares the answer to the chooser that the next delete command opens. The name is captured
    // by value, because the inner action runs long after choose() has returned.
    auto choose = [](const QString& name) {
        OnNextModal([name](QWidget* modal) {
            auto* chooser = dynamic_cast<CFirmenauswahl*>(modal);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("W\u00E4hlen Sie die zu l\u00F6schende Firma aus."));
            chooser->List()->setCurrentIndex(chooser->List()->findText(name));
            chooser->accept();
        });
    };
    choose(QStringLiteral("Meier"));
    // The user agrees to the deletion, so it is the lock and not the answer that keeps the folder
    // in place.
    f.ui.answers = {zlv::MessageAnswer::Yes};
    frame->RunCommand(cmd::FirmaLoeschen);
    EXPECT_TRUE(fs::exists(f.root.file("daten/Meier/Buchungen.dbd")));
    EXPECT_EQ(f.ui.LastText(), "Die Datei wird gerade benutzt.");
    // The program's texts are Latin-1, so the key needs the single bytes E4 and F6 for the
    // umlauts; a UTF-8 spelling would look up another entry.
    EXPECT_EQ(f.ui.defaults["Wollen Sie die ausgew\xE4hlte Firma wirklich l\xF6schen?"], zlv::MessageAnswer::No)
        << "Enter keeps the company";
    ::close(fd);

    // The open company may be deleted too: it is closed first.
    choose(QStringLiteral("Nordlicht"));
    f.ui.answers = {zlv::MessageAnswer::Yes};
    frame->RunCommand(cmd::FirmaLoeschen);
    // One close call in all: the refused attempt on "Meier" did not close the open company, and
    // deleting "Nordlicht" closed it before its folder went.
    EXPECT_EQ(f.companies.closeCalls, 1);
    EXPECT_FALSE(fs::exists(f.root.file("daten/Nordlicht")));
    EXPECT_TRUE(fs::exists(f.root.file("daten/Meier")));
}

// The program's message box: Enter presses the default button, which is
// "Nein" for a question before data is deleted and "&Ja" otherwise.
TEST(ShellMessages, AQuestionBeforeDeletingDefaultsToNein)
{
    // These are the real services with a real QMessageBox, because the default button and the
    // Enter key are what is tested.
    ShellUiServices services;
    zlv::installUiServices(&services);
    struct Case {
        bool deleting;
        const char* defaultText;
        bool enterSaysYes;
    } cases[] = {{true, "&Nein", false}, {false, "&Ja", true}};
    for (const Case& c : cases) {
        QString shownDefault;
        // Queued before the question is asked, as asking blocks. The slot then runs inside the
        // box's event loop, where the box is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Read before Enter is sent, since the key closes the box. The text includes the "&"
            // that marks the Alt key, so it is compared with "&Nein" and "&Ja".
            if (box->defaultButton()) shownDefault = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const bool yes = c.deleting ? AskDelete("Wollen Sie den Buchungsstapel wirklich l\xF6schen?")
                                    : AskYesNo("Soll gespeichert werden?");
        EXPECT_EQ(shownDefault, QString::fromLatin1(c.defaultText));
        EXPECT_EQ(yes, c.enterSaysYes);
    }
    // services is a local object, so it must be taken out before it goes out of scope; otherwise
    // later tests would call into a dead object.
    zlv::installUiServices(nullptr);
}

TEST(MainFrame, UpdateCheck)
{
    FrameFixture f;
    CMainFrame* frame = f.Start();
    frame->RunCommand(cmd::NeueVersion);
    EXPECT_NE(f.ui.LastText().find("kein Server eingestellt"), std::string::npos);

    f.profile.writeString("ZLV_UPDATE", "SERVER", "https://update.example");
    std::string asked;
    std::string answer = "[ZLV_MANDANT]\nVERSION=1.81\nURL=https://update.example/neu\n";
    // Takes the place of the network. The function reads answer when it is called, so changing the
    // string later changes the next download without setting a new function.
    frame->SetUpdateDownloader([&](const std::string& url, std::string& body) {
        asked = url;
        body = answer;
        return true;
    });
    f.ui.answers = {zlv::MessageAnswer::Yes};
    frame->RunCommand(cmd::NeueVersion);
    EXPECT_EQ(asked, "https://update.example/zlv-update.txt");
    EXPECT_EQ(f.ui.opened, std::vector<std::string>{"https://update.example/neu"});

    answer = "[ZLV_MANDANT]\nVERSION=1.9\nURL=file:///etc/passwd\n";
    f.ui.answers = {zlv::MessageAnswer::Yes};
    frame->RunCommand(cmd::NeueVersion);
    // The list still holds the one address from the first run, although Yes was scripted again:
    // the "file:" address was not handed to the desktop.
    EXPECT_EQ(f.ui.opened.size(), 1u) << "only web addresses are opened";
}

// A booking form that records the list view set-ups it is asked for.
class ListViewForm : public BookingForm {
public:
    explicit ListViewForm(QWidget* parent) : widget_(new QWidget(parent)) {}
    // The form deletes its widget itself. Qt takes a deleted child out of its parent, so this
    // works as long as the form goes before the parent; the other way round, the parent would have
    // deleted the widget already.
    ~ListViewForm() override { delete widget_; }
    QWidget* Widget() override { return widget_; }
    bool CanBook() const override { return true; }
    bool ConfigureListView(QWidget* owner) override
    {
        owners.push_back(owner);
        return true;
    }
    std::vector<QWidget*> owners;

private:
    QWidget* widget_;
};

TEST(MainFrame, PasswordAndListViewCommandsRunOverTheFrame)
{
    // Points to the form the view owns, so it is valid only while the fixture in the inner block
    // lives.
    ListViewForm* form = nullptr;
    // The factory has to be set before Start(), because the form is made while the program starts.
    SetBookingFormFactory([&](BookingLayout, QWidget* parent) -> std::unique_ptr<BookingForm> {
        auto made = std::make_unique<ListViewForm>(parent);
        form = made.get();
        return made;
    });
    {
        FrameFixture f;
        CMainFrame* frame = f.Start();
        ASSERT_NE(form, nullptr);
        for (int id : {cmd::PasswortKompression, cmd::ListenansichtKonfigurieren})
            EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
        frame->RunCommand(cmd::PasswortKompression);
        // The frame itself must arrive as the owner, so that the password dialog opens over the
        // main window.
        EXPECT_EQ(f.companies.passwordOwners, std::vector<void*>{frame});
        frame->RunCommand(cmd::ListenansichtKonfigurieren);
        EXPECT_EQ(form->owners, std::vector<QWidget*>{frame});

        // Without a company neither command can run.
        f.companies.open.clear();
        frame->UpdateCommands();
        for (int id : {cmd::PasswortKompression, cmd::ListenansichtKonfigurieren}) {
            EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
            // Calls the command directly, past the disabled action. The counts below stay at 1, so
            // RunCommand() has to test the state on its own.
            frame->RunCommand(id);
        }
        EXPECT_EQ(f.companies.passwordOwners.size(), 1u);
        EXPECT_EQ(form->owners.size(), 1u);
    }
    // The factory refers to the local variable form and would outlive it, so it is removed here.
    // The fixture's block has ended by now, and with it the last form made by it.
    SetBookingFormFactory(nullptr);
}

// The help pages the build puts beside the program, in zlv/.
std::string HelpFolder() { return zelvaro::GetProgramFolder() + "zlv/"; }

// Every window's help opens its page with the desktop's viewer: "?" >
// "Hilfe" and F1 in the main window, the "Hilfe" buttons (and F1) of the
// dialogs; without a viewer, or without the pages, a message says so.
TEST(Help, EveryWindowOpensItsPage)
{
    test::ScriptedUi ui;
    // Several contexts share a page, and both 1000 and -1 lead to the contents page, so a caller
    // without a topic of its own still gets help.
    const struct {
        int context;
        const char* page;
    } pages[] = {{1000, "index.html"},          {-1, "index.html"},         {1470, "firma.html"},
                 {1240, "buchen.html"},         {1250, "buchen.html"},      {1140, "stammdaten.html"},
                 {1010, "stammdaten.html"},     {1210, "stammdaten.html"},  {1330, "stammdaten.html"},
                 {1430, "kontoauszuege.html"},  {1460, "anlagen.html"}};
    for (const auto& p : pages) {
        ui.opened.clear();
        // The return value is 1 when the page was opened and 0 when it could not be, as the last
        // part of the test shows.
        EXPECT_EQ(ShowProgramHelp(nullptr, p.context), 1) << p.context;
        EXPECT_EQ(ui.opened, std::vector<std::string>{HelpFolder() + p.page}) << p.context;
    }

    FrameFixture f;
    CMainFrame* frame = f.Start();
    // From here on the calls arrive at the fixture's ui and not at the one above. It is cleared so
    // that only the help requests below are counted.
    f.ui.opened.clear();
    frame->RunCommand(cmd::Hilfe);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_F1);
    // Two equal entries: one from the menu command and one from F1.
    EXPECT_EQ(f.ui.opened, (std::vector<std::string>{HelpFolder() + "index.html", HelpFolder() + "index.html"}));

    // F1 in a dialog presses its "Hilfe" button: the chooser's page.
    f.ui.opened.clear();
    f.companies.AddCompany("Meier");
    CFirmenauswahl chooser(f.companies, frame);
    OnNextModal([](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_F1);
        // F1 leaves the dialog open, so it has to be closed by hand or exec() would not return.
        static_cast<QDialog*>(modal)->reject();
    });
    chooser.exec();
    EXPECT_EQ(f.ui.opened, std::vector<std::string>{HelpFolder() + "firma.html"});

    // No program shows HTML pages: the user is told, with the page's place.
    f.ui.desktopOpens = false;
    f.ui.messages.clear();
    EXPECT_EQ(ShowProgramHelp(frame, 1240), 0);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(f.ui.LastText().find("kein Programm zum Anzeigen"), std::string::npos) << f.ui.LastText();
    EXPECT_NE(f.ui.LastText().find("zlv/buchen.html"), std::string::npos) << f.ui.LastText();
}

// Each page of the help is German HTML whose links lead to pages that are
// there, and the contents page reaches every topic.
TEST(Help, PagesLinkOnlyToPagesThatExist)
{
    std::set<std::string> pages, linkedFromContents;
    // The list is taken from the folder and not written down, so a page added later is checked
    // too.
    for (const auto& entry : fs::directory_iterator(HelpFolder()))
        if (entry.path().extension() == ".html") pages.insert(entry.path().filename().string());
    // These names must be there in any case; with an empty folder the loops below would have
    // nothing to check and would pass.
    for (const char* topic : {"index.html", "firma.html", "buchen.html", "aufteilen.html", "stammdaten.html",
                              "kontoauszuege.html", "anlagen.html", "berichte.html", "ustva.html",
                              "austausch.html", "sicherung.html"})
        EXPECT_TRUE(pages.count(topic)) << topic;
    // Group 2 is the target. It may hold no "#" and must reach the closing quote, so a jump within
    // a page such as href="#top" does not match and is not looked up as a file.
    const QRegularExpression link("(href|src)=\"([^\"#]+)\"");
    for (const std::string& page : pages) {
        std::ifstream in(HelpFolder() + page);
        const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(html.find("<html lang=\"de\">"), std::string::npos) << page;
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << page;
        for (const QRegularExpressionMatch& match : link.globalMatch(QString::fromStdString(html))) {
            const std::string target = match.captured(2).toStdString();
            // Targets are taken as relative to the help folder, so a web address would fail here
            // as well: the pages have to do without outside links.
            EXPECT_TRUE(fs::exists(HelpFolder() + target)) << page << " -> " << target;
            if (page == "index.html") linkedFromContents.insert(target);
        }
    }
    // A second loop, because the links of index.html must all be collected before any page can be
    // called unreachable. The contents page itself needs no link.
    for (const std::string& page : pages) {
        if (page != "index.html") {
            EXPECT_TRUE(linkedFromContents.count(page)) << page;
        }
    }
}

// The program's own download: the information file comes from a server on
// 127.0.0.1 through the program's wiring, not through a stand-in.
TEST(MainFrame, UpdateCheckDownloadsFromTheServer)
{
    std::string information;
    // The handler answers with what information holds at the time of the request, so the test
    // changes the string between two commands. Any path but the expected one gets a 404, which
    // would show up as a failed download.
    LocalHttpServer server([&](int fd, const std::string& path) {
        if (path == "/zlv-update.txt")
            LocalHttpServer::send(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + information);
        else
            LocalHttpServer::send(fd, "HTTP/1.0 404 Not Found\r\n\r\n");
    });
    FrameFixture f;
    CMainFrame* frame = f.Start();
    // This address ends with a slash, the one in the test above did not; both must lead to the
    // path /zlv-update.txt.
    f.profile.writeString("ZLV_UPDATE", "SERVER", server.url("/"));

    // The same version as the one in the window title, so it does not count as new.
    information = "[ZLV_MANDANT]\nVERSION=1.80\n";
    frame->RunCommand(cmd::NeueVersion);
    EXPECT_EQ(f.ui.LastText(), "Es ist keine neue Version verf\xFCgbar.");

    // The "|" in INFO stands for a line break: "Neu:|Besserer Export" is shown as two lines below
    // "Weitere Info:".
    information = "[ZLV_MANDANT]\nVERSION=1.81\nINFO=Neu:|Besserer Export\nURL=https://update.example/neu\n";
    f.ui.answers = {zlv::MessageAnswer::Yes};
    frame->RunCommand(cmd::NeueVersion);
    EXPECT_EQ(f.ui.LastText(), "Es ist eine neue Version verf\xFCgbar, wollen Sie diese laden?\nWeitere Info:\nNeu:\n"
                               "Besserer Export");
    EXPECT_EQ(f.ui.opened, std::vector<std::string>{"https://update.example/neu"});

    // A server without the file, and no server at all.
    for (const std::string& address : {server.url("/leer"), std::string("http://127.0.0.1:1/")}) {
        // Both cases end in the same message: the first address reaches the server but gets a 404,
        // the second has no server to connect to.
        f.profile.writeString("ZLV_UPDATE", "SERVER", address);
        frame->RunCommand(cmd::NeueVersion);
        EXPECT_EQ(f.ui.LastText(), "Die Informationsdatei konnte nicht geladen werden.\nSie m\xFCssen dazu online sein.")
            << address;
    }
}

TEST(CompanyDialogs, ChooserWithoutCompaniesSaysSoAndCancels)
{
    TestFolder root;
    zlv::ProfileStore profile(root.file("registry.ini"));
    profile.writeString("ZLV_MANDANT", "DATAPATH", root.path());
    test::FakeCompanies companies(profile);
    test::ScriptedUi ui;
    // A bare folder in the data path is not taken for a company, so the chooser still finds
    // nothing to offer.
    fs::create_directories(root.file("Archiv"));
    CFirmenauswahl chooser(companies);
    chooser.exclusions = {"Standard", "Vorlagen"};
    // No action is prepared for a modal dialog: with nothing to choose from, exec() has to show
    // its message and return by itself.
    EXPECT_EQ(chooser.exec(), QDialog::Rejected);
    EXPECT_EQ(ui.LastText(), "Es ist noch keine Auswahl m\xF6glich.");
    // Starts with a value to prove that a failed call empties the name and does not leave an old
    // one behind.
    std::string name = "x";
    EXPECT_FALSE(chooser.GetSelectedCompany(name));
    EXPECT_EQ(name, "");
}

TEST(CompanyDialogs, ChooserDataFolderChange)
{
    TestFolder root;
    zlv::ProfileStore profile(root.file("registry.ini"));
    profile.writeString("ZLV_MANDANT", "DATAPATH", root.file("alt/"));
    test::FakeCompanies companies(profile);
    test::ScriptedUi ui;
    companies.AddCompany("Meier");
    fs::create_directories(root.file("alt/Standard"));
    fs::create_directories(root.file("alt/Vorlagen"));
    CFirmenauswahl chooser(companies);
    chooser.FillList();
    // Three folders lie in alt/, but only "Meier" is listed; the other two are left out even
    // though this test sets no exclusions.
    ASSERT_EQ(chooser.List()->count(), 1);

    // Inside the old folder: nothing is copied, the folder is taken.
    chooser.browseForFolder = [&](const std::string&) { return root.file("alt/unter"); };
    chooser.OnDatenpfad();
    EXPECT_FALSE(fs::exists(root.file("alt/unter/Meier")));
    EXPECT_EQ(profile.readString("ZLV_MANDANT", "DATAPATH"), root.file("alt/unter/"));

    // Another folder: Yes copies all data there.
    profile.writeString("ZLV_MANDANT", "DATAPATH", root.file("alt/"));
    chooser.browseForFolder = [&](const std::string&) { return root.file("neu"); };
    ui.answers = {zlv::MessageAnswer::Yes};
    chooser.OnDatenpfad();
    EXPECT_TRUE(fs::exists(root.file("neu/Meier/Buchungen.dbd")));
    EXPECT_EQ(chooser.List()->count(), 1);

    // The same folder again: no question, DATAPATH written, list refilled.
    const auto asked = ui.messages.size();
    chooser.browseForFolder = [&](const std::string&) { return root.file("neu/"); };
    chooser.OnDatenpfad();
    EXPECT_EQ(ui.messages.size(), asked);
    EXPECT_EQ(profile.readString("ZLV_MANDANT", "DATAPATH"), root.file("neu/"));
}

TEST(CompanyDialogs, SettingsSheetKeepsChartAndRefusesAYearOutOfRange)
{
    FrameFixture f;
    f.companies.settings.name = "Nordlicht";
    f.companies.settings.businessYear = 1976;
    f.companies.settings.chartIndex = 0;
    f.companies.settings.incomeSurplus = false;
    SettingsSheet sheet(f.companies);
    CFirmenProp* page = sheet.CompanyPage();
    // For a company that exists already, the chart and the kind of accounting are shown but cannot
    // be changed.
    EXPECT_FALSE(page->ChartBox()->isEnabled());
    EXPECT_FALSE(page->OtherBox()->isEnabled());
    EXPECT_FALSE(page->IncomeSurplus()->isEnabled());
    EXPECT_TRUE(page->DoubleEntry()->isChecked());
    sheet.accept();
    // result() is Rejected from the start, so this alone would not prove a refusal; the message
    // and the unchanged year below do.
    EXPECT_EQ(sheet.result(), QDialog::Rejected) << "1976 is refused, not made another year";
    EXPECT_EQ(f.ui.LastText(), "Bitte geben Sie ein Wirtschaftsjahr zwischen 1990 und 2100 ein.");
    EXPECT_EQ(page->YearEdit()->text(), QStringLiteral("1976"));
    page->YearEdit()->setText(QStringLiteral("2006"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(page->values.businessYear, 2006);

    page->NameEdit()->setText(QStringLiteral("   "));
    // The accepted run above left the result at Accepted, and a refused accept() does not touch
    // it, so it is set back before the next attempt.
    sheet.setResult(QDialog::Rejected);
    sheet.accept();
    EXPECT_EQ(f.ui.LastText(), "Bitte geben Sie einen g\xFCltigen Namen ein.");
    EXPECT_EQ(sheet.result(), QDialog::Rejected) << "the page stays";
}

// Every page of the new-company wizard and of the settings sheet answers
// each Alt key once ("Wirtschaftsjahr" and "Weiter" shared Alt+W).
TEST(CompanyDialogs, WizardAndSettingsSheetPagesHaveUniqueAltKeys)
{
    FrameFixture f;
    f.companies.settings.name = "Nordlicht";
    f.companies.settings.businessYear = 2026;
    CompanySettings settings = f.companies.settings;
    // Shared pointers, because the action is copied into the timer's connection; each copy keeps
    // the two results alive and writes to the same place.
    auto faults = std::make_shared<std::vector<std::string>>();
    auto pages = std::make_shared<int>(0);
    OnNextModal([faults, pages](QWidget* modal) {
        auto* wizard = qobject_cast<QWizard*>(modal);
        ASSERT_NE(wizard, nullptr);
        for (const int id : wizard->pageIds()) {
            // Each page shown as the first, past the checks of the others.
            wizard->setStartId(id);
            // A new start page takes effect only with a restart, which leads straight to that page
            // without validating the ones before it.
            wizard->restart();
            QApplication::processEvents();
            EXPECT_EQ(wizard->currentId(), id);
            for (const std::string& fault : zlvtest::DuplicateMnemonics(wizard)) faults->push_back(fault);
            ++*pages;
        }
        // Cancels the wizard, so RunNewCompanyWizard() returns false.
        wizard->reject();
    });
    EXPECT_FALSE(RunNewCompanyWizard(f.companies, settings, nullptr));
    // Also proves that the action ran at all; otherwise the list of duplicates would be empty for
    // want of a check.
    EXPECT_EQ(*pages, 3);
    EXPECT_EQ(*faults, std::vector<std::string>{});

    SettingsSheet sheet(f.companies);
    sheet.show();
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        // Only the tab in front is visible together with the sheet's own buttons, so each one is
        // brought forward and checked with them.
        tabs->setCurrentIndex(i);
        EXPECT_EQ(zlvtest::DuplicateMnemonics(&sheet), std::vector<std::string>{}) << FromQ(tabs->tabText(i));
    }
}

TEST(SmallDialogs, HintKeepsTheBoxOnlyWithJa)
{
    TestFolder root;
    zlv::ProfileStore profile(root.file("registry.ini"));
    {
        CHintDlg hint(1, profile);
        EXPECT_EQ(hint.DoNotShow(), 0);
        hint.Box()->setChecked(true);
        // The tick is dropped when the dialog is left with "Nein"; only accept() stores it in the
        // profile.
        hint.reject(); // "Nein"
    }
    EXPECT_FALSE(HintSuppressed(profile, 1)) << "Nein asks again next time";
    {
        CHintDlg hint(1, profile);
        hint.Box()->setChecked(true);
        hint.accept(); // "Ja"
        EXPECT_EQ(hint.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(HintSuppressed(profile, 1));
    // A new dialog starts with the stored flag: it is built just to be read and is never shown.
    EXPECT_EQ(CHintDlg(1, profile).DoNotShow(), 1);
    EXPECT_FALSE(HintSuppressed(profile, 2)) << "each hint has its own flag";
}

TEST(SmallDialogs, SplashClosesOnItsTimerOrAClick)
{
    // Nothing here deletes the splash, as it has to delete itself. The QPointer turns null when
    // that happens, which makes it visible to the test.
    QPointer<CLogoDialog> splash = new CLogoDialog;
    splash->show();
    EXPECT_EQ(splash->size(), QSize(320, 139));
    EXPECT_TRUE(splash->Timer().isActive());
    EXPECT_EQ(splash->Timer().interval(), 2000);
    // Called by hand, so the test need not wait for the 2000 ms.
    splash->OnTimer();
    QApplication::processEvents();
    // processEvents() does not carry out a pending deleteLater() here, so the deferred deletions
    // are sent explicitly; without this the pointer would not be null yet.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull()) << "closed and gone";

    splash = new CLogoDialog;
    splash->show();
    // The second way out: the click alone must close and delete the splash, long before the timer
    // is due.
    QTest::mouseClick(splash, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

// The About dialog shows its two web links; a click opens the address.
TEST(SmallDialogs, AboutShowsItsLinks)
{
    CAboutDlg about;
    about.show();
    const struct {
        const char* name;
        const char* url;
    } expected[] = {{"link1001", "https://www.elster.de"}, {"link1002", "https://www.bundesfinanzministerium.de"}};
    for (const auto& e : expected) {
        auto* link = about.findChild<CJRTSLinkCtrl*>(QString::fromLatin1(e.name));
        ASSERT_NE(link, nullptr) << e.name;
        EXPECT_TRUE(link->isVisible());
        EXPECT_EQ(link->Url(), e.url);
        EXPECT_FALSE(link->toolTip().isEmpty());
        std::vector<std::string> opened;
        // Catches the address so that the click does not start a browser. The list is made anew
        // for each link, so one entry means one click, one opening.
        link->SetOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
        EXPECT_EQ(opened, std::vector<std::string>{e.url});
    }
}

TEST(SmallDialogs, ReadOnlyMemoChangesNothing)
{
    for (const bool ok : {true, false}) {
        CMemoDlg memo;
        // The literal is split because a hex escape takes in all hex digits that follow: "\xDFe"
        // would be read as one number, as "e" is such a digit.
        memo.text = "Gr\xFC\xDF" "e vom Steuerberater";
        memo.readOnly = true;
        memo.caption = "Ihr Steuerberater hat Ihnen eine Nachricht hinterlassen.";
        OnNextModal([&](QWidget*) {
            EXPECT_TRUE(memo.Edit()->isReadOnly());
            EXPECT_EQ(memo.windowTitle(), ToQ(memo.caption));
            // Both ways out are tried, since even an accepted read-only memo must leave the text
            // as it was.
            if (ok) memo.accept();
            else memo.reject();
        });
        memo.exec();
        EXPECT_EQ(memo.text, "Gr\xFC\xDF" "e vom Steuerberater");
    }
    CMemoDlg memo;
    OnNextModal([&](QWidget*) {
        memo.Edit()->setPlainText(QStringLiteral("Bitte bis Freitag \u00FCbermitteln."));
        memo.accept();
    });
    memo.exec();
    // The edit field works in Unicode and the memo's text in Latin-1, so the typed U+00FC comes
    // back as the single byte FC. The split keeps the "b" out of the escape.
    EXPECT_EQ(memo.text, "Bitte bis Freitag \xFC" "bermitteln.");
}

} // namespace
} // namespace zelvaro
