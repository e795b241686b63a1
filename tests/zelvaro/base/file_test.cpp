/*
 * Checks file handles, length-prefixed strings, the company lock, path texts, file and folder
 * operations and ini sections, mostly against real files in a TestFolder. What was written is read
 * back as raw bytes through fileBytes, so the stored format is checked apart from the code that
 * reads it. The lock test forks a child that holds the lock and steers it through two pipes.
 * Several tests change environment variables and one changes the current folder, both of which
 * belong to the whole process.
 */
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/regional.h"
#include "platform/test_folder.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/base/file_handle.h"
#include "zelvaro/base/file_helpers.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/profile_section.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zelvaro;
namespace fs = std::filesystem;

namespace {

// The read is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::string fileBytes(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(zlv::readWholeFile(path, bytes));
    return bytes;
}

TEST(FileHandle, OpenCloseAndLength)
{
    TestFolder dir;
    const std::string a = dir.write("a.bin", "12345");
    const std::string b = dir.write("b.bin", "xy");
    CFileHandle h;
    EXPECT_FALSE(h.IsOpen());
    // The same handle is used to the end of the test, so each step depends on whether the one
    // before left it open or closed.
    ASSERT_TRUE(h.Open(a.c_str(), OpenFlags::ReadOnly));
    EXPECT_FALSE(h.Open(b.c_str(), OpenFlags::ReadOnly));   // the first file stays open
    EXPECT_EQ(h.GetLength(), 5);
    char buf[8] = {};
    // Two of the five bytes are taken, so the later request for eight gets only the three that are
    // left.
    EXPECT_EQ(h.Read(buf, 2), 2);
    EXPECT_EQ(h.GetLength(), 5);
    EXPECT_EQ(h.Read(buf, 8), 3);   // the position was kept
    EXPECT_EQ(std::string(buf, 3), "345");
    EXPECT_TRUE(h.Close());
    // Closing twice is reported as false, and a closed handle has length -1, which cannot be
    // mistaken for an empty file.
    EXPECT_FALSE(h.Close());
    EXPECT_EQ(h.GetLength(), -1);
    EXPECT_FALSE(h.Open(dir.file("missing").c_str(), OpenFlags::ReadWrite));
    EXPECT_FALSE(h.Open(dir.path().c_str(), OpenFlags::ReadOnly));   // a folder is no file
    {
        // The inner block ends the handle's life, which closes the file before its bytes are
        // compared.
        CFileHandle owned(dir.file("new.bin").c_str(), OpenFlags::WriteOnly | OpenFlags::Create, 0x180);
        ASSERT_TRUE(owned.IsOpen());
        EXPECT_EQ(owned.Write("abc", 3), 3);
    }
    EXPECT_EQ(fileBytes(dir.file("new.bin")), "abc");
    EXPECT_FALSE(h.Open(dir.file("new.bin").c_str(), OpenFlags::ReadWrite | OpenFlags::Exclusive));
}

TEST(FileHandle, LengthPrefixedStrings)
{
    TestFolder dir;
    const std::string path = dir.file("strings.bin");
    // Longer than 65535, the most a 16-bit length can state.
    const std::string big(70000, 'x');
    {
        CFileHandle h(path.c_str(), OpenFlags::ReadWrite | OpenFlags::Create | OpenFlags::Truncate);
        ASSERT_TRUE(WriteString16(h, big.c_str()));
        ASSERT_TRUE(WriteString16(h, ""));
        ASSERT_TRUE(WriteString32(h, "vier"));
        // A null text is stored like an empty one, as a length of zero.
        ASSERT_TRUE(WriteString16(h, nullptr));
    }
    const std::string bytes = fileBytes(path);
    // Capped text, empty text, "vier" with its 32-bit length, and the null text. ASSERT, because
    // substr throws when its start lies beyond the end.
    ASSERT_EQ(bytes.size(), 2 + 65535 + 2 + 4 + 4 + 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFF"));   // 65535, the first 65535 bytes
    EXPECT_EQ(bytes.substr(65537, 2), std::string("\0\0", 2));
    // 65539 is 2 + 65535 + 2, just behind the empty string. Lengths are stored with the low byte
    // first.
    EXPECT_EQ(bytes.substr(65539, 8), std::string("\x04\0\0\0vier", 8));

    CFileHandle h(path.c_str(), OpenFlags::ReadOnly);
    mystring s;
    ASSERT_TRUE(ReadString16(h, s));
    EXPECT_EQ(s.GetLength(), 65535);
    ASSERT_TRUE(ReadString16(h, s));
    EXPECT_TRUE(s.IsEmpty());
    ASSERT_TRUE(ReadString32(h, s));
    EXPECT_EQ(s, "vier");
    ASSERT_TRUE(ReadString16(h, s));
    // The fourth string was empty too, so only a filled one shows that the failed read clears it.
    s = "old";
    EXPECT_FALSE(ReadString16(h, s));   // at the end
    EXPECT_TRUE(s.IsEmpty());

    // Stored lengths beyond what the file holds, or negative, read nothing.
    struct Case { std::string bytes; bool wide; };
    // In turn: 16 bytes promised with 3 present, the largest positive 32-bit length, -1, and a
    // length cut off after one byte. The literals are split before "abc" because a, b and c are
    // hex digits and would be taken into the escape.
    const Case broken[] = {
        {std::string("\x10\x00" "abc", 5), false},
        {std::string("\xFF\xFF\xFF\x7F" "abc", 7), true},
        {std::string("\xFF\xFF\xFF\xFF" "abc", 7), true},
        {std::string("\x05", 1), false},
    };
    for (const auto& c : broken) {
        const std::string p = dir.write("broken.bin", c.bytes);
        CFileHandle r(p.c_str(), OpenFlags::ReadOnly);
        // Filled beforehand to show that a refused read empties the string and does not leave the
        // old text.
        mystring out("keep");
        EXPECT_FALSE(c.wide ? ReadString32(r, out) : ReadString16(r, out));
        EXPECT_TRUE(out.IsEmpty());
    }
}

TEST(FileHandle, StreamStringsCapAtTheLimit)
{
    TestFolder dir;
    const std::string path = dir.file("stream.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string big(70000, 'y');
    EXPECT_TRUE(WriteString16Stream(f, big.c_str()));
    EXPECT_TRUE(WriteString16Stream(f, "ab"));
    // Closed before the size is taken, since stdio may still hold written bytes in its buffer.
    std::fclose(f);
    EXPECT_EQ(fs::file_size(path), 2 + 65535 + 2 + 2u);
    f = std::fopen(path.c_str(), "rb");
    mystring s;
    EXPECT_TRUE(ReadString16Stream(f, s));
    EXPECT_EQ(s.GetLength(), 65535);
    EXPECT_TRUE(ReadString16Stream(f, s));
    EXPECT_EQ(s, "ab");
    // Here the stream version differs from the handle version: a failed read leaves the string as
    // it was, both at the end of the file and when the length says 9 but 3 bytes follow.
    s = "untouched";
    EXPECT_FALSE(ReadString16Stream(f, s));
    EXPECT_EQ(s, "untouched");
    std::fclose(f);
    const std::string shortFile = dir.write("short.bin", std::string("\x09\x00" "abc", 5));
    f = std::fopen(shortFile.c_str(), "rb");
    EXPECT_FALSE(ReadString16Stream(f, s));
    EXPECT_EQ(s, "untouched");
    std::fclose(f);
}

TEST(CompanyLock, HeldByAChildProcessIsInUseWithItsNames)
{
    TestFolder dir;
    const std::string company = dir.path() + "Muster GmbH";
    ASSERT_TRUE(ForceDirectories(company));
    std::string user, domain;
    EXPECT_EQ(TestCompanyLock(company, user, domain), CompanyLockState::Free);   // no lock file

    // One pipe for each direction: the child reports whether it got the lock, and the parent later
    // tells it to let go.
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child makes no test checks of its own, as their results would stay in its copy of
        // the program; it sends one byte for the parent to judge.
        CFileHandle lock;
        const bool ok = TakeCompanyLock(lock, company, "anna", "BUERO");
        const char answer = ok ? '1' : '0';
        (void)!write(toParent[1], &answer, 1);
        char go;
        (void)!read(toChild[0], &go, 1);   // hold the lock until the parent has looked
        // Ends the child at once, without running the destructors of the test objects it shares by
        // copy or the test program's closing work. The system closes its files, which releases the
        // lock.
        _exit(0);
    }
    char answer = 0;
    // Blocks until the child has tried for the lock; without this wait the checks below could run
    // before it is held.
    ASSERT_EQ(read(toParent[0], &answer, 1), 1);
    ASSERT_EQ(answer, '1');

    EXPECT_EQ(TestCompanyLock(company, user, domain), CompanyLockState::HeldNamed);
    EXPECT_EQ(user, "anna");
    EXPECT_EQ(domain, "BUERO");
    // Our own attempt fails and leaves the holder's names in the file.
    CFileHandle mine;
    EXPECT_FALSE(TakeCompanyLock(mine, company, "bert", "HOME"));
    EXPECT_FALSE(mine.IsOpen());
    // User and domain, each behind a 16-bit length: 2 + 4 + 2 + 5 = 13 bytes.
    EXPECT_EQ(fileBytes(company + "/.current_user"), std::string("\x04\0anna\x05\0BUERO", 13));

    const char go = 'x';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    // Waits for the child to be gone, because the lock counts as held until then and the next
    // check expects it free.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);

    // Released with the child: the old file stays and counts as free.
    EXPECT_EQ(TestCompanyLock(company, user, domain), CompanyLockState::Free);
    EXPECT_TRUE(FileExists(company + "/.current_user"));
    ASSERT_TRUE(TakeCompanyLock(mine, company, "bert", "HOME"));
    // One byte shorter than the entry before, so this also shows that the old contents are cut off
    // and no last letter of "BUERO" remains.
    EXPECT_EQ(fileBytes(company + "/.current_user"), std::string("\x04\0bert\x04\0HOME", 12));
    // A second holder in this process is refused as well.
    CFileHandle second;
    // Classic POSIX record locks belong to the process and would let a second handle in; this lock
    // has to refuse it, and TestCompanyLock has to see it from the holder's own process.
    EXPECT_FALSE(TakeCompanyLock(second, company));
    EXPECT_EQ(TestCompanyLock(company, user, domain), CompanyLockState::HeldNamed);
    EXPECT_EQ(user, "bert");
    mine.Close();
}

TEST(CompanyLock, CurrentUserAndDomain)
{
    const char* oldUser = std::getenv("USERNAME");
    const char* oldDomain = std::getenv("USERDOMAIN");
    // Copied before the first setenv, which may make the pointers from getenv invalid.
    const std::string keepUser = oldUser ? oldUser : "", keepDomain = oldDomain ? oldDomain : "";
    setenv("USERNAME", "anna", 1);
    setenv("USERDOMAIN", "BUERO", 1);
    EXPECT_EQ(CurrentUserName(), "anna");
    EXPECT_EQ(CurrentUserDomain(), "BUERO");
    unsetenv("USERDOMAIN");
    char host[256] = {};
    // One byte less than the buffer, so the zeroed last byte ends the name even when it is cut.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(CurrentUserDomain(), host);
    unsetenv("USERNAME");
    EXPECT_FALSE(CurrentUserName().empty());
    // A variable that was not set before needs no step here, since the test has already removed
    // both.
    if (oldUser) setenv("USERNAME", keepUser.c_str(), 1);
    if (oldDomain) setenv("USERDOMAIN", keepDomain.c_str(), 1);
}

TEST(PathHelpers, FolderAndNameTests)
{
    struct Anc { const char* folder; const char* path; bool want; };
    // A match has to end at a folder boundary, so "C:\\data" does not contain "C:\\database", and
    // a folder is not its own ancestor even with a trailing separator. \xE4 and \xC4 are the small
    // and capital a umlaut in Latin-1, so case is ignored beyond ASCII too.
    for (const Anc c : {Anc{"C:\\data", "C:\\DATA\\firm", true}, Anc{"C:\\data", "C:\\database", false},
                        Anc{"C:\\data", "C:\\data\\", false}, Anc{"/home/a", "/home/a/b", true},
                        Anc{"/home/\xE4", "/HOME/\xC4/x", true}, Anc{"/a", "/a", false}})
        EXPECT_EQ(IsAncestorFolder(c.folder, c.path), c.want) << c.folder << " " << c.path;

    struct Root { const char* path; char want; };
    // The result is the drive letter in the case it was typed, or 0 when the path is no bare
    // drive.
    for (const Root c : {Root{"c:", 'c'}, Root{"C:\\", 'C'}, Root{"C:\\x", 0}, Root{"1:", 0}, Root{"C", 0},
                         Root{"C:/", 'C'}, Root{"", 0}})
        EXPECT_EQ(IsDriveRoot(c.path), c.want) << c.path;

    struct Valid { const char* text; bool flag; const char* want; int removed; };
    // With the flag set, the colon and the backslash are removed as well, which suits a single
    // name; without it they stay, as a path needs them. The return value counts the removed
    // characters.
    for (const Valid c : {Valid{"a/b:c", true, "abc", 2}, Valid{"a/b:c", false, "ab:c", 1},
                          Valid{"M\xFCller & S\xF6hne", true, "M\xFCller & S\xF6hne", 0},
                          Valid{"*?\"<>|", false, "", 6}, Valid{"a\\b", false, "a\\b", 0},
                          Valid{"a\\b", true, "ab", 1}}) {
        mystring m(c.text);
        EXPECT_EQ(MakeValidFileName(m, c.flag), c.removed) << c.text;
        EXPECT_EQ(m, c.want);
        std::string s = c.text;
        EXPECT_EQ(MakeValidFileName(s, c.flag), c.removed);
        EXPECT_EQ(s, c.want);
    }

    struct Ends { const char* text; const char* suffix; bool want; };
    // Blanks around both texts and upper or lower case do not matter. An empty suffix matches only
    // an empty text, and a suffix that also occurs earlier, as in "a.jpg.jpg", is refused.
    for (const Ends c : {Ends{"bild.JPG ", ".jpg", true}, Ends{"a.jpg.jpg", ".jpg", false},
                         Ends{"", "", true}, Ends{"a", "", false}, Ends{"x.chm", " .CHM ", true},
                         Ends{"jpg", ".jpg", false}})
        EXPECT_EQ(StringEndsWith(c.text, c.suffix), c.want) << c.text << " " << c.suffix;

    EXPECT_EQ(FindText("Konto Bank", "bank", false, 0), 6);
    EXPECT_EQ(FindText("Konto Bank", "bank", true, 0), -1);
    // The search starts at index 1, but the result counts from the start of the text: 3, not 2. A
    // start beyond the end finds nothing.
    EXPECT_EQ(FindText("abcabc", "abc", true, 1), 3);
    EXPECT_EQ(FindText("abc", "a", true, 4), -1);
    EXPECT_EQ(FindText(nullptr, "a", true, 0), -1);

    mystring name;
    EXPECT_TRUE(SplitFileName("C:\\daten\\Firma\\Konten.dbd", name));
    EXPECT_EQ(name, "Konten.dbd");
    EXPECT_TRUE(SplitFileName("/x/y.txt", name));
    EXPECT_EQ(name, "y.txt");
    EXPECT_FALSE(SplitFileName("/x/", name));
    EXPECT_FALSE(SplitFileName("", name));

    struct Trail { const char* in; const char* want; };
    // Any run of separators at the end becomes a single "/". An empty text stays empty, because a
    // lone "/" would name the root folder.
    for (const Trail c : {Trail{"", ""}, Trail{"a", "a/"}, Trail{"a\\\\", "a/"}, Trail{"/x//", "/x/"}}) {
        std::string s = c.in;
        AddTrailingBackslash(s);
        EXPECT_EQ(s, c.want);
    }
    std::string folder;
    // The folder keeps its last separator in the style it was written. Without any separator the
    // call fails and leaves the output alone, as "kept" shows below.
    EXPECT_TRUE(ExtractFilePath("/home/a/b.txt", folder));
    EXPECT_EQ(folder, "/home/a/");
    EXPECT_TRUE(ExtractFilePath("D:\\Buch\\x.dbd", folder));
    EXPECT_EQ(folder, "D:\\Buch\\");
    folder = "kept";
    EXPECT_FALSE(ExtractFilePath("b.txt", folder));
    EXPECT_EQ(folder, "kept");

    const std::string program = GetProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    // Rests on the name of the test program, so renaming the program has to be followed here.
    EXPECT_TRUE(FileExists(program + "zelvaro_base_test"));
    EXPECT_FALSE(FileExists("/"));   // a single character is too short
    EXPECT_FALSE(FileExists(nullptr));
    EXPECT_FALSE(FileExists(std::string(300, 'a')));
}

TEST(PathHelpers, ExpandPathMacro)
{
    setenv("USERNAME", "anna", 1);
    mystring out;
    // For the user name the text around the macro is dropped, while a folder macro keeps what
    // follows it. Macro names are matched without regard to case.
    EXPECT_TRUE(ExpandPathMacro("x<USERNAME>y", out));
    EXPECT_EQ(out, "anna");
    EXPECT_TRUE(ExpandPathMacro("<currentdir>fonts", out));
    EXPECT_EQ(out, (GetProgramFolder() + "fonts").c_str());
    // An unknown macro is reported as false, but the output still receives the text unchanged.
    EXPECT_FALSE(ExpandPathMacro("a<NOSUCHDIR>b", out));
    EXPECT_EQ(out, "a<NOSUCHDIR>b");
    EXPECT_FALSE(ExpandPathMacro("no macro", out));
    EXPECT_FALSE(ExpandPathMacro("open < only", out));
    EXPECT_FALSE(ExpandPathMacro(mystring('a', 300) + "<USERNAME>", out));
    EXPECT_TRUE(ExpandPathMacro("<CURRENTDIR><USERNAME>", out));   // only the first macro
    EXPECT_EQ(out, (GetProgramFolder() + "<USERNAME>").c_str());
    unsetenv("USERNAME");
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // The old value is copied before it is replaced. An empty optional stands for a variable that
    // was not set, which differs from one set to an empty text.
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // Goes backwards so that a name set twice ends with its first saved value: with A, then B,
        // then C, it restores B and finally A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    // In the order of the calls to set, with one entry for each call even when a name repeats.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PathHelpers, SpecialFoldersFollowTheDesktopsUserFolders)
{
    TestFolder home;
    ScopedEnv env;
    env.set("HOME", home.path() + "anna");
    // All three variables point into the test folder, so the folders of the user who runs the test
    // cannot affect the results.
    env.set("XDG_CONFIG_HOME", home.path() + "anna/.config");
    env.set("XDG_DATA_HOME", home.path() + "anna/.local/share");
    ASSERT_TRUE(ForceDirectories(home.path() + "anna/.config"));
    // $HOME stands in the file as text, so the lookup has to replace it itself. The folder names
    // are not the English defaults, which shows that the file is really read.
    home.write("anna/.config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const std::string anna = home.path() + "anna";
    struct Case { int id; std::string want; };
    // Two ids may lead to the same folder, as 2 and 0xB do. Each result ends in "/", so a file
    // name can be appended directly.
    const Case cases[] = {
        {0x10, anna + "/Schreibtisch/"}, {5, anna + "/Dokumente/"}, {0x14, anna + "/.local/share/fonts/"},
        {2, anna + "/.local/share/applications/"}, {0xB, anna + "/.local/share/applications/"},
        {7, anna + "/.config/autostart/"}, {0x1A, anna + "/.config/"}, {0x1C, anna + "/.local/share/"},
    };
    for (const auto& c : cases) {
        mystring out;
        ASSERT_TRUE(GetSpecialFolder(out, c.id)) << c.id;
        EXPECT_EQ(out, c.want.c_str()) << c.id;
    }
    mystring out("kept");
    EXPECT_FALSE(GetSpecialFolder(out, 0x26));
    EXPECT_EQ(out, "kept");
    // The macro goes through the same desktop folder as the first case in the table.
    EXPECT_TRUE(ExpandPathMacro("<DESKTOPDIR>Zelvaro.desktop", out));
    EXPECT_EQ(out, (anna + "/Schreibtisch/Zelvaro.desktop").c_str());
    EXPECT_TRUE(ExpandPathMacro("<WINDIR>fonts", out));   // no Windows folder: empty
    EXPECT_EQ(out, "fonts");
}

TEST(FileHelpers, FilesOnlyOperationsRefuseFolders)
{
    TestFolder dir;
    ASSERT_TRUE(CreateFolder((dir.path() + "sub").c_str()));
    ASSERT_TRUE(CreateFolder((dir.path() + "sub2").c_str()));
    dir.write("a.txt", "A");
    dir.write("B.TXT", "B");
    // 1 means that only folders match, 2 that files are among the matches, and 0 that nothing
    // matches.
    EXPECT_EQ(ClassifyMatches((dir.path() + "sub*").c_str()), 1);
    EXPECT_EQ(ClassifyMatches((dir.path() + "*").c_str()), 2);
    EXPECT_EQ(ClassifyMatches((dir.path() + "*.dbd").c_str()), 0);

    EXPECT_FALSE(CopyFiles((dir.path() + "sub*").c_str(), (dir.path() + "sub2").c_str(), true));
    // Read straight after the failed call, because the error is kept apart from the return value.
    // It tells this refusal from other failures.
    EXPECT_EQ(GetLastShellError(), kOnlyFoldersMatched);
    EXPECT_FALSE(DeleteFiles((dir.path() + "sub").c_str(), true));
    EXPECT_EQ(GetLastShellError(), kOnlyFoldersMatched);
    EXPECT_TRUE(fs::exists(dir.path() + "sub"));

    // The pattern also takes "B.TXT", and the copy keeps the spelling of the name.
    ASSERT_TRUE(CopyFiles((dir.path() + "*.txt").c_str(), (dir.path() + "sub").c_str(), true));
    EXPECT_EQ(fileBytes(dir.path() + "sub/a.txt"), "A");
    EXPECT_EQ(fileBytes(dir.path() + "sub/B.TXT"), "B");
    // The new name is given without a folder and applies in the folder of the old file.
    ASSERT_TRUE(RenameFiles((dir.path() + "sub/a.txt").c_str(), "c.txt", true));
    EXPECT_EQ(fileBytes(dir.path() + "sub/c.txt"), "A");
    // Takes both "B.TXT" and the renamed "c.txt", which leaves the folder empty; the originals one
    // level up are not touched.
    ASSERT_TRUE(DeleteFiles((dir.path() + "sub/*.TXT").c_str(), true));   // case ignored
    EXPECT_TRUE(fs::is_empty(dir.path() + "sub"));
    EXPECT_TRUE(fs::exists(dir.path() + "a.txt"));
}

TEST(FileHelpers, FolderOperations)
{
    TestFolder dir;
    const std::string src = dir.path() + "Firma";
    ASSERT_TRUE(ForceDirectories(src + "/belege/2007"));
    dir.write("Firma/Konten.dbd", "K");
    dir.write("Firma/belege/2007/1.jpg", "J");
    // Never into its own subtree.
    EXPECT_FALSE(CopyFolder(src.c_str(), (src + "/belege").c_str(), true));
    EXPECT_FALSE(MoveFolder(src.c_str(), (src + "/belege/x").c_str(), true));

    // A target that does not exist becomes the copy itself. If it exists, as "Archiv" does below,
    // the source is placed inside it under its own name, giving "Archiv/Firma".
    ASSERT_TRUE(CopyFolder(src.c_str(), (dir.path() + "Kopie").c_str(), true));
    EXPECT_EQ(fileBytes(dir.path() + "Kopie/belege/2007/1.jpg"), "J");
    ASSERT_TRUE(CreateFolder((dir.path() + "Archiv").c_str()));
    ASSERT_TRUE(CopyFolder(src.c_str(), (dir.path() + "Archiv").c_str(), true));
    EXPECT_EQ(fileBytes(dir.path() + "Archiv/Firma/Konten.dbd"), "K");
    ASSERT_TRUE(MoveFolder((dir.path() + "Kopie").c_str(), (dir.path() + "Neu").c_str(), true));
    EXPECT_FALSE(fs::exists(dir.path() + "Kopie"));
    EXPECT_EQ(fileBytes(dir.path() + "Neu/Konten.dbd"), "K");

    // Deleting the current folder moves the current folder out first.
    const fs::path before = fs::current_path();
    fs::current_path(src + "/belege/2007");
    ASSERT_TRUE(DeleteFolder(src.c_str(), true));
    EXPECT_FALSE(fs::exists(src));
    // Canonical because the system reports the current folder with links resolved, while the path
    // of the test folder may contain one.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    fs::current_path(before);
    EXPECT_FALSE(DeleteFolder((dir.path() + "missing").c_str(), true));

    // A link inside is removed, never what it points to.
    const std::string outside = dir.write("outside.txt", "keep");
    ASSERT_TRUE(CreateFolder((dir.path() + "withlink").c_str()));
    // The link points to a file outside the deleted folder, so following it would destroy
    // "outside.txt".
    fs::create_symlink(outside, dir.path() + "withlink/link");
    ASSERT_TRUE(DeleteFolder((dir.path() + "withlink").c_str(), true));
    EXPECT_EQ(fileBytes(outside), "keep");
}

TEST(FileHelpers, AttributesAccessAndSpace)
{
    TestFolder dir;
    const std::string f = dir.write("f.txt", "x");
    EXPECT_EQ(GetFileAttribs(dir.path().c_str()), 0x10u);
    EXPECT_EQ(GetFileAttribs(f.c_str()), 0x80u);
    ASSERT_TRUE(SetFileAttribs(f.c_str(), 0x01));
    // The new value takes the place of 0x80 and is not added to it. A missing path is told apart
    // by all bits set.
    EXPECT_EQ(GetFileAttribs(f.c_str()), 0x01u);
    ASSERT_TRUE(SetFileAttribs(f.c_str(), 0x80));
    EXPECT_EQ(GetFileAttribs((dir.path() + "none").c_str()), 0xFFFFFFFFu);
    EXPECT_TRUE(IsFolder(dir.path().c_str()));
    EXPECT_FALSE(IsFolder(f.c_str()));
    EXPECT_FALSE(IsFolder(""));

    EXPECT_TRUE(TestFileAccess(dir.path().c_str(), false, false));
    EXPECT_TRUE(TestFileAccess(f.c_str(), true, false));
    EXPECT_TRUE(TestFileAccess(f.c_str(), false, false));
    EXPECT_EQ(fileBytes(f), "x");   // an existing file is left as it is
    // With the second argument true, a missing file is refused; with false the test creates it,
    // and it stays afterwards.
    EXPECT_FALSE(TestFileAccess((dir.path() + "new.txt").c_str(), true, false));
    EXPECT_TRUE(TestFileAccess((dir.path() + "new.txt").c_str(), false, false));
    EXPECT_TRUE(fs::exists(dir.path() + "new.txt"));

    EXPECT_GT(GetDiskFreeBytes(dir.path().c_str()), 0);
    // -1 marks a failure, since 0 could be a full disk.
    EXPECT_EQ(GetDiskFreeBytes((dir.path() + "none").c_str()), -1);
    // Names are found without regard to case.
    EXPECT_TRUE(FileExists(dir.path() + "F.TXT"));
}

TEST(FileHelpers, TempFilesAreUniqueAndPrivate)
{
    TestFolder tmp;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keep = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    std::set<std::string> names;
    // Repeated because a single name could not show a clash; insert reports false in its second
    // value when a name was already there.
    for (int i = 0; i < 50; ++i) {
        mystring name;
        ASSERT_TRUE(MakeTempFile(name, "QZV"));
        EXPECT_EQ(name.Find(tmp.path().c_str()), 0);
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        // The file already exists when the name is returned, so the name is taken from that moment
        // on.
        EXPECT_EQ(st.st_size, 0);
        // The mask leaves only the permission bits: read and write for the owner, nothing for
        // others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(names.insert(name.str()).second);
    }
    // A prefix never leads out of the temporary folder; the file part after
    // the prefix is random, not a counter.
    mystring odd;
    ASSERT_TRUE(MakeTempFile(odd, "../x"));
    EXPECT_EQ(odd.Find(tmp.path().c_str()), 0);
    // Searches behind the temporary folder, where another "/" would mean that the prefix had named
    // a folder.
    EXPECT_EQ(odd.Find("/", tmp.path().size()), -1);
    // An existing name is never handed out again.
    for (const auto& n : names) EXPECT_NE(n, odd.str());
    if (oldTmp)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(ProfileSection, ReadsAndWritesIniFiles)
{
    TestFolder dir;
    const std::string ini = dir.write("mandant.ini", "[Firma]\nJahr=2007\nName = \"Muster\" \n");
    // The section is written "[Firma]" in the file and the key "Jahr", so both are found without
    // regard to case.
    CProfileSection s("FIRMA", ini.c_str());
    EXPECT_EQ(s.GetInt("jahr", 0), 2007);
    EXPECT_EQ(s.GetInt("missing", -5), -5);
    // Room for three characters and the end. The value is cut to fit, without its quotes and outer
    // blanks, and the call still counts as found.
    char buf[4];
    EXPECT_TRUE(s.GetString("Name", buf, sizeof buf, ""));
    EXPECT_STREQ(buf, "Mus");
    EXPECT_FALSE(s.GetString("none", buf, sizeof buf, ""));
    EXPECT_TRUE(s.WriteInt("Jahr", 2008));
    EXPECT_TRUE(s.WriteString("Ort", "K\xF6ln"));
    // Read back through a separate function, which shows that the change reached the file and is
    // not just held in the section object.
    EXPECT_EQ(zlv::readProfileInt(ini, "Firma", "Jahr", 0), 2008);
    EXPECT_EQ(s.GetString("ort"), "K\xF6ln");

    // Without a file name, the section uses the ini file of the user.
    CProfileSection winIni("intl");
    EXPECT_EQ(winIni.File(), zlv::userProfileIniPath());
    auto copy = StrDup("abc", 10);
    EXPECT_STREQ(copy.get(), "abc");
    // The second argument asks for room beyond the text, and the last of the ten bytes is zero. A
    // null text gives an empty string, not a null pointer.
    EXPECT_EQ(copy[9], 0);
    EXPECT_STREQ(StrDup(nullptr, 0).get(), "");
}

} // namespace
