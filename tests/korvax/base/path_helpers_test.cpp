/*
 * Tests the functions that take paths apart and those that act on files by path. The path
 * functions work on text alone and run from tables that mix both kinds of separator. The file
 * helpers run in a fresh folder per test, and besides the return value the tests look at the disk,
 * since a refused call must leave no file behind and harm none. Outputs are often preset to a
 * value the call should replace or leave alone, which tells the two cases apart.
 */
#include "korvax/base/file_helpers.h"
#include "korvax/base/path_helpers.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <unistd.h>

using namespace korvax;

namespace {

TEST(PathHelpers, AddTrailingBackslash)
{
    // A run of trailing separators of either kind becomes a single "/", while those inside the
    // path stay as they are. The empty path stays empty, because adding a separator would turn it
    // into the root.
    const struct { const char* in; const char* out; } cases[] = {
        {"/data//", "/data/"}, {"/data", "/data/"}, {"", ""}, {"c:\\data\\\\", "c:\\data/"}, {"/", "/"},
    };
    for (const auto& c : cases) {
        std::string path = c.in;
        AddTrailingBackslash(path);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

TEST(PathHelpers, NameParts)
{
    // One row serves four functions. hasFolder is the expected result of both ExtractFilePath and
    // RemoveFileExt; it is false for "rel/x.txt" too, as a relative path does not count. In
    // "/a.b/name" the point belongs to the folder, so there is no extension to remove, and in
    // "x.tar.gz" the last extension alone is replaced.
    const struct {
        const char* path; bool hasName; const char* name; bool hasFolder; const char* folder; const char* noExt;
        const char* withBak;
    } cases[] = {
        {"/home/u/daten/Firma.dbd", true, "Firma.dbd", true, "/home/u/daten/", "/home/u/daten/Firma",
         "/home/u/daten/Firma.bak"},
        {"c:\\daten\\Firma.dbd", true, "Firma.dbd", true, "c:\\daten\\", "c:\\daten\\Firma", "c:\\daten\\Firma.bak"},
        {"/a.b/name", true, "name", true, "/a.b/", "/a.b/name", "/a.b/name.bak"},
        {"/data/", false, "", true, "/data/", "/data/", "/data/.bak"},
        {"rel/x.txt", true, "x.txt", false, "", "", "rel/x.bak"},
        {"x.tar.gz", true, "x.tar.gz", false, "", "", "x.tar.bak"},
    };
    for (const auto& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(ExtractFileName(c.path, out), c.hasName) << c.path;
        if (c.hasName) {
            EXPECT_EQ(out, c.name) << c.path;
        }
        // Set back before each call, so that a function which should not touch its output is
        // caught doing so.
        out = "unchanged";
        EXPECT_EQ(ExtractFilePath(c.path, out), c.hasFolder) << c.path;
        EXPECT_EQ(out, c.hasFolder ? c.folder : "unchanged") << c.path;
        out = "unchanged";
        EXPECT_EQ(RemoveFileExt(c.path, out), c.hasFolder) << c.path;
        if (c.hasFolder) {
            EXPECT_EQ(out, c.noExt) << c.path;
        }
        out = "unchanged";
        // The extension comes without its point, which ChangeFileExt has to add. It has no result
        // to return.
        ChangeFileExt(c.path, out, "bak");
        EXPECT_EQ(out, c.withBak) << c.path;
    }
    std::string out = "unchanged";
    // An empty path or an empty extension leaves the output alone, so an empty extension is no way
    // to remove one.
    ChangeFileExt("", out, ".bak");
    ChangeFileExt("/a.txt", out, "");
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(ExtractFileName("", out));
    EXPECT_FALSE(ExtractFilePath("", out));
}

using FileHelpers = TempFolderTest;

TEST_F(FileHelpers, FileExistsAndIsDirectory)
{
    writeFile("f.txt", "x");
    makeFolder("sub");
    EXPECT_TRUE(FileExists(path("f.txt")));
    EXPECT_TRUE(FileExists(path("F.TXT")));  // case-insensitive lookup
    // Folders count as existing files here; IsDirectory tells them apart.
    EXPECT_TRUE(FileExists(path("sub")));
    EXPECT_FALSE(FileExists(path("missing")));
    EXPECT_TRUE(IsDirectory(path("sub")));
    EXPECT_FALSE(IsDirectory(path("f.txt")));
    // Backslashes are taken as separators and ".." is resolved.
    EXPECT_TRUE(FileExists(path("sub\\..\\f.txt")));
    EXPECT_FALSE(FileExists(folder_ + std::string(260, 'x')));

    // A one-character name is missing even when such a file exists.
    const std::string relative = "z";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The current folder surely exists, so this false comes from the rule on one-character names.
    EXPECT_FALSE(FileExists("."));
    EXPECT_FALSE(FileExists(relative));
}

TEST_F(FileHelpers, ForceDirectoriesMakesOnlySeparatorEndedLevels)
{
    // What follows the last separator is taken for a file name: "a/b" makes a, and b is left to
    // the caller. Ending in a separator, the next path gets both of its levels.
    EXPECT_TRUE(ForceDirectories(path("a/b")));
    EXPECT_TRUE(exists("a"));
    EXPECT_FALSE(exists("a/b"));
    EXPECT_TRUE(ForceDirectories(path("c\\d\\")));
    EXPECT_TRUE(exists("c/d"));

    writeFile("file", "x");
    std::string error;
    // A plain file stands where a folder is needed, which must give false along with a text for
    // the user.
    EXPECT_FALSE(ForceDirectoriesEx(path("file/sub/"), error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FileHelpers, CopyFileTo)
{
    writeFile("src", "payload");
    EXPECT_TRUE(CopyFileTo(path("src"), path("dst"), 1000000, true));
    EXPECT_EQ(readFile("dst"), "payload");
    // The old content is longer than the 7 bytes of "payload", so a copy that did not cut the
    // target would leave a tail behind.
    writeFile("dst", "older and longer");
    EXPECT_TRUE(CopyFileTo(path("src"), path("dst"), 1000000, true));
    EXPECT_EQ(readFile("dst"), "payload");

    // Onto itself, names differing in case only: true, nothing copied.
    EXPECT_TRUE(CopyFileTo(path("src"), path("SRC"), 1000000, false));
    EXPECT_EQ(readFile("src"), "payload");
    EXPECT_FALSE(exists("SRC"));

    EXPECT_FALSE(CopyFileTo("", path("x"), 0, false));
    EXPECT_FALSE(CopyFileTo(path("missing"), path("x"), 0, false));
    // A failed copy must not leave an empty target, so the source has to be opened before the
    // target is created.
    EXPECT_FALSE(exists("x"));

    ::chmod(path("src").c_str(), 0444);
    // The source is read-only now. With false the copy takes over that state; with true its owner
    // may write to it.
    EXPECT_TRUE(CopyFileTo(path("src"), path("ro"), 0, false));
    EXPECT_TRUE(CopyFileTo(path("src"), path("rw"), 0, true));
    struct stat ro {}, rw {};
    ::stat(path("ro").c_str(), &ro);
    ::stat(path("rw").c_str(), &rw);
    EXPECT_EQ(ro.st_mode & S_IWUSR, 0u);
    EXPECT_NE(rw.st_mode & S_IWUSR, 0u);
}

TEST_F(FileHelpers, TempNamesAreUniqueFilesInTheTempFolder)
{
    const char* old = getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer from getenv. Later old serves just
    // to tell whether the variable was set.
    const std::string saved = old ? old : "";
    // This changes the environment of the whole process, so the test restores it at the end. Its
    // checks are EXPECTs, which do not leave the function early.
    setenv("TMPDIR", folder_.c_str(), 1);
    std::string first, second, folder;
    EXPECT_TRUE(MakeTempFileName(first, "QZVlong"));
    EXPECT_TRUE(MakeTempFileName(second, "QZVlong"));
    EXPECT_TRUE(GetTempDirectory(folder));
    EXPECT_EQ(folder, folder_);
    EXPECT_NE(first, second);
    // Three characters of the prefix are used: "QZVlong" becomes "QZV".
    EXPECT_EQ(first.rfind(folder_ + "QZV", 0), 0u) << first;
    EXPECT_EQ(first.find("long"), std::string::npos);
    // The name comes with an existing file, which keeps others from being given the same one.
    EXPECT_TRUE(FileExists(first));

    // No usable temporary folder: an error, never a guessable fallback name.
    makeFolder("ro");
    ::chmod(path("ro").c_str(), 0500);
    setenv("TMPDIR", path("ro").c_str(), 1);
    std::string none = "x";
    // Root may write in spite of the folder's permissions, so the failure cannot be provoked
    // there.
    if (geteuid() != 0) {
        EXPECT_FALSE(MakeTempFileName(none, "QZV"));
        EXPECT_EQ(none, "");
        EXPECT_FALSE(GetTempDirectory(folder));
    }
    ::chmod(path("ro").c_str(), 0700);
    // The folder is writable again, so it is the separator in the prefix that makes this fail. It
    // could lead out of the temporary folder.
    EXPECT_FALSE(MakeTempFileName(none, "a/b"));
    EXPECT_EQ(none, "");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(FileHelpers, OpenFileHandleEx)
{
    makeFolder("dir");
    int handle = 99;
    // A folder gives true but no handle: the preset 99 must become -1, so callers have to look at
    // the handle as well as the result.
    EXPECT_TRUE(OpenFileHandleEx(path("dir"), false, false, nullptr, &handle));
    EXPECT_EQ(handle, -1);

    std::string error;
    // With true as second argument a missing file is an error; with false, as below, it is
    // created. Error and handle pointers may be null.
    EXPECT_FALSE(OpenFileHandleEx(path("missing"), true, false, &error, &handle));
    EXPECT_FALSE(error.empty());

    EXPECT_TRUE(OpenFileHandleEx(path("new"), false, false, nullptr, nullptr));
    EXPECT_TRUE(exists("new"));

    writeFile("data", "0123456789");
    ASSERT_TRUE(OpenFileHandleEx(path("data"), false, false, nullptr, &handle));
    EXPECT_EQ(GetFileSizeLD(handle), 10.0L);
    EXPECT_EQ(SetFilePositionLD(handle, 4, 0), 4.0L);
    // One byte before the end of ten is 9. A target before the start gives -1 instead of a
    // position.
    EXPECT_EQ(SetFilePositionLD(handle, -1, 2), 9.0L);
    EXPECT_EQ(GetFilePositionLD(handle), 9.0L);
    EXPECT_EQ(SetFilePositionLD(handle, -100, 0), -1.0L);
    ::close(handle);
    EXPECT_EQ(GetFileSizeLD(-1), -1.0L);

    // The third argument empties the file on opening. The earlier call with false kept its ten
    // bytes.
    ASSERT_TRUE(OpenFileHandleEx(path("data"), false, true, nullptr, &handle));
    ::close(handle);
    EXPECT_EQ(readFile("data"), "");
}

TEST_F(FileHelpers, CompareFiles)
{
    writeFile("e1", "");
    writeFile("e2", "");
    writeFile("a", std::string(200000, 'a'));
    writeFile("b", std::string(200000, 'a'));
    writeFile("c", std::string(199999, 'a') + "b");
    writeFile("short", "a");
    // The result tells whether the comparison could be made, identical how it came out. The 200000
    // bytes of a and c differ in the last one, so neither equal sizes nor a look at the beginning
    // is enough.
    const struct { const char* first; const char* second; bool result, identical; } cases[] = {
        {"e1", "e2", true, true}, {"a", "b", true, true}, {"a", "c", true, false},
        {"a", "short", true, false}, {"a", "missing", false, false},
    };
    for (const auto& c : cases) {
        // Preset to the wrong answer, so a call that forgets to set it fails, even where the
        // result is false.
        bool identical = !c.identical;
        EXPECT_EQ(CompareFiles(path(c.first), path(c.second), identical), c.result) << c.first << c.second;
        EXPECT_EQ(identical, c.identical) << c.first << " " << c.second;
    }
    bool identical = true;
    EXPECT_FALSE(CompareFiles("", path("a"), identical));
    EXPECT_FALSE(identical);
}

TEST_F(FileHelpers, ReadTextFileStopsAtZero)
{
    // The explicit length gets the zero byte and "cd" into the file; a plain literal would end at
    // the zero.
    writeFile("t", std::string("ab\0cd", 5));
    std::string text = "old";
    EXPECT_TRUE(ReadTextFile(path("t"), text));
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(ReadTextFile(path("missing"), text));
    EXPECT_EQ(text, "ab");
}

TEST_F(FileHelpers, WipeFile)
{
    makeFolder("dir");
    writeFile("dir/inner", "x");
    EXPECT_FALSE(WipeFile(path("dir")));
    EXPECT_TRUE(exists("dir/inner"));

    // A missing file counts as wiped, and the overwriting must not create it.
    EXPECT_TRUE(WipeFile(path("missing")));
    EXPECT_FALSE(exists("missing"));

    writeFile("secret", std::string(70000, 's'));
    // A hard link shares the file's data and outlives the removal of the other name. It shows that
    // the whole content, all 70000 bytes, was overwritten with blanks in place before the name was
    // deleted.
    const std::string keep = path("keep");
    ::link(path("secret").c_str(), keep.c_str());  // a second name shows what was written
    EXPECT_TRUE(WipeFile(path("secret")));
    EXPECT_FALSE(exists("secret"));
    EXPECT_EQ(readFile("keep"), std::string(70000, ' '));

    writeFile("target", "precious");
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    // For a symbolic link the link itself is removed and false returned; overwriting through it
    // would destroy the target.
    EXPECT_FALSE(WipeFile(path("link")));
    EXPECT_FALSE(exists("link"));
    EXPECT_EQ(readFile("target"), "precious");
}

TEST_F(FileHelpers, DeleteDirectoryTreeNeverFollowsLinks)
{
    writeFile("outside", "keep");
    makeFolder("tree");
    makeFolder("tree/sub");
    writeFile("tree/sub/f", "x");
    // The link points to the folder that holds both tree and outside. Following it would delete
    // the latter and run in circles.
    ASSERT_EQ(::symlink(folder_.c_str(), path("tree/up").c_str()), 0);
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_TRUE(DeleteDirectoryTree(path("tree/"), true));
    EXPECT_FALSE(exists("tree"));
    EXPECT_EQ(readFile("outside"), "keep");
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    // The working directory belongs to the whole process, so the deletion must leave it as it
    // found it.
    EXPECT_STREQ(before, after);

    // Refused cases: a folder already gone, the root, an empty path and a plain file.
    EXPECT_FALSE(DeleteDirectoryTree(path("tree"), true));
    EXPECT_FALSE(DeleteDirectoryTree("/", true));
    EXPECT_FALSE(DeleteDirectoryTree("", true));
    EXPECT_FALSE(DeleteDirectoryTree(path("outside"), true));
}

TEST_F(FileHelpers, DiskFreeBytes)
{
    EXPECT_GT(GetDiskFreeBytes(folder_), 0.0L);
    // -1 marks a failed query, which keeps it apart from a full disk with 0 bytes free.
    EXPECT_EQ(GetDiskFreeBytes(path("missing/")), -1.0L);
}

} // namespace
