// Attaching, saving, reloading and closing database files; passwords and
// compression through the exports; the pool's file side; saves against
// injected file-system failures.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korvax/core/database_attach.h"
#include "korvax/core/database_file_layer.h"
#include "korvax/core/dbd_test_support.h"
#include "korvax/core/fault_file_layer.h"
#include "plain_user.h"

namespace korvax::test {
namespace {

class DatabaseSaveTest : public DbdTest {
protected:
    // Saves a new category "Neu" into the file as it was, with every one of
    // the save's steps failing once, and the process stopping once at every
    // step: the file is then the old or the new complete file, and it opens
    // with the record's value. A new file carries new identifiers and
    // times, so it is known by its size and its new category.
    void ExpectEveryInjectedFailureLeavesAWholeFile(const std::string& name, const std::string& oldFile,
                                                    size_t newSize, int steps, int32_t record,
                                                    const std::string& value)
    {
        for (auto mode : {FaultFileLayer::Mode::Fail, FaultFileLayer::Mode::Stop}) {
            for (int step = 1; step <= steps; ++step) {
                SCOPED_TRACE(testing::Message() << (mode == FaultFileLayer::Mode::Fail ? "fail " : "stop ") << step);
                writeFile(name, oldFile);
                ::unlink(path("~" + name).c_str());
                KORVAX_DB db = Open(name);
                ASSERT_NE(db, nullptr);
                KORVAX_AddCategory(db, -2, "Neu");
                FaultFileLayer layer;
                layer.Arm(step, mode);
                InstallFileLayer(&layer);
                const int32_t saved = KORVAX_Save(db, nullptr);
                InstallFileLayer(nullptr);
                const std::string now = readFile(name);
                EXPECT_TRUE(now == oldFile || (now.size() == newSize && now.find("Neu") != std::string::npos));
                if (saved == 1) {
                    EXPECT_NE(now, oldFile);
                    EXPECT_FALSE(Db(db).IsModified());
                } else {
                    EXPECT_TRUE(Db(db).IsModified());
                }
                // Reopening the file works (a closed pool, no saving on the way).
                Db(db).ClearModified();
                KORVAX_CloseDB(db);
                KORVAX_DB again = Open(name);
                ASSERT_NE(again, nullptr);
                EXPECT_EQ(Value(again, 0, record), value);
                KORVAX_CloseDB(again);
            }
        }
    }
};

TEST_F(DatabaseSaveTest, ANewFileGetsAnEmptyBackupAndLaterSavesKeepThePreviousFile)
{
    KORVAX_DB db = Open("neu.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(exists("neu.dbd_backup"));
    EXPECT_EQ(readFile("neu.dbd_backup"), "");
    const std::string first = readFile("neu.dbd");
    EXPECT_EQ(first.substr(0, 4), "YMRA");
    KORVAX_AddCategory(db, -2, "Kunden");
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_EQ(readFile("neu.dbd_backup"), first);
    EXPECT_FALSE(exists("~neu.dbd")) << "no temporary file after a save";
    EXPECT_FALSE(Db(db).IsModified());
}

// "Speichern" with nothing changed writes nothing: the file (and its backup)
// stay as they are. A change undone by hand is a change and is written; a
// file replaced behind the database's back is written again.
TEST_F(DatabaseSaveTest, AnUnchangedDatabaseIsNotWrittenAgain)
{
    KORVAX_DB db = MakeSample("u.dbd");
    ASSERT_EQ(KORVAX_SetData(db, 0, "Anders", 1, 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    const auto stamp = [&](const char* name) {
        struct stat info {};
        EXPECT_EQ(::stat(path(name).c_str(), &info), 0) << name;
        return std::to_string(info.st_ino) + ":" + std::to_string(info.st_mtim.tv_sec) + "."
               + std::to_string(info.st_mtim.tv_nsec);
    };
    const std::string file = stamp("u.dbd"), backup = stamp("u.dbd_backup");
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_EQ(KORVAX_GetData(db, 0, 1, 1, 0), std::string("Anders")) << "read only";
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_EQ(stamp("u.dbd"), file) << "nothing changed: not written";
    EXPECT_EQ(stamp("u.dbd_backup"), backup);

    // Changed and changed back.
    ASSERT_EQ(KORVAX_SetData(db, 0, "Meier GmbH", 1, 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_SetData(db, 0, "Anders", 1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_NE(stamp("u.dbd"), file) << "a change undone is still written";

    // Another program put other bytes in place: the save puts ours back.
    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_EQ(KORVAX_Save(other, path("fremd.dbd").c_str()), 1);
    KORVAX_CloseDB(other);
    ASSERT_EQ(::rename(path("fremd.dbd").c_str(), path("u.dbd").c_str()), 0);
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
    KORVAX_CloseDB(db);
    KORVAX_DB again = Open("u.dbd");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Value(again, 0, 1), "Anders");
}

// Setting the protection a database already has marks it modified, as the
// export promises, but the file already holds the database as it stands:
// the save writes nothing. Any other protection is written.
TEST_F(DatabaseSaveTest, TheProtectionItHadAlreadyWritesNothing)
{
    const auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(path("p.dbd").c_str(), &info), 0);
        return info.st_ino;
    };
    const struct {
        const char* openWith;   // the password given to the open of a plain file
        const char* password;
        int32_t compress;
        bool written;
    } cases[] = {
        {nullptr, " ", 0, false},
        {nullptr, "", 1, true},
        // The password a plain file was opened with is no protection yet.
        {"geheim", "geheim", 0, true},
        {nullptr, "geheim", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.password << " " << c.compress);
        ASSERT_EQ(KORVAX_CloseDB(MakeSample("p.dbd")), 1);
        KORVAX_DB db = Open("p.dbd", c.openWith);
        ASSERT_NE(db, nullptr);
        const ino_t before = inode();
        ASSERT_EQ(KORVAX_SetPWDAndCompression(db, c.password, c.compress), 1);
        EXPECT_TRUE(Db(db).IsModified());
        ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
        EXPECT_FALSE(Db(db).IsModified());
        EXPECT_EQ(inode() != before, c.written);
        const std::string file = readFile("p.dbd");
        EXPECT_EQ(file[10] != 0, c.compress != 0);
        EXPECT_EQ(file[11] != 0, *c.password > ' ');
        ASSERT_EQ(KORVAX_CloseDB(db), 1);
        EXPECT_EQ(inode() != before, c.written) << "nor on closing";
        ::unlink(path("p.dbd").c_str());
        ::unlink(path("p.dbd_backup").c_str());
    }
}

// The backup is the previous file itself under a second name: its bytes,
// not a copy of them.
TEST_F(DatabaseSaveTest, TheBackupIsThePreviousFileUnderASecondName)
{
    KORVAX_DB db = MakeSample("h.dbd");
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    const std::string previous = readFile("h.dbd");
    struct stat before {};
    ASSERT_EQ(::stat(path("h.dbd").c_str(), &before), 0);
    ASSERT_EQ(KORVAX_SetData(db, 0, "Anders", 1, 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_EQ(readFile("h.dbd_backup"), previous);
    EXPECT_NE(readFile("h.dbd"), previous);
    struct stat backup {}, now {};
    ASSERT_EQ(::stat(path("h.dbd_backup").c_str(), &backup), 0);
    ASSERT_EQ(::stat(path("h.dbd").c_str(), &now), 0);
    EXPECT_EQ(backup.st_ino, before.st_ino) << "the previous file, not a copy";
    EXPECT_NE(now.st_ino, before.st_ino) << "the new file came in by a rename";
    EXPECT_EQ(backup.st_nlink, 1u);
    EXPECT_FALSE(exists("~h.dbd_backup"));
    KORVAX_CloseDB(db);
    KORVAX_DB again = Open("h.dbd");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Value(again, 0, 1), "Anders");
}

TEST_F(DatabaseSaveTest, SavingToAnotherNameLeavesTheDatabaseAsItWas)
{
    KORVAX_DB db = MakeSample("a.dbd");
    KORVAX_AddCategory(db, -2, "Lieferanten");
    ASSERT_TRUE(Db(db).IsModified());
    ASSERT_EQ(KORVAX_Save(db, path("kopie.dbd").c_str()), 1);
    EXPECT_TRUE(Db(db).IsModified());
    EXPECT_EQ(Db(db).FileName(), path("a.dbd"));
    EXPECT_FALSE(exists("kopie.dbd_backup"));
    EXPECT_FALSE(exists("~kopie.dbd"));
    // Closing still saves into the database's own file.
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    EXPECT_EQ(readFile("a.dbd"), readFile("kopie.dbd"));
}

TEST_F(DatabaseSaveTest, InMemoryAndReadOnlyDatabasesAreNeverWritten)
{
    KORVAX_DB memory = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    KORVAX_AddCategory(memory, -2, "X");
    EXPECT_EQ(KORVAX_Save(memory, nullptr), 1);

    KORVAX_CloseDB(MakeSample("r.dbd"));
    const std::string before = readFile("r.dbd");
    KORVAX_DB db = Open("r.dbd", nullptr, 1);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(Db(db).IsReadOnly());
    KORVAX_AddCategory(db, -2, "Neu");
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_EQ(KORVAX_CloseDB(db), 1);
    EXPECT_EQ(readFile("r.dbd"), before);
}

TEST_F(DatabaseSaveTest, LoadWithoutANameDiscardsUnsavedChanges)
{
    KORVAX_DB db = MakeSample("l.dbd");
    ASSERT_EQ(KORVAX_SetData(db, 0, "Anders", 1, 0, nullptr, nullptr), 1);
    ASSERT_EQ(KORVAX_Load(db, nullptr, 0), 1);
    EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
    EXPECT_EQ(KORVAX_Load(db, path("l.dbd").c_str(), 0), 1) << "the own name reloads too";
}

TEST_F(DatabaseSaveTest, AReloadThatFailsKeepsTheDatabaseAsItWas)
{
    KORVAX_DB db = MakeSample("f.dbd");
    ASSERT_EQ(KORVAX_SetData(db, 0, "Ungespeichert", 1, 0, nullptr, nullptr), 1);
    // Another program damages the file behind the engine's back.
    std::string file = readFile("f.dbd");
    file.resize(file.size() - 4);
    writeFile("f.dbd", file);
    EXPECT_EQ(KORVAX_Load(db, nullptr, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 25);
    EXPECT_EQ(Value(db, 0, 1), "Ungespeichert");
    EXPECT_EQ(KORVAX_GetFieldSize(db), 2);
}

// The user is never root here: see RunAsPlainUser.
TEST_F(DatabaseSaveTest, AFileTheUserCannotWriteIsAttachedReadOnlyOrRefused)
{
    KORVAX_CloseDB(MakeSample("w.dbd"));
    ASSERT_EQ(::chmod(path("w.dbd").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(path("").c_str(), 0755), 0);
    const int failures = ::test::RunAsPlainUser([&] {
        int bits = 0;
        if (Open("w.dbd", nullptr, 0, 1) != nullptr || KORVAX_GetLastError() != 0)
            bits |= 1; // asked to fail when not writable: refused, and no write failure
        KORVAX_DB db = Open("w.dbd");
        if (!db || !Db(db).IsReadOnly())
            bits |= 2; // else attached read-only
        if (db)
            KORVAX_CloseDB(db);
        return bits;
    });
    EXPECT_EQ(failures, 0);
    struct stat info {};
    ::stat(path("w.dbd").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0444u) << "permissions are never changed";
}

TEST_F(DatabaseSaveTest, MissingFilesAreCreatedOnlyWhereAsked)
{
    EXPECT_EQ(Open("fehlt.dbd", nullptr, 1), nullptr);
    EXPECT_FALSE(exists("fehlt.dbd"));
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    makeFolder("nur");
    ASSERT_EQ(::chmod(path("nur").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(path("").c_str(), 0755), 0);
    const int failures = ::test::RunAsPlainUser([&] {
        // A file that cannot be made is no write failure.
        return Open("nur/neu.dbd") == nullptr && KORVAX_GetLastError() == 0 ? 0 : 1;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(exists("nur/neu.dbd"));
    ::chmod(path("nur").c_str(), 0755);
}

// A save whose file system fails: close reports it and keeps the database.
TEST_F(DatabaseSaveTest, AFailedSaveOnCloseKeepsTheDatabaseOpenAndModified)
{
    KORVAX_DB db = MakeSample("c.dbd");
    const std::string before = readFile("c.dbd");
    KORVAX_AddCategory(db, -2, "Neu");
    FaultFileLayer layer;
    layer.Arm(1, FaultFileLayer::Mode::Fail);
    InstallFileLayer(&layer);
    EXPECT_EQ(KORVAX_CloseDB(db), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 26);
    InstallFileLayer(nullptr);
    EXPECT_TRUE(Db(db).IsModified());
    EXPECT_EQ(readFile("c.dbd"), before);
    EXPECT_EQ(KORVAX_Save(db, path("anders.dbd").c_str()), 1) << "the host can still save elsewhere";
    EXPECT_EQ(KORVAX_CloseDB(db), 1);
}

// Every step of a save fails once, and the process stops once at every step.
TEST_F(DatabaseSaveTest, EveryInjectedFailureLeavesACompleteFileThatOpens)
{
    KORVAX_DB db = MakeSample("s.dbd");
    const std::string oldFile = readFile("s.dbd");
    KORVAX_AddCategory(db, -2, "Neu");
    FaultFileLayer counter;
    InstallFileLayer(&counter);
    ASSERT_EQ(KORVAX_Save(db, path("probe.dbd").c_str()), 1);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    InstallFileLayer(nullptr);
    ASSERT_EQ(counter.Steps(), 6 + 9) << "another name: one replacement; a save: backup (a second name) and file";
    const std::string newFile = readFile("s.dbd");
    ASSERT_NE(oldFile, newFile);
    KORVAX_CloseDB(db);
    ExpectEveryInjectedFailureLeavesAWholeFile("s.dbd", oldFile, newFile.size(), 9, 1, "Meier GmbH");
}

// A file larger than one piece goes out in several writes and gets its sizes
// and counts last, in their places: every step of its save fails once, and
// the process stops once at every step.
TEST_F(DatabaseSaveTest, AFileWrittenInPiecesIsWholeAfterEveryInjectedFailure)
{
    KORVAX_DB db = MakeSample("g.dbd");
    const std::string value(1000, 'w');
    int32_t last = -1;
    for (int r = 0; r < 3000; ++r) {
        last = KORVAX_AddRecord(db, -2, ("Satz " + std::to_string(r)).c_str(), 0, nullptr, -1, 0, nullptr);
        ASSERT_EQ(KORVAX_SetData(db, 0, (value + std::to_string(r)).c_str(), last, 0, nullptr, nullptr), 1);
    }
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    const std::string oldFile = readFile("g.dbd");
    ASSERT_GT(oldFile.size(), 2 * TLayerFileStream::kPiece);
    KORVAX_AddCategory(db, -2, "Neu");
    FaultFileLayer counter;
    counter.Arm(0, FaultFileLayer::Mode::Fail);
    InstallFileLayer(&counter);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    InstallFileLayer(nullptr);
    const int steps = counter.Steps();
    ASSERT_GT(steps, 9 + 1) << "the steps of a small file's save, and more writes";
    const std::string newFile = readFile("g.dbd");
    KORVAX_CloseDB(db);
    ExpectEveryInjectedFailureLeavesAWholeFile("g.dbd", oldFile, newFile.size(), steps, last, value + "2999");
}

TEST_F(DatabaseSaveTest, PasswordRulesOfTheExport)
{
    KORVAX_DB db = Open("p.dbd");
    const struct {
        const char* given;
        int32_t result;
        const char* password;
        bool encrypted;
    } cases[] = {
        {"  abcde  ", 1, "abcde", true},
        {"abcd", -2, "abcde", true},
        {"1234567890123456789012345678901", 1, "1234567890123456789012345678901", true},
        {"12345678901234567890123456789012", -2, "1234567890123456789012345678901", true},
        {"", 1, "", false},
        {nullptr, 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "NULL");
        Db(db).ClearModified();
        EXPECT_EQ(KORVAX_SetPWDAndCompression(db, c.given, 0x101), c.result);
        char password[32] = "x";
        int32_t compressed = -1;
        EXPECT_EQ(KORVAX_GetPWDAndCompression(db, password, &compressed), 1);
        EXPECT_STREQ(password, c.password);
        EXPECT_EQ(Db(db).FileState().encrypted, c.encrypted);
        EXPECT_EQ(Db(db).IsModified(), c.result == 1);
        if (c.result == 1) {
            EXPECT_EQ(compressed, 1) << "the low byte of the argument";
        }
    }
    KORVAX_DB bogus = reinterpret_cast<KORVAX_DB>(&ui);
    EXPECT_EQ(KORVAX_GetPWDAndCompression(bogus, nullptr, nullptr), -1);
    EXPECT_EQ(KORVAX_SetPWDAndCompression(bogus, "abcdef", 0), -1);
}

TEST_F(DatabaseSaveTest, TheGetExportNeverWritesMoreThan32Bytes)
{
    KORVAX_CloseDB(MakeSample("lang.dbd"));
    const std::string longPassword(40, 'p');
    KORVAX_DB db = Open("lang.dbd", longPassword.c_str());
    ASSERT_NE(db, nullptr);
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(KORVAX_GetPWDAndCompression(db, buffer, nullptr), 1);
    EXPECT_EQ(std::string(buffer), std::string(31, 'p'));
    EXPECT_EQ(buffer[32], '#');
}

TEST_F(DatabaseSaveTest, TheUserIsAskedUntilThePasswordFitsAndItIsRemembered)
{
    KORVAX_DB db = MakeSample("g.dbd");
    ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "richtig", 1), 1);
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    TDBPoolManager::Instance().PasswordSessions().clear();

    // Cancelling refuses the file.
    EXPECT_EQ(Open("g.dbd"), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 25);
    EXPECT_EQ(ui.asked, 1);
    EXPECT_EQ(ui.lastPrompt, "Bitte geben Sie das Pa\xDFwort ein:");

    // A wrong password given to the open, an empty and a wrong answer, then
    // the right one.
    ui.asked = 0;
    ui.answers = {"", "falsch", "richtig"};
    db = Open("g.dbd", "auch falsch");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(ui.asked, 3);
    EXPECT_EQ(Db(db).Password(), "richtig");
    EXPECT_EQ(Value(db, 0, 1), "Meier GmbH");
    ASSERT_EQ(KORVAX_CloseDB(db), 1);

    // Opened again in the same process: no prompt.
    ui.asked = 0;
    db = Open("g.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(ui.asked, 0);
}

TEST_F(DatabaseSaveTest, RemovingThePasswordAndCompressionWritesAPlainFile)
{
    KORVAX_DB db = MakeSample("z.dbd");
    ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "geheim", 1), 1);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "", 0), 1);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);
    const std::string file = readFile("z.dbd");
    EXPECT_EQ(file[10], '\0');
    EXPECT_EQ(file[11], '\0');
    EXPECT_NE(file.find("Meier GmbH"), std::string::npos);
}

// --- The pool's file side -------------------------------------------------------

TEST_F(DatabaseSaveTest, TheSameFileInOtherLettersIsTheSameDatabase)
{
    KORVAX_DB db = MakeSample("Kunden.dbd");
    KORVAX_DB same = KORVAX_OpenDB((path("KUNDEN.DBD") + " ").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    EXPECT_EQ(same, db);
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    EXPECT_EQ(KORVAX_CloseDB(same), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

TEST_F(DatabaseSaveTest, ReadOnlyDatabasesAreReplacedWhenTheirFileChanged)
{
    KORVAX_CloseDB(MakeSample("ro.dbd"));
    KORVAX_DB first = Open("ro.dbd", nullptr, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Open("ro.dbd", nullptr, 1), first) << "within two seconds the file is not looked at";

    // Another program rewrites the file; once the check is due again the
    // open gives a new database.
    KORVAX_DB writer = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    KORVAX_AddCategory(writer, -2, "Neu");
    ASSERT_EQ(KORVAX_Save(writer, path("neu.dbd").c_str()), 1);
    ASSERT_EQ(::rename(path("neu.dbd").c_str(), path("ro.dbd").c_str()), 0);
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ::utimensat(AT_FDCWD, path("ro.dbd").c_str(), times, 0);
    EXPECT_EQ(Open("ro.dbd", nullptr, 1), first);
    Db(first).NoteFileTimeCheck(Db(first).LastFileTimeCheck() - 3000);
    KORVAX_DB second = Open("ro.dbd", nullptr, 1);
    ASSERT_NE(second, nullptr);
    // The old database is gone (its address may be reused by the new one).
    EXPECT_EQ(KORVAX_GetDBCount(), 2);
    EXPECT_EQ(KORVAX_GetFieldSize(second), 0) << "the new file's contents";
}

TEST_F(DatabaseSaveTest, OpeningReadWriteReopensAReadOnlyDatabase)
{
    KORVAX_CloseDB(MakeSample("rw.dbd"));
    KORVAX_DB db = Open("rw.dbd", nullptr, 1);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(Db(db).IsReadOnly());
    EXPECT_EQ(Open("rw.dbd"), db);
    EXPECT_FALSE(Db(db).IsReadOnly());
    KORVAX_AddCategory(db, -2, "Neu");
    EXPECT_EQ(KORVAX_CloseDB(db), 1);
    db = Open("rw.dbd");
    EXPECT_EQ(KORVAX_HasMember(db, 3), 1) << "the change made after the reopen was saved";
}

TEST_F(DatabaseSaveTest, AMissingFileIsLookedForInTheSearchFolder)
{
    makeFolder("anderswo");
    KORVAX_CloseDB(MakeSample("anderswo/such.dbd"));
    const std::string missing = path("such.dbd");
    EXPECT_EQ(KORVAX_OpenDB(missing.c_str(), nullptr, 1, 1, path("anderswo").c_str(), 1, 1, 0), nullptr)
        << "no search when asked not to";
    KORVAX_DB db = KORVAX_OpenDB(missing.c_str(), nullptr, 0, 1, path("anderswo").c_str(), 1, 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Db(db).FileName(), path("anderswo/such.dbd"));
    EXPECT_FALSE(exists("such.dbd"));
    EXPECT_EQ(KORVAX_OpenDB(path("nirgends.dbd").c_str(), nullptr, 0, 1, path("anderswo").c_str(), 1, 0, 0),
              nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

TEST_F(DatabaseSaveTest, UnloadingSavesEveryModifiedDatabase)
{
    KORVAX_DB db = MakeSample("u.dbd");
    KORVAX_AddCategory(db, -2, "Zuletzt");
    KORVAX_CloseAllDBs();
    EXPECT_NE(readFile("u.dbd").find("Zuletzt"), std::string::npos);
}

} // namespace
} // namespace korvax::test

namespace korvax::test {
namespace {

TEST_F(DatabaseSaveTest, TheFirstReadWriteAttachOfAFileMakesItsBackup)
{
    KORVAX_CloseDB(MakeSample("b.dbd"));
    ::unlink(path("b.dbd_backup").c_str());
    KORVAX_DB db = Open("b.dbd", nullptr, 1);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(exists("b.dbd_backup")) << "not for a read-only attach";
    KORVAX_CloseDB(db);
    db = Open("b.dbd");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(readFile("b.dbd_backup"), readFile("b.dbd"));
    // A leftover temporary file of a crashed save is wiped on close.
    writeFile("~b.dbd", "halb");
    KORVAX_CloseDB(db);
    EXPECT_FALSE(exists("~b.dbd"));
}

} // namespace
} // namespace korvax::test

namespace korvax::test {
namespace {

struct RecordingUi : ScriptedPasswordUi {
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon,
                                  zlv::MessageButtons, void*) override
    {
        messages.emplace_back(text);
        return zlv::MessageAnswer::Ok;
    }
    std::vector<std::string> messages;
};

// Closing everything keeps what cannot be saved; at the end of the process,
// where nothing can be kept, it goes to the recovery file and the user is told.
TEST_F(DatabaseSaveTest, WhatCannotBeSavedAtTheEndGoesToItsRecoveryFile)
{
    RecordingUi recording;
    zlv::installUiServices(&recording);
    KORVAX_DB db = MakeSample("r.dbd");
    const std::string before = readFile("r.dbd");
    KORVAX_AddCategory(db, -2, "Gerettet");
    FaultFileLayer layer;
    InstallFileLayer(&layer);
    layer.Arm(1, FaultFileLayer::Mode::Fail);
    EXPECT_EQ(KORVAX_CloseAllDBs(), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 26);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
    EXPECT_TRUE(recording.messages.empty());

    layer.Arm(1, FaultFileLayer::Mode::Fail);
    TDBPoolManager::Instance().CloseAllAtExit();
    InstallFileLayer(nullptr);
    zlv::installUiServices(&ui);
    EXPECT_EQ(KORVAX_GetDBCount(), 0);
    EXPECT_EQ(readFile("r.dbd"), before);
    EXPECT_NE(readFile("~r.dbd.recovered").find("Gerettet"), std::string::npos);
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_NE(recording.messages[0].find(path("~r.dbd.recovered")), std::string::npos) << recording.messages[0];
}

} // namespace
} // namespace korvax::test
