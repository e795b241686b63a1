// The backup and copy dialog: its rules headless, and the window running a
// copy on its worker thread offscreen.

#include "korvax/ui/backup_dialog.h"
#include "korvax/ui/backup_dialog_widget.h"

#include "widget_test.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/temp_files.h"
#include "platform/ui_services.h"

namespace korvax {
namespace {

// Gives each test a fresh folder that holds its source files, its copy targets and the saved
// options, so no test sees the settings of another.
class BackupDialogTest : public test::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        folder_ = zlv::makeTempFolder("korvax-backup-dialog-");
        // With an empty name the helpers below would build relative paths and write into the
        // current directory, so the test stops here.
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override
    {
        zlv::removeTree(folder_);
        WidgetTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // Creates missing parent folders, so a name such as "quelle/Daten/x/b.dbd" works directly.
        std::filesystem::create_directories(std::filesystem::path(folder_ + name).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before its path is returned.
        std::ofstream(folder_ + name, std::ios::binary) << bytes;
        return folder_ + name;
    }
    std::string Read(const std::string& name) const
    {
        // A missing file reads as an empty string, so comparing with non-empty text also proves
        // that the file exists.
        std::ifstream in(folder_ + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    TBackupDialogRequest Request(std::vector<std::string> files, bool replace) const
    {
        TBackupDialogRequest request;
        request.fileNames = std::move(files);
        request.replaceList = replace;
        // All dialogs of one test share this options folder. What one dialog saves is therefore
        // what the next one loads.
        request.optionsFolder = folder_;
        return request;
    }

    // Ends with a slash, so file names are appended directly.
    std::string folder_;
};

// UI services answering on the window's thread, with a hook into each
// message box.
class AnsweringUi : public zlv::HeadlessUiServices {
public:
    // The service in use is remembered before this object takes its place, and the destructor puts
    // it back. Tests create it ahead of the window, so the window is destroyed while these
    // services are still installed.
    AnsweringUi() : previous_(&zlv::ui()) { zlv::installUiServices(this); }
    ~AnsweringUi() override { zlv::installUiServices(previous_); }
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon,
                                  zlv::MessageButtons buttons, void*) override
    {
        // Recorded before the hook runs. A hook that brings up a second message box therefore
        // finds its own message listed first and the nested one after it.
        messages.emplace_back(text);
        captions.emplace_back(caption);
        if (onMessage)
            if (const auto answer = onMessage(std::string(text)))
                return *answer;
        // Without an answer from the hook a plain message gets Ok and a question gets Yes, so
        // questions are agreed to by default.
        return buttons == zlv::MessageButtons::Ok ? zlv::MessageAnswer::Ok : zlv::MessageAnswer::Yes;
    }
    bool openWithDesktop(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<std::string> opened;
    // Returning nullopt leaves the default answer in place, which lets a hook just look on or act
    // during the message.
    std::function<std::optional<zlv::MessageAnswer>(const std::string&)> onMessage;

private:
    zlv::UiServices* previous_;
};

TEST_F(BackupDialogTest, TheGivenFilesJoinOrReplaceTheSavedList)
{
    const std::string a = Write("a.dbd", "a"), b = Write("b.dbd", "b");
    TBackupOptions saved;
    // One saved entry is also among the given files and one is not, so merging and replacing give
    // different lists.
    saved.files = {folder_ + "alt.dbd", a};
    ASSERT_TRUE(saved.Save(folder_));

    const struct {
        bool replace;
        std::vector<std::string> given;
        // When joining, "A.DBD" matches the saved "a.dbd" without regard to case. The saved
        // spelling stays, and only b is added at the end.
        std::vector<std::string> expected;
    } cases[] = {
        {true, {a, b}, {a, b}},
        {false, {folder_ + "A.DBD", b}, {folder_ + "alt.dbd", a, b}},
    };
    for (const auto& c : cases) {
        // The second row still expects alt.dbd, so creating a dialog with a replaced list must not
        // write that list to the saved options.
        TBackupDialog dialog(Request(c.given, c.replace));
        EXPECT_EQ(dialog.options.files, c.expected) << c.replace;
        EXPECT_EQ(dialog.fileFilter, "Alle Dateien (*.*)|*.*|");
    }
}

TEST_F(BackupDialogTest, ControlsToOptions)
{
    const struct {
        const char* text;
        int32_t size;
        const char* shownAgain;
    } sizes[] = {{"-5", 0, ""}, {"abc", 0, ""}, {"12", 12, "12"}, {"0", 0, ""}, {"650M", 650, "650"}};
    // The number is taken from the leading digits, so "650M" gives 650, while "abc" and negative
    // values give 0. A stored 0 is shown as an empty field.
    for (const auto& c : sizes) {
        TBackupDialog dialog(Request({}, true));
        TBackupDialog::Controls controls = dialog.InitialControls();
        controls.maxZipSize = c.text;
        controls.ignoreFilter = "bak|txt";
        controls.copyMode = false;
        ASSERT_TRUE(dialog.StoreOptions(controls));
        EXPECT_EQ(dialog.options.maxZipSize, c.size) << c.text;
        // A new dialog on the same folder shows that StoreOptions wrote to disk and did not just
        // change its own object. The bar between the filter patterns comes back as a semicolon.
        const TBackupDialog::Controls again = TBackupDialog(Request({}, true)).InitialControls();
        EXPECT_EQ(again.maxZipSize, c.shownAgain) << c.text;
        EXPECT_EQ(again.ignoreFilter, "bak;txt");
        EXPECT_FALSE(again.copyMode);
    }
}

TEST_F(BackupDialogTest, ListTargetAndHelpRules)
{
    const std::string a = Write("a.dbd", "1"), b = Write("b.dbd", "22"), c = Write("c.dbd", "333");
    // Given out of order, because the summary lists the entries sorted and DeleteLines counts by
    // those lines.
    TBackupDialog dialog(Request({c, a, b}, true));
    dialog.UpdateSummary();
    ASSERT_EQ(dialog.selection.lines, (std::vector<std::string>{a, b, c}));
    dialog.DeleteLines({0, 1});
    EXPECT_EQ(dialog.options.files, std::vector<std::string>{c}) << "two adjacent lines remove both entries";
    dialog.AddFolder(folder_ + "sub", "");
    EXPECT_EQ(dialog.options.files.back(), folder_ + "sub/");

    // A stored target ends in exactly one slash: a missing one is added, a double one is reduced,
    // and the root stays as it is.
    for (auto [chosen, stored] : {std::pair{"/media/Sicherung", "/media/Sicherung/"}, std::pair{"/", "/"},
                                  std::pair{"/media/x//", "/media/x/"}}) {
        dialog.SetBackupPath(chosen);
        EXPECT_EQ(dialog.options.backupPath, stored);
    }
    // Set directly, past SetBackupPath, so that PrepareTarget meets the drive path unchanged.
    dialog.options.backupPath = "A:\\";
    EXPECT_FALSE(dialog.PrepareTarget()) << "no folder is made for a Windows drive";
    // Neither of the two folder levels exists yet, so PrepareTarget has to create both.
    dialog.options.backupPath = folder_ + "neu/tief";
    EXPECT_TRUE(dialog.PrepareTarget());
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "neu/tief"));

    std::string file;
    int32_t context = 0;
    dialog.HelpTopic(file, context);
    // Only the last ten characters are compared, which leaves the folder in front of the help file
    // open.
    EXPECT_EQ(file.substr(file.size() - 10), "backup.hlp");
    EXPECT_EQ(context, 10);
}

TEST_F(BackupDialogTest, AnInvalidTargetStillSavesTheOptions)
{
    AnsweringUi ui;
    Write("a.dbd", "a");
    BackupDialogWindow window(Request({folder_ + "a.dbd"}, true), nullptr);
    window.Rules().options.backupPath = "A:\\";
    // Entered only in the control, not in the options. Finding it on disk afterwards proves that
    // CmStart stores the controls even though the target is refused.
    window.findChild<QLineEdit*>("zipFileName")->setText("gespeichert.zip");
    window.CmStart();
    EXPECT_FALSE(window.Running());
    // The message reaches the UI services in a single-byte encoding, with \xFC for the umlaut, and
    // not as UTF-8.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Ung\xFCltiger Zielpfad!"});
    TBackupOptions saved;
    saved.Load(folder_);
    EXPECT_EQ(saved.zipFileName, "gespeichert.zip");
}

// Waits until the window's run has ended (its end comes as a queued call).
void WaitForRun(BackupDialogWindow& window)
{
    // The loop has to process events, since simply sleeping would never deliver the queued end of
    // the run. Each pass waits at most 50 ms and the whole wait at most 30 seconds, so a hanging
    // run fails the test instead of blocking it. The assertion leaves only this helper, and the
    // calling test goes on.
    QElapsedTimer waited;
    waited.start();
    while (window.Running() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(window.Running());
}

TEST_F(BackupDialogTest, ARunCopiesOnItsWorkerAndUnlocksAfterwards)
{
    AnsweringUi ui;
    Write("quelle/Daten/a.dbd", "A");
    Write("quelle/Daten/x/b.dbd", "B");
    Write("quelle/c.dbd", "C");
    // The folder entry keeps its last name below the target, so a.dbd arrives as ziel/Daten/a.dbd.
    // The single file lands directly in ziel.
    TBackupDialogRequest request = Request({folder_ + "quelle/Daten/", folder_ + "quelle/c.dbd"}, true);
    BackupDialogWindow window(request, nullptr);
    window.Rules().SetBackupPath(folder_ + "ziel");
    window.findChild<QRadioButton*>("allEntries")->setChecked(true);
    window.findChild<QRadioButton*>("copyMode")->setChecked(true);
    // Counts the entries as given, a folder and a file, and not the three files they stand for.
    EXPECT_EQ(window.findChild<QListWidget*>("entries")->count(), 2);
    EXPECT_FALSE(window.findChild<QPushButton*>("cancel")->isEnabled());

    bool lockedDuringRun = false;
    // The buttons are looked at while the message box is open, because by then the run has started
    // and has not yet unlocked the window.
    ui.onMessage = [&](const std::string&) -> std::optional<zlv::MessageAnswer> {
        lockedDuringRun = window.findChild<QPushButton*>("cancel")->isEnabled()
                          && !window.findChild<QPushButton*>("start")->isEnabled();
        return std::nullopt;
    };
    window.CmStart();
    // CmStart returns while the run is still going on. Its end needs the event loop, so it cannot
    // have been handled yet at this point.
    EXPECT_TRUE(window.Running());
    WaitForRun(window);
    EXPECT_TRUE(lockedDuringRun);
    EXPECT_EQ(Read("ziel/Daten/a.dbd"), "A");
    EXPECT_EQ(Read("ziel/Daten/x/b.dbd"), "B");
    EXPECT_EQ(Read("ziel/c.dbd"), "C");
    // Stops the test if the count differs, since the lines below index into the lists.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.captions[0], "Info:");
    EXPECT_NE(ui.messages[0].find("beendet"), std::string::npos);
    EXPECT_TRUE(window.findChild<QPushButton*>("start")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>("cancel")->isEnabled());
    // Lets calls still in the queue arrive before the progress text is checked.
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QLabel*>("progress")->text(), "");
}

TEST_F(BackupDialogTest, ClosingDuringARunAsksToCancelAndKeepsTheWindow)
{
    AnsweringUi ui;
    Write("q/a.dbd", "neu");
    Write("q/b.dbd", "b");
    Write("ziel/a.dbd", "alt");
    BackupDialogWindow window(Request({folder_ + "q/a.dbd", folder_ + "q/b.dbd"}, true), nullptr);
    window.Rules().SetBackupPath(folder_ + "ziel");
    // With ziel/a.dbd already there, this makes the run stop and ask before it copies the first
    // file.
    window.findChild<QCheckBox*>("overwritePrompt")->setChecked(true);
    window.show();
    // While the overwrite question is up, the user closes the window.
    ui.onMessage = [&](const std::string& text) -> std::optional<zlv::MessageAnswer> {
        if (text.find("existiert bereits") != std::string::npos)
            window.close();
        return std::nullopt;
    };
    // The overwrite question comes first. Its hook closes the window, which asks whether to cancel
    // and gets Yes. The overwrite question then gets Yes as well, so a.dbd is still replaced,
    // b.dbd is never begun, and the third message reports the cancelled run.
    window.CmStart();
    WaitForRun(window);
    EXPECT_TRUE(window.isVisible()) << "the window did not close under its run";
    ASSERT_GE(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1], "Soll der Vorgang wirklich abgebrochen werden?");
    EXPECT_NE(ui.messages[2].find("abgebrochen"), std::string::npos);
    EXPECT_EQ(Read("ziel/a.dbd"), "neu") << "the current file is finished";
    EXPECT_FALSE(std::filesystem::exists(folder_ + "ziel/b.dbd"));
    // With the run over, the same call now really closes the window.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), 2);
}

} // namespace
} // namespace korvax
