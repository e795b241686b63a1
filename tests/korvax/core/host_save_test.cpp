// Saving and closing as a host sees it when the file system fails: the
// library loaded with dlopen, korvax.h only. A database keeps its file and
// its changes until a save really succeeds, and a failure is never reported
// as success.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "loaded_engine.h"
#include "plain_user.h"
#include "platform/temp_files.h"

namespace {

using korvax::test::LoadedEngine;

// Drives the loaded library against database files in a private temporary tree and makes saves
// fail by renaming files and folders instead of by changing permissions, so the failures also
// occur when the tests run as root. Databases live one level below the root of the tree, which
// lets the whole folder disappear while its parent stays available for parking it. A test breaks a
// path, checks what the library reports, then restores the path before it reads any file back,
// because the helpers resolve names in the normal folder.
class HostSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are appended without a separator, so base_ must end in a slash for the data folder
        // to lie inside it and be removed with it.
        base_ = zlv::makeTempFolder("korvax-host-save-");
        ASSERT_FALSE(base_.empty());
        folder_ = base_ + "daten/";
        ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    }
    void TearDown() override { zlv::removeTree(base_); }

    std::string path(const std::string& name) const { return folder_ + name; }
    std::string readFile(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, so a search that finds nothing
        // does not prove that the file exists, while a successful search does.
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const
    {
        struct stat info {};
        // lstat does not follow links, so a dangling link counts as existing too.
        return ::lstat(path(name).c_str(), &info) == 0;
    }
    // The folder is gone for a while (a share that dropped out) and back.
    void folderAway() { ASSERT_EQ(std::rename(folder_.c_str(), (base_ + "weg").c_str()), 0); }
    void folderBack() { ASSERT_EQ(std::rename((base_ + "weg").c_str(), folder_.c_str()), 0); }
    // A file that cannot be replaced: a folder stands where it was.
    void blockFile(const std::string& name)
    {
        // The old content is kept under the .weg name. This rename needs an existing file, so a
        // database that was only just opened must already have one on disk.
        ASSERT_EQ(std::rename(path(name).c_str(), path(name + ".weg").c_str()), 0);
        ASSERT_EQ(::mkdir(path(name).c_str(), 0700), 0);
    }
    void unblockFile(const std::string& name)
    {
        // The folder has to go first, since a file cannot be renamed onto a folder. rmdir accepts
        // only an empty one, so this also checks that the failed save left nothing inside.
        ASSERT_EQ(::rmdir(path(name).c_str()), 0);
        ASSERT_EQ(std::rename(path(name + ".weg").c_str(), path(name).c_str()), 0);
    }

    // The recovery file opens as a database with the changes in it.
    void ReadRecoveryFile()
    {
        // The caller has already unloaded its own library, so the file is read by a fresh load
        // that cannot draw on state held in memory.
        LoadedEngine again;
        ASSERT_TRUE(again.loaded()) << dlerror();
        KORVAX_BIND(again, KORVAX_OpenDB);
        KORVAX_BIND(again, KORVAX_CountEntries);
        KORVAX_BIND(again, KORVAX_CloseAllDBs);
        // The 1 in seventh place opens the file read-only, so looking at the recovery file does
        // not change it.
        KORVAX_DB recovered = KORVAX_OpenDB(path("~c.dbd.recovered").c_str(), nullptr, 1, 0, nullptr, 1, 1, 0);
        ASSERT_NE(recovered, nullptr);
        int32_t categories = 0, records = 0;
        ASSERT_EQ(KORVAX_CountEntries(recovered, &categories, &records), 1);
        EXPECT_EQ(categories, 1);
        EXPECT_EQ(KORVAX_CloseAllDBs(), 1);
    }

    std::string base_;
    std::string folder_;
};

TEST_F(HostSaveTest, ASaveThatFailedIsTriedAgainUntilItWritesTheChanges)
{
    LoadedEngine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseDB);
    KORVAX_BIND(engine, KORVAX_Save);
    KORVAX_BIND(engine, KORVAX_AddCategory);
    KORVAX_BIND(engine, KORVAX_CountEntries);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_GetDBCount);

    const std::string file = path("kunden.dbd");
    KORVAX_DB db = KORVAX_OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    // A result of 0 or more means the category was added. Saving it now gives the file a good
    // earlier state to compare with.
    ASSERT_GE(KORVAX_AddCategory(db, -2, "Erste"), 0);
    ASSERT_EQ(KORVAX_Save(db, nullptr), 1);

    // Save: fails while the folder is away, every time, and writes once it is back.
    ASSERT_GE(KORVAX_AddCategory(db, -2, "Zweite"), 0);
    folderAway();
    EXPECT_EQ(KORVAX_Save(db, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 26);
    // The second attempt matters: if the first failure had marked the changes as saved, this call
    // would find nothing to write and return 1.
    EXPECT_EQ(KORVAX_Save(db, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 26);
    folderBack();
    // Only checked once the folder is back, as the path does not resolve before. The search runs
    // over raw bytes, which works because this database has no password and keeps its names
    // readable.
    EXPECT_EQ(readFile("kunden.dbd").find("Zweite"), std::string::npos);
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1);
    EXPECT_NE(readFile("kunden.dbd").find("Zweite"), std::string::npos);

    // Close: refused while the folder is away, the database stays open.
    ASSERT_GE(KORVAX_AddCategory(db, -2, "Dritte"), 0);
    folderAway();
    // A failed save directly before the close must not make the database look unchanged, or the
    // close would succeed and drop "Dritte".
    EXPECT_EQ(KORVAX_Save(db, nullptr), 0);
    EXPECT_EQ(KORVAX_CloseDB(db), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 26);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
    folderBack();
    // The handle is still valid after the refused close. No save comes in between, so this close
    // has to write "Dritte" itself.
    EXPECT_EQ(KORVAX_CloseDB(db), 1);
    EXPECT_EQ(KORVAX_GetDBCount(), 0);

    db = KORVAX_OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    int32_t categories = 0, records = 0;
    ASSERT_EQ(KORVAX_CountEntries(db, &categories, &records), 1);
    // "Erste", "Zweite" and "Dritte" make 3; a count of 2 would mean that the close lost the last
    // one.
    EXPECT_EQ(categories, 3);
    EXPECT_EQ(KORVAX_CloseDB(db), 1);
}

TEST_F(HostSaveTest, ClosingEverythingKeepsWhatCannotBeSavedAndUnloadingRecoversIt)
{
    LoadedEngine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_AddCategory);
    KORVAX_BIND(engine, KORVAX_GetLastError);
    KORVAX_BIND(engine, KORVAX_GetDBCount);
    KORVAX_BIND(engine, KORVAX_GetDBHandle);

    KORVAX_DB a = KORVAX_OpenDB(path("a.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    KORVAX_DB b = KORVAX_OpenDB(path("b.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_GE(KORVAX_AddCategory(a, -2, "Bei A"), 0);
    ASSERT_GE(KORVAX_AddCategory(b, -2, "Bei B"), 0);
    blockFile("b.dbd");
    // One database that cannot be saved makes the whole call return 0, although a is saved and
    // closed on the way.
    EXPECT_EQ(KORVAX_CloseAllDBs(), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 26);
    ASSERT_EQ(KORVAX_GetDBCount(), 1);
    // With a gone, b is the sole entry and is found at index 0 under its old handle.
    EXPECT_EQ(KORVAX_GetDBHandle(0), b);
    EXPECT_NE(readFile("a.dbd").find("Bei A"), std::string::npos);
    unblockFile("b.dbd");
    EXPECT_EQ(KORVAX_CloseAllDBs(), 1);
    EXPECT_EQ(KORVAX_GetDBCount(), 0);
    EXPECT_NE(readFile("b.dbd").find("Bei B"), std::string::npos);

    // At unload nothing can be kept: the changes go to the recovery file.
    KORVAX_DB c = KORVAX_OpenDB(path("c.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(c, nullptr);
    ASSERT_GE(KORVAX_AddCategory(c, -2, "Bei C"), 0);
    blockFile("c.dbd");
    // No caller is left to receive an error here. Neither c nor the bound functions may be used
    // after this point.
    ASSERT_TRUE(engine.unload());
    // Puts the original file back in place, so that the next check reads it and not the blocking
    // folder.
    unblockFile("c.dbd");
    EXPECT_EQ(readFile("c.dbd").find("Bei C"), std::string::npos);
    ASSERT_TRUE(exists("~c.dbd.recovered"));
    EXPECT_NE(readFile("~c.dbd.recovered").find("Bei C"), std::string::npos);

    ReadRecoveryFile();
}
} // namespace

namespace {

// "../" up to the root from the current folder, then the absolute path.
std::string RelativeToCurrentFolder(const std::string& absolute)
{
    char cwd[PATH_MAX] = {};
    EXPECT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    std::string up;
    // Adds one step for each slash that has a name after it: "/a/b" gives "../../", and the root
    // folder alone gives nothing.
    for (const char* c = cwd; *c; ++c)
        if (*c == '/' && c[1])
            up += "../";
    // The extra step is harmless because the parent of the root is the root itself. From "/a/b",
    // "/tmp/k" becomes "../../../tmp/k"; the argument must start with a slash, which substr drops.
    return up + "../" + absolute.substr(1);
}

std::string WithBackslashes(std::string path)
{
    // Works on the by-value copy, so the caller's string keeps its slashes.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

TEST_F(HostSaveTest, TheSameFileUnderAnySpellingIsTheSameDatabase)
{
    LoadedEngine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseDBByFileName);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_GetDBCount);
    KORVAX_BIND(engine, KORVAX_GetLastError);

    const std::string file = path("Kunden.dbd");
    KORVAX_DB db = KORVAX_OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    // The folder must really exist, because the file system resolves "unter/.." only through an
    // existing folder.
    ASSERT_EQ(::mkdir(path("unter").c_str(), 0700), 0);
    const std::string spellings[] = {
        WithBackslashes(file),
        path("KUNDEN.DBD"),
        path("unter/../Kunden.dbd"),
        path("./unter/.././Kunden.dbd"),
        RelativeToCurrentFolder(file),
        WithBackslashes(RelativeToCurrentFolder(path("unter/../kunden.dbd"))),
    };
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        // Getting the same handle back matters as much as the count: two handles on one file could
        // overwrite each other's changes.
        EXPECT_EQ(KORVAX_OpenDB(spelling.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0), db);
        EXPECT_EQ(KORVAX_GetDBCount(), 1);
    }
    // Seven opens are undone by a single close, so repeated opens do not have to be matched by as
    // many closes. The spelling used here differs from the one the database was first opened with.
    EXPECT_EQ(KORVAX_CloseDBByFileName(spellings[2].c_str()), 1);
    EXPECT_EQ(KORVAX_GetDBCount(), 0);

    // A file that is not there yet: its normalised path.
    KORVAX_DB fresh = KORVAX_OpenDB(path("unter/../Neu.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(fresh, nullptr);
    // Differs from the first open in case, in slashes and in the detour through "unter", all at
    // once.
    EXPECT_EQ(KORVAX_OpenDB(WithBackslashes(path("neu.dbd")).c_str(), nullptr, 1, 0, nullptr, 1, 0, 0), fresh);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
    EXPECT_EQ(KORVAX_CloseAllDBs(), 1);
}

} // namespace

namespace {

TEST_F(HostSaveTest, PropertiesOfFileReadOnlyAndPasswordDatabases)
{
    LoadedEngine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseDB);
    KORVAX_BIND(engine, KORVAX_CloseAllDBs);
    KORVAX_BIND(engine, KORVAX_Save);
    KORVAX_BIND(engine, KORVAX_SetPWDAndCompression);
    KORVAX_BIND(engine, KORVAX_GetDBProperties);

    KORVAX_DB db = KORVAX_OpenDB(path("p.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    DBProperties properties{};
    ASSERT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(properties.readOnly, 0);
    EXPECT_EQ(properties.importDefinition, 0);
    EXPECT_STREQ(properties.filePath, path("p.dbd").c_str());
    // An absent password must come back as an empty string; a null pointer would fail this
    // comparison.
    EXPECT_STREQ(properties.password, "");
    ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "Geheim1", 1), 1);
    // The new password is not saved explicitly, so it reaches the file through this close.
    ASSERT_EQ(KORVAX_CloseDB(db), 1);

    db = KORVAX_OpenDB(path("p.dbd").c_str(), "Geheim1", 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(properties.readOnly, 0);
    EXPECT_STREQ(properties.password, "Geheim1");
    ASSERT_EQ(KORVAX_CloseDB(db), 1);

    // Same file and password as before, with only the seventh argument changed, so the difference
    // in readOnly comes from that argument.
    db = KORVAX_OpenDB(path("p.dbd").c_str(), "Geheim1", 1, 0, nullptr, 1, 1, 0);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(properties.readOnly, 1);
    EXPECT_STREQ(properties.filePath, path("p.dbd").c_str());
    EXPECT_EQ(KORVAX_Save(db, nullptr), 1) << "a read-only database has nothing to write";
    EXPECT_EQ(KORVAX_CloseAllDBs(), 1);
}

// A file the user may not write is opened read-only, or refused when asked
// to; root may write every file, so the user is dropped in a child process.
TEST_F(HostSaveTest, AFileTheUserCannotWriteFallsBackToReadOnly)
{
    LoadedEngine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    KORVAX_BIND(engine, KORVAX_OpenDB);
    KORVAX_BIND(engine, KORVAX_CloseDB);
    KORVAX_BIND(engine, KORVAX_AddCategory);
    KORVAX_BIND(engine, KORVAX_GetDBProperties);
    KORVAX_BIND(engine, KORVAX_GetLastError);

    KORVAX_DB db = KORVAX_OpenDB(path("fremd.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr);
    ASSERT_GE(KORVAX_AddCategory(db, -2, "Kunden"), 0);
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    // Taken after the close has written "Kunden", as the reference for the byte comparison at the
    // end.
    const std::string before = readFile("fremd.dbd");
    // The plain user needs search permission on both folders to reach the file, and they were set
    // up for the owner alone. Mode 0644 then lets that user read the file but not write it.
    ASSERT_EQ(::chmod(base_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path("fremd.dbd").c_str(), 0644), 0);

    // Failed expectations inside the child would not reach the parent's test result, so the checks
    // are collected as bits in the return value. A result of 5, for example, means that both the
    // open and the close of the read-only database went wrong.
    const int failures = ::test::RunAsPlainUser([&] {
        int bits = 0;
        KORVAX_DB readOnly = KORVAX_OpenDB(path("fremd.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
        DBProperties properties{};
        if (!readOnly || KORVAX_GetDBProperties(readOnly, &properties) != 1 || properties.readOnly != 1)
            bits |= 1;
        // The result is ignored on purpose: whether or not the change is accepted in memory, the
        // file must stay the same.
        if (readOnly)
            KORVAX_AddCategory(readOnly, -2, "Neu");
        if (readOnly && KORVAX_CloseDB(readOnly) != 1)
            bits |= 4;
        // The 1 in eighth place turns the fallback into a refusal, which is expected as a null
        // handle with a last error of 0. The error is read only after the open has returned null.
        if (KORVAX_OpenDB(path("fremd.dbd").c_str(), nullptr, 1, 0, nullptr, 1, 0, 1) != nullptr
            || KORVAX_GetLastError() != 0)
            bits |= 8;
        return bits;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readFile("fremd.dbd"), before) << "a read-only database never writes its file";
}

} // namespace
