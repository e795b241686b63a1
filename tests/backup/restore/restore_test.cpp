// The restore program's rules and dialog: the state it opens in, the folder
// it proposes, the messages after a run, and "Beenden" during a run.
#include "backup/restore/extractor_dlg.h"
#include "backup/restore/restore_session.h"
#include "backup/shared/text_progress_ctrl.h"
#include "backup/test_application.h"
#include "../shared/archive_fixture.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/base/file_handle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

using namespace backup;
using namespace backup_test;

namespace {

// Entry i is Firma\f<i>.dbd with the content "Inhalt <i>", so Entries(3) gives f0 to f2. All share
// one folder, and so one company, which the expected file counts rely on.
std::vector<RawEntry> Entries(int count)
{
    std::vector<RawEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back("Firma\\f" + std::to_string(i) + ".dbd", "Inhalt " + std::to_string(i));
    return entries;
}

} // namespace

TEST(RestoreSession, ProposedTargetIsTheStoredFolderWhenItIsSafe)
{
    // A stored folder is proposed only if it is an absolute path on this system once its
    // backslashes are turned. The row with ".." would lead from /home/anna up to /etc/, so it is
    // refused like a drive letter or a relative path, and the folder beside the archive is used.
    const struct {
        std::string stored;
        bool own;   // the archive's own folder + "daten/" is proposed
        std::string proposed;
    } cases[] = {
        {"\\home\\anna\\Zelvaro\\daten\\", false, "/home/anna/Zelvaro/daten/"},
        {"\\home\\anna\\B\xFC" "cher\\", false, "/home/anna/B\xC3\xBC" "cher/"},
        {"C:\\Programme\\Zelvaro\\", true, ""},
        {"\\home\\anna\\..\\..\\etc\\", true, ""},
        {"relativ\\", true, ""},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        WriteFile(folder.file("a.exe"), RawArchive(Entries(1), c.stored));
        RestoreSession session(folder.file("a.exe"));
        EXPECT_TRUE(session.HasData());
        EXPECT_EQ(session.ProposedTarget(), c.own ? folder.file("daten/") : c.proposed) << c.stored;
    }
}

TEST(RestoreSession, TargetTextGetsOneSlashAndMustBeAbsolute)
{
    // An empty target means the text was refused. "~/daten" is among those because the tilde is
    // expanded by a shell, not by the file system; taken literally it would be a relative path.
    const struct {
        std::string text, target;
    } cases[] = {
        {"/home/anna/daten", "/home/anna/daten/"},
        {"/home/anna/daten///", "/home/anna/daten/"},
        {"/", "/"},
        {"", ""},
        {"daten", ""},
        {"~/daten", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RestoreSession::TargetFromText(c.text), c.target) << c.text;
    // Empty text must stay empty. Given a slash, it would turn into "/", and a cleared input field
    // would name the root folder as the target.
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/a//"), "/a/");
}

// The messages after a run, one table row per situation.
TEST(RestoreSession, MessagesAfterARun)
{
    const struct {
        const char* what;
        int entries;
        int existingUpToDate;   // of the entries, so many exist with the same time
        bool keepNewer;
        int stopAt;             // -1: not stopped
        std::vector<std::string> messages;
    } cases[] = {
        {"all new", 5, 0, true, -1, {"5 Dateien wurden erfolgreich extrahiert."}},
        {"two of five skipped", 5, 2, true, -1,
         {"3 Dateien wurden erfolgreich extrahiert.", "2 Dateien wurden aufgrund des Dateidatums \xFC" "bersprungen."}},
        {"all skipped", 4, 4, true, -1, {"4 Dateien wurden aufgrund des Dateidatums \xFC" "bersprungen."}},
        {"box clear", 4, 4, false, -1, {"4 Dateien wurden erfolgreich extrahiert."}},
        {"stopped after three: nothing replaced", 10, 0, true, 3,
         {"Die Wiederherstellung wurde abgebrochen. 0 Dateien wurden extrahiert."}},
        {"no entries", 0, 0, true, -1, {"Das Archiv enth\xE4lt keine Daten."}},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        WriteFile(folder.file("a.exe"), RawArchive(Entries(c.entries)));
        for (int i = 0; i < c.existingUpToDate; ++i) {
            const std::string path = folder.file("target/Firma/f" + std::to_string(i) + ".dbd");
            WriteFile(path, "alt");
            // The existing file gets exactly the time of the archive's entry. An equal time
            // already counts as up to date, so with keepNewer set the entry is skipped; with the
            // box clear it is replaced all the same.
            SetFileTicks(path, kSomeTicks);
        }
        RestoreSession session(folder.file("a.exe"));
        // True for the row without entries too: an archive that holds no files is still an
        // archive. The message about missing data then comes from Extract.
        EXPECT_TRUE(session.HasData()) << c.what;
        int begins = 0;
        RestoreSession::Hooks hooks;
        // The hook's result decides whether the run goes on. With stopAt 3 the calls numbered 0, 1
        // and 2 return true and the fourth returns false; -1 equals no count, so those runs are
        // not stopped.
        hooks.begin = [&](const CSEFileInfo&) { return begins++ != c.stopAt; };
        EXPECT_EQ(session.Extract(folder.file("target/"), c.keepNewer, hooks), c.messages) << c.what;
    }
}

TEST(RestoreSession, FailedEntriesAreNamed)
{
    TestFolder folder;
    std::vector<RawEntry> entries = Entries(3);
    // Joined to the target, this name would lead two folders up and out of it. It comes last,
    // after three good entries.
    entries.emplace_back("..\\..\\evil", "x");
    WriteFile(folder.file("a.exe"), RawArchive(entries));
    RestoreSession session(folder.file("a.exe"));
    const auto messages = session.Extract(folder.file("target/"), true, {});
    // One failure replaces the success message altogether: the three restored files are not
    // counted in the text. That they did arrive shows only in the tree below.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Fehler beim Erzeugen der Ausgabedatei.\n\n"
                           "1 Dateien konnten nicht wiederhergestellt werden.\n"
                           "Der Name \"..\\..\\evil\" im Archiv ist nicht erlaubt; diese Datei wurde nicht "
                           "wiederhergestellt.")
        << "a refused name is shown as it is stored, and why";
    EXPECT_EQ(TreeOf(folder.file("target")).size(), 3u);
}

// A company in use is named with who holds it, a damaged archive with the
// entry that is broken.
TEST(RestoreSession, CompanyInUseAndDamagedArchiveAreNamed)
{
    TestFolder folder;
    WriteFile(folder.file("target/Firma/Buchungen.dbd"), "alt");
    zelvaro::CFileHandle lock;
    ASSERT_TRUE(zelvaro::TakeCompanyLock(lock, folder.file("target/Firma/"), "anna", "BUERO"));
    // Only Buchungen.dbd exists in the target, yet both entries are expected to fail. The lock
    // covers the company's whole folder, so a file that would be new there is held back as well.
    WriteFile(folder.file("a.exe"), RawArchive({{"Firma\\Buchungen.dbd", "neu"}, {"Firma\\Konten.dbd", "neu"}}));
    RestoreSession session(folder.file("a.exe"));
    EXPECT_EQ(session.Extract(folder.file("target/"), false, {}),
              (std::vector<std::string>{"Fehler beim Erzeugen der Ausgabedatei.\n\n"
                                        "2 Dateien konnten nicht wiederhergestellt werden.\n"
                                        "Die Firma \"Firma\" wird gerade von 'anna' auf BUERO benutzt. Keine ihrer "
                                        "Dateien wurde ersetzt.\nZuletzt: " +
                                        folder.file("target/Firma")}));
    EXPECT_EQ(ReadFile(folder.file("target/Firma/Buchungen.dbd")), "alt");
    // The lock must go before the second run, which restores into the same folder. Otherwise the
    // company in use could be reported in place of the damage.
    lock.Close();

    std::string broken = Deflate("neu");
    // One flipped bit in the last byte of the packed data, while the entry's name and its expected
    // content stay right. Only unpacking and checking the data can reveal it.
    broken.back() ^= 1;
    // The second entry is intact, and its file exists in the target. That it still reads "alt"
    // afterwards shows that one broken entry keeps the whole archive from replacing anything.
    WriteFile(folder.file("b.exe"), RawArchive({{"Firma\\Konten.dbd", "neu", kSomeTicks, broken},
                                                {"Firma\\Buchungen.dbd", "neu"}}));
    RestoreSession damaged(folder.file("b.exe"));
    EXPECT_EQ(damaged.Extract(folder.file("target/"), false, {}),
              (std::vector<std::string>{"Fehler beim Erzeugen der Ausgabedatei.\n\n"
                                        "Das Archiv ist besch\xE4" "digt: Firma\\Konten.dbd\n"
                                        "Es wurde keine Datei ersetzt."}));
    EXPECT_EQ(ReadFile(folder.file("target/Firma/Buchungen.dbd")), "alt");
}

// The bare program (no archive behind it) offers only "Beenden".
TEST(RestoreDialog, BareProgramShowsNoData)
{
    App();
    TestFolder folder;
    // 4096 equal bytes stand for a program with nothing appended, so the session finds no archive
    // in its own file.
    WriteFile(folder.file("Zelvaro-Backup-SFX"), std::string(4096, '\x7f'));
    RestoreSession session(folder.file("Zelvaro-Backup-SFX"));
    EXPECT_FALSE(session.HasData());
    CExtractorDlg dialog(session);
    dialog.show();
    EXPECT_EQ(dialog.StatusLabel()->text(), QString::fromUtf8("Das Archiv enthält keine Daten."));
    EXPECT_FALSE(dialog.ExtractButton()->isEnabled());
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
    EXPECT_FALSE(dialog.TargetEdit()->isVisible());
    EXPECT_TRUE(dialog.KeepNewerBox()->isChecked());
}

// A run through the dialog: the target gets its slash, the bars show, the
// current-file line names the last entry first, and the messages follow.
TEST(RestoreDialog, ExtractRunsAndReports)
{
    App();
    TestFolder folder;
    WriteFile(folder.file("a.exe"), RawArchive(Entries(3)));
    RestoreSession session(folder.file("a.exe"));
    CExtractorDlg dialog(session);
    dialog.show();
    // The archive was built without naming a folder, so this is the fixture's default path, turned
    // from its stored form into one for this system.
    EXPECT_EQ(dialog.TargetEdit()->text().toStdString(), "/home/zlv/daten/");
    EXPECT_FALSE(dialog.TotalBar()->isVisible());
    dialog.TargetEdit()->setText(QString::fromStdString(folder.file("Ziel")));
    MessageBoxAnswerer answerer;
    dialog.OnExtract();
    EXPECT_EQ(dialog.TargetEdit()->text().toStdString(), folder.file("Ziel/"));
    EXPECT_EQ(answerer.texts, (std::vector<std::string>{"3 Dateien wurden erfolgreich extrahiert."}));
    EXPECT_EQ(TreeOf(folder.file("Ziel")).size(), 3u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The line is cleared at the end of the run, so no file name is left standing as if it were
    // still being worked on.
    EXPECT_TRUE(dialog.CurrentFileLabel()->text().isEmpty());
}

// "Beenden" while entries are extracted stops before the next entry, and the
// run replaces nothing: the message counts no file and the target stays empty.
TEST(RestoreDialog, QuitDuringARunStopsBeforeTheNextEntry)
{
    App();
    TestFolder folder;
    WriteFile(folder.file("a.exe"), RawArchive(Entries(10)));
    RestoreSession session(folder.file("a.exe"));
    CExtractorDlg dialog(session);
    dialog.show();
    dialog.TargetEdit()->setText(QString::fromStdString(folder.file("Ziel")));
    // Presses "Beenden" once the third file is in place.
    QTimer presser;
    // An interval of 0 fires each time the event loop gets to run. During the test that happens
    // only while OnExtract lets events through; if it did not, the button could not work either
    // and all ten files would be restored.
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // Extracting() keeps the press from landing before the run begins, when reject would
        // simply close the dialog. At position 3 some entries are done and others are still to
        // come.
        if (dialog.Extracting() && dialog.TotalBar()->GetPos() >= 3) {
            // Stopped before reject is called, so a further pass of the event loop cannot press
            // the button a second time.
            presser.stop();
            dialog.reject();
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays until the run ends";
        }
    });
    // Started before OnExtract, which returns only when the run is over; nothing after that call
    // could still interrupt it.
    presser.start();
    MessageBoxAnswerer answerer;
    dialog.OnExtract();
    EXPECT_EQ(answerer.texts,
              (std::vector<std::string>{"Die Wiederherstellung wurde abgebrochen. 0 Dateien wurden extrahiert."}));
    // The bar had reached 3, yet no file is in the target: entries already unpacked are put in
    // place only by a run that is not stopped.
    EXPECT_EQ(TreeOf(folder.file("Ziel")).size(), 0u);
}
