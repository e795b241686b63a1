// The builder's rules and dialog: where the data folder is, which files go
// into the archive in which order, the proposed name, and what "Starten..."
// reports.
#include "backup/builder/builder_session.h"
#include "backup/builder/extractor_builder_dlg.h"
#include "backup/shared/archive_names.h"
#include "backup/shared/fd.h"
#include "backup/shared/text_progress_ctrl.h"
#include "backup/test_application.h"
#include "../shared/archive_fixture.h"

#include "platform/profile_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <filesystem>
#include "platform/text.h"

using namespace backup;
using namespace backup_test;

namespace {

const std::string& Stub()
{
    static const std::string stub = [] {
        std::string bytes(4096, 'S');
        // The resource is registered by address, so the bytes have to outlive this lambda. 4096
        // characters lie in the string's heap buffer, which passes unchanged into the static on
        // return. A string short enough to be kept inside the object itself could leave the
        // address dangling.
        RegisterSfxResource(kSfxResourceId, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return bytes;
    }();
    return stub;
}

// A fixed time whose day, month, hour, minute and second all have one digit, so a name built from
// it shows whether the fields are padded: 05.03.2007_09.04.07. The weekday and the milliseconds
// stay 0.
zlv::SYSTEMTIME March5th()
{
    zlv::SYSTEMTIME st;
    st.wYear = 2007, st.wMonth = 3, st.wDay = 5, st.wHour = 9, st.wMinute = 4, st.wSecond = 7;
    return st;
}

// The names as the archive stores them, in archive order: Windows-1252 with backslashes, not the
// UTF-8 paths with slashes found on disk. Comparing the whole vector therefore checks selection,
// order and encoding at once.
std::vector<std::string> Names(CSelfExtractor& extractor)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < extractor.GetFileCount(); ++i) names.push_back(extractor.GetItem(i).GetFilename());
    return names;
}

} // namespace

TEST(FindDataLocation, SectionsDecideInOrder)
{
    const std::string own = "/opt/Zelvaro/bin/";
    // The fallback root. Rows that expect it get "daten/" below it as their data folder, whether
    // no section matches, the matching section has an empty path or its path is relative.
    const std::string standard = zlv::userDataFolder();
    const struct {
        const char* what;
        // Written to the store in this order. A section counts only if its PROGRAMPATH names the
        // folder passed as own, and its DATAPATH then gives the data folder. The root is that
        // folder's parent: /srv/Konten/Firmen/ gives /srv/Konten/.
        std::vector<std::array<std::string, 3>> values;   // section, name, value
        std::string root, data;
    } cases[] = {
        {"standard installation", {{"ZLV_MANDANT", "PROGRAMPATH", own}, {"ZLV_MANDANT", "DATAPATH", "/srv/Zelvaro/daten/"}},
         "/srv/Zelvaro/", "/srv/Zelvaro/daten/"},
        {"program path in other letter case, no trailing slash",
         {{"ZLV_MANDANT", "PROGRAMPATH", "/OPT/zelvaro/BIN"}, {"ZLV_MANDANT", "DATAPATH", "/srv/Konten/daten"}},
         "/srv/Konten/", "/srv/Konten/daten/"},
        {"data folder not named daten",
         {{"ZLV_MANDANT", "PROGRAMPATH", own}, {"ZLV_MANDANT", "DATAPATH", "/srv/Konten/Firmen/"}},
         "/srv/Konten/", "/srv/Konten/Firmen/"},
        {"stored with backslashes and umlauts",
         {{"ZLV_MANDANT", "PROGRAMPATH", "\\opt\\Zelvaro\\bin\\"}, {"ZLV_MANDANT", "DATAPATH", "\\srv\\B\xFC" "ro\\daten\\"}},
         "/srv/B\xC3\xBCro/", "/srv/B\xC3\xBCro/daten/"},
        {"first of two matches wins, even with an empty data path",
         {{"ZLV", "PROGRAMPATH", own}, {"ZLV", "DATAPATH", ""}, {"ZLV_MANDANT", "PROGRAMPATH", own},
          {"ZLV_MANDANT", "DATAPATH", "/srv/a/daten/"}},
         standard, standard + "daten/"},
        {"ZLV_STB alone", {{"ZLV_STB", "PROGRAMPATH", own}, {"ZLV_STB", "DATAPATH", "/srv/stb/daten/"}},
         "/srv/stb/", "/srv/stb/daten/"},
        {"no section matches", {{"ZLV_MANDANT", "PROGRAMPATH", "/usr/bin/"}, {"ZLV_MANDANT", "DATAPATH", "/srv/x/daten/"}},
         standard, standard + "daten/"},
        {"relative data path", {{"ZLV_MANDANT", "PROGRAMPATH", own}, {"ZLV_MANDANT", "DATAPATH", "daten/"}},
         standard, standard + "daten/"},
        {"nothing stored", {}, standard, standard + "daten/"},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        // A new profile file for each row. With a shared one, a ZLV_MANDANT section left by an
        // earlier row would still match in the row that tests ZLV_STB alone.
        zlv::ProfileStore store(folder.file("registry.ini"));
        for (const auto& [section, name, value] : c.values) ASSERT_TRUE(store.writeString(section, name, value));
        const DataLocation location = FindDataLocation(store, own);
        EXPECT_EQ(location.root, c.root) << c.what;
        EXPECT_EQ(location.dataFolder, c.data) << c.what;
    }
}

TEST(ProposedOutputName, DateAndTimeInTheName)
{
    EXPECT_EQ(ProposedOutputName("/srv/Zelvaro/backup/", March5th()),
              "/srv/Zelvaro/backup/zlv_backup_05.03.2007_09.04.07.exe");
    // The opposite case to March5th: two digits in each field but the year, at the last second of
    // a year, so padding must add nothing and no field may roll over.
    zlv::SYSTEMTIME late = March5th();
    late.wDay = 31, late.wMonth = 12, late.wHour = 23, late.wMinute = 59, late.wSecond = 59;
    EXPECT_EQ(ProposedOutputName("/b/", late), "/b/zlv_backup_31.12.2007_23.59.59.exe");
}

// A folder's own files come before its sub-folders' contents; names sort as
// the program sorts them; folders, links to folders and nothing outside the
// data folder are taken; the archive stores the data folder.
TEST(BuilderSession, CollectsTheDataFolderInWalkOrder)
{
    TestFolder folder;
    // The last folder is deliberately not called "daten". The root is then Konten/, the parent,
    // and the backup folder is expected at Konten/backup/, beside the data folder and outside the
    // tree that is packed.
    const std::string data = folder.file("Konten/Firmen/");
    WriteFile(data + "zeta.ini", "z");
    WriteFile(data + "Alpha.txt", "a");
    WriteFile(data + "\xC3\x84pfel GmbH/buch.dbd", "b");   // Äpfel sorts with A
    WriteFile(data + "\xC3\x84pfel GmbH/belege/q1.jpg", "q");
    // A leading dot alone does not exclude a file: this one is expected in the archive, while the
    // two partial files below, also dot files, are recognised by their longer prefixes.
    WriteFile(data + "\xC3\x84pfel GmbH/.current_user", "anna");
    WriteFile(data + "Standard/skr-03.dbd", "s");
    WriteFile(folder.file("Konten/other.txt"), "not packed");
    // An empty folder adds no entry, since the archive's list holds files only. It does not appear
    // among the files left out either.
    std::filesystem::create_directories(data + "leer");
    // Links are never followed, to a folder or to a file outside alike, and
    // are named; partial files of a killed restore or backup are never packed.
    std::filesystem::create_directory_symlink(data, data + "Standard/loop");
    std::filesystem::create_symlink(folder.file("Konten/other.txt"), data + "extern.txt");
    WriteFile(data + ".zlv-restore-AbCdEf", "half a table");
    WriteFile(data + "\xC3\x84pfel GmbH/.zlv_backup_123456", "half an archive");
    zlv::ProfileStore store(folder.file("registry.ini"));
    store.writeString("ZLV_MANDANT", "PROGRAMPATH", "/opt/z/");
    store.writeString("ZLV_MANDANT", "DATAPATH", data);

    BuilderSession session(store, "/opt/z/", March5th());
    EXPECT_EQ(session.Location().dataFolder, data);
    EXPECT_EQ(session.OutputFolder(), folder.file("Konten/backup/"));
    EXPECT_EQ(session.ProposedName(), folder.file("Konten/backup/zlv_backup_05.03.2007_09.04.07.exe"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("Konten/backup"))) << "nothing is made before Starten...";
    // The walk traced: Alpha.txt and zeta.ini from the top folder, then the sub-folders by name.
    // Within \xC4pfel GmbH its own two files precede belege, and Standard follows because \xC4
    // sorts as A. The two bytes C3 84 on disk have become the single byte C4.
    EXPECT_EQ(Names(session.Extractor()),
              (std::vector<std::string>{"Alpha.txt", "zeta.ini", "\xC4pfel GmbH\\.current_user",
                                        "\xC4pfel GmbH\\buch.dbd", "\xC4pfel GmbH\\belege\\q1.jpg",
                                        "Standard\\skr-03.dbd"}));
    // Only the two links are reported. The partial files are dropped silently, as they are not
    // data the user could miss.
    ASSERT_EQ(session.LeftOut().size(), 2u);
    EXPECT_EQ(session.LeftOut()[0].problem, EntryProblem::Link);
    EXPECT_EQ(session.LeftOutQuestion(), "2 Dateien k\xF6nnen nicht gesichert werden:\n\n"
                                         "extern.txt (symbolische Verkn\xFCpfung)\n"
                                         "Standard/loop (symbolische Verkn\xFCpfung)\n\n"
                                         "Soll die Sicherung ohne diese Dateien erstellt werden?");
    EXPECT_EQ(FolderFromStoredPath(session.Extractor().GetExtractionPath()), data);

    // A partial archive that no builder holds any more goes; one a running
    // builder holds stays.
    WriteFile(folder.file("Konten/backup/.zlv_backup_Killed"), "half");
    WriteFile(folder.file("Konten/backup/.zlv_backup_Runnin"), "growing");
    // flock locks belong to the open file description, not to the process. This descriptor
    // therefore blocks a lock attempt through another open of the same file, even from this
    // process, and so plays the second builder. It must stay open until Start has returned.
    backup::Fd running(::open(folder.file("Konten/backup/.zlv_backup_Runnin").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(running.get(), LOCK_EX), 0);
    Stub();
    EXPECT_EQ(session.Start(session.ProposedName(), nullptr, nullptr), "Die Ausgabedatei wurde erfolgreich erstellt.");
    EXPECT_TRUE(std::filesystem::exists(session.ProposedName())) << "the backup folder is made by Starten...";
    EXPECT_FALSE(std::filesystem::exists(folder.file("Konten/backup/.zlv_backup_Killed")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("Konten/backup/.zlv_backup_Runnin")));
}

// Files that cannot be packed are reported before anything is written.
TEST(BuilderSession, LeftOutFilesAreAskedAbout)
{
    TestFolder folder;
    const std::string data = folder.file("daten/");
    // The numbers run from 100000 to 110000, all six digits long, so sorting by name equals
    // sorting by number. With room for 10,000 entries, f109999 is the last to fit and f110000 is
    // the one too many.
    for (int i = 0; i < 10001; ++i) WriteFile(data + "f" + std::to_string(100000 + i), "");
    WriteFile(data + "\xE6\x97\xA5\xE6\x9C\xAC.txt", "x");   // not in Windows-1252
    zlv::ProfileStore store(folder.file("registry.ini"));
    store.writeString("ZLV_MANDANT", "PROGRAMPATH", "/opt/z/");
    store.writeString("ZLV_MANDANT", "DATAPATH", data);
    BuilderSession session(store, "/opt/z/", March5th());
    EXPECT_EQ(session.Extractor().GetFileCount(), 10000u);
    // The name that cannot be stored takes no place in the table. If it did, f109999 would be left
    // out as well and there would be three problems instead of two.
    ASSERT_EQ(session.LeftOut().size(), 2u);
    EXPECT_EQ(session.LeftOut()[0].problem, EntryProblem::NameNotStorable);
    EXPECT_EQ(session.LeftOut()[1].path, data + "f110000");
    EXPECT_EQ(session.LeftOut()[1].problem, EntryProblem::TableFull);
    EXPECT_EQ(session.LeftOutQuestion(),
              "2 Dateien k\xF6nnen nicht gesichert werden:\n\n"
              "??.txt (Name kann im Archiv nicht gespeichert werden)\n"
              "f110000 (mehr als 10.000 Dateien)\n\n"
              "Soll die Sicherung ohne diese Dateien erstellt werden?");
}

TEST(BuilderSession, StartReportsEachOutcome)
{
    Stub();
    TestFolder folder;
    zlv::ProfileStore store(folder.file("registry.ini"));
    store.writeString("ZLV_MANDANT", "PROGRAMPATH", "/opt/z/");
    store.writeString("ZLV_MANDANT", "DATAPATH", folder.file("daten/"));
    {
        // No file has been written below daten/ yet, so the session has nothing to pack, and Start
        // answers with a message instead of creating an empty archive.
        BuilderSession empty(store, "/opt/z/", March5th());
        EXPECT_EQ(empty.Start(folder.file("backup/a.exe"), nullptr, nullptr), "Falsches Verzeichnis...");
    }
    WriteFile(folder.file("daten/a.dbd"), "a");
    WriteFile(folder.file("daten/b.dbd"), "b");
    {
        BuilderSession session(store, "/opt/z/", March5th());
        // The session collected its list when it was constructed, so b.dbd is still on it after
        // being removed. Start meets the gap only while packing, and must then leave no output
        // behind although a.dbd was readable.
        std::filesystem::remove(folder.file("daten/b.dbd"));
        // The system's error text is converted to Windows-1252 like the rest of the message.
        // Building the expected text from strerror keeps the test independent of the language the
        // C library answers in.
        EXPECT_EQ(session.Start(folder.file("backup/a.exe"), nullptr, nullptr),
                  "Die Datei\n" + folder.file("daten/b.dbd") +
                      "\nkann nicht gelesen werden (" + zlv::cp1252FromUtf8(std::strerror(ENOENT)) + ").\n\nEs wurde keine Ausgabedatei erstellt.");
        EXPECT_FALSE(std::filesystem::exists(folder.file("backup/a.exe")));
    }
    {
        BuilderSession session(store, "/opt/z/", March5th());
        // A regular file where a folder is needed makes the path unusable with ENOTDIR. Unlike a
        // folder without write permission, this also fails when the tests run as root.
        WriteFile(folder.file("blocker"), "a file where a folder should be");
        EXPECT_EQ(session.Start(folder.file("blocker/a.exe"), nullptr, nullptr),
                  "Die Ausgabedatei\n" + folder.file("blocker/a.exe") +
                      "\nkann nicht geschrieben werden (" + zlv::cp1252FromUtf8(std::strerror(ENOTDIR)) + ").\n\nEs wurde keine Ausgabedatei erstellt.");
    }
}

TEST(BuilderDialog, ListsFilesAndPacks)
{
    App();
    Stub();
    TestFolder folder;
    WriteFile(folder.file("daten/M\xC3\xBCller GmbH/buch.dbd"), std::string(1234, 'b'));
    WriteFile(folder.file("daten/leer"), "");
    zlv::ProfileStore store(folder.file("registry.ini"));
    store.writeString("ZLV_MANDANT", "PROGRAMPATH", "/opt/z/");
    store.writeString("ZLV_MANDANT", "DATAPATH", folder.file("daten/"));
    BuilderSession session(store, "/opt/z/", March5th());
    CExtractorBuilderDlg dialog(session);
    // Qt reports a child widget as invisible while its window is hidden. The dialog has to be
    // shown first, or the check that the files bar is hidden would pass for the wrong reason.
    dialog.show();
    QTableWidget* list = dialog.FileList();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QString::fromUtf8("Größe (Bytes)"));
    // The list follows the archive's order, so the top folder's own file precedes the one in the
    // sub-folder. The text is meant for reading: real umlauts and forward slashes, not the stored
    // form with backslashes.
    EXPECT_EQ(list->item(0, 0)->text(), "leer");
    EXPECT_EQ(list->item(1, 0)->text(), QString::fromUtf8("Müller GmbH/buch.dbd"));
    EXPECT_EQ(list->item(1, 1)->text(), "1234");
    EXPECT_EQ(dialog.OutputEdit()->text().toStdString(), folder.file("backup/zlv_backup_05.03.2007_09.04.07.exe"));
    EXPECT_FALSE(dialog.FilesBar()->isVisible());

    {
        dialog.OutputEdit()->setText("  ");
        // The answerer has to exist before OnStart, which raises the message box. Its own block
        // ends its work here, so the second answerer below starts with an empty list of texts.
        MessageBoxAnswerer answerer;
        dialog.OnStart();
        EXPECT_EQ(answerer.texts,
                  (std::vector<std::string>{"Sie müssen zuerst den Namen einer Ausgabedatei festlegen!"}));
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.OutputEdit()->setText(QString::fromStdString(folder.file("backup/x.exe")));
    MessageBoxAnswerer answerer;
    dialog.OnStart();
    EXPECT_EQ(answerer.texts, (std::vector<std::string>{"Die Ausgabedatei wurde erfolgreich erstellt."}));
    EXPECT_EQ(dialog.FileLabel()->text().toStdString(), "Das Backup ist beendet.");
    // The bar counts files, not bytes: two files were packed, one of them empty, and it stands at
    // 2.
    EXPECT_EQ(dialog.FilesBar()->GetPos(), 2);
    EXPECT_TRUE(std::filesystem::exists(folder.file("backup/x.exe")));
}

// Files left out are asked about before writing: "No" writes nothing and
// keeps the dialog, "Yes" packs the rest.
TEST(BuilderDialog, LeftOutFilesAreAskedBeforeWriting)
{
    App();
    Stub();
    TestFolder folder;
    WriteFile(folder.file("daten/gut.dbd"), "g");
    WriteFile(folder.file("daten/\xE6\x97\xA5.dbd"), "x");
    zlv::ProfileStore store(folder.file("registry.ini"));
    store.writeString("ZLV_MANDANT", "PROGRAMPATH", "/opt/z/");
    store.writeString("ZLV_MANDANT", "DATAPATH", folder.file("daten/"));
    BuilderSession session(store, "/opt/z/", March5th());
    CExtractorBuilderDlg dialog(session);
    dialog.show();
    EXPECT_EQ(dialog.FileList()->rowCount(), 1);
    {
        MessageBoxAnswerer no(QMessageBox::No);
        dialog.OnStart();
        ASSERT_EQ(no.texts.size(), 1u);
        // The answerer's texts are UTF-8, so the umlaut is the two bytes C3 B6 here, while
        // LeftOutQuestion returns it as the single byte F6.
        EXPECT_NE(no.texts[0].find("1 Dateien k\xC3\xB6nnen nicht gesichert werden"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder.file("backup")));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.StartButton()->isEnabled());
    }
    MessageBoxAnswerer yes(QMessageBox::Yes);
    dialog.OnStart();
    // Two boxes in this run: the question, answered with Yes, and then the success message. The
    // question comes again because the earlier No left the session and its list as they were.
    ASSERT_EQ(yes.texts.size(), 2u);
    EXPECT_EQ(yes.texts[1], "Die Ausgabedatei wurde erfolgreich erstellt.");
    EXPECT_TRUE(std::filesystem::exists(session.ProposedName()));
}
