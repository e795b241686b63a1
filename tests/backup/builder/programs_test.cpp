// Both programs end to end, as built: Zelvaro-Backup packs a data tree
// (umlauts, an empty file, nested folders) without a window, the archive it
// writes is run as a program into a fresh folder, and the same archive is
// restored again by the restore program given its path. diff -r and the
// files' times show the tree came back whole.
#include "../shared/archive_fixture.h"
#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/base/file_handle.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sys/stat.h>

using namespace backup_test;

namespace {

const std::string kBuilder = ZLV_BUILDER_PROGRAM;
const std::string kRestore = ZLV_RESTORE_PROGRAM;

std::map<std::string, uint64_t> TimesOf(const std::string& folder)
{
    std::map<std::string, uint64_t> times;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            times[std::filesystem::relative(item.path(), folder).string()] = FileTicks(item.path().string());
    return times;
}

// Runs a program with the profile of the test and gives its exit code.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    return zlv::runProgram(program, arguments, true);
}

} // namespace

TEST(BackupPrograms, PackRunRestoreEndToEnd)
{
    TestFolder folder;
    // The profile the bookkeeping program writes: this build's program
    // folder and a data folder whose last name is not "daten".
    const std::string data = folder.file("Konten/Firmen/");
    const std::string programFolder = std::filesystem::path(kBuilder).parent_path().string() + "/";
    zlv::ProfileStore store;   // the test's private $XDG_CONFIG_HOME
    ASSERT_TRUE(store.writeString("ZLV_MANDANT", "PROGRAMPATH", zlv::engineName(programFolder)));
    ASSERT_TRUE(store.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(data)));

    const std::vector<std::pair<std::string, std::string>> files = {
        {"M\xC3\xBCller & S\xC3\xB6hne GmbH/buchungen.dbd", std::string(300000, 'b') + "Ende"},
        {"M\xC3\xBCller & S\xC3\xB6hne GmbH/belege/2024/Quittung \xE2\x82\xAC 12.jpg", "JPEG"},
        {"M\xC3\xBCller & S\xC3\xB6hne GmbH/mandant.ini", "[Firma]\r\nName=M\xFCller\r\n"},
        {"Standard/skr-03.dbd", std::string(5000, '\x03')},
        {"leer.txt", ""},
    };
    uint64_t ticks = kSomeTicks;
    for (const auto& [name, bytes] : files) {
        WriteFile(data + name, bytes);
        SetFileTicks(data + name, ticks -= 864'000'000'123ull);
    }

    const std::string archive = folder.file("Konten/backup/zlv_backup_test.exe");
    ASSERT_EQ(RunProgram(kBuilder, {"--unattended", archive}), 0);
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Run the archive itself.
    ASSERT_EQ(RunProgram(archive, {"--unattended", folder.file("run")}), 0);
    EXPECT_EQ(RunProgram("/usr/bin/diff", {"-r", data, folder.file("run")}), 0);
    EXPECT_EQ(TimesOf(folder.file("run")), TimesOf(data));
    EXPECT_EQ(TimesOf(data).size(), files.size());

    // The same archive, handed to the restore program by its path.
    ASSERT_EQ(RunProgram(kRestore, {"--unattended", folder.file("by path"), archive}), 0);
    EXPECT_EQ(RunProgram("/usr/bin/diff", {"-r", data, folder.file("by path")}), 0);
    EXPECT_EQ(TimesOf(folder.file("by path")), TimesOf(data));

    // Restoring over the data folder while another process holds the company
    // replaces none of its files; once it is free, the same run restores it.
    const std::string company = data + "M\xC3\xBCller & S\xC3\xB6hne GmbH/";
    WriteFile(company + "buchungen.dbd", "nach der Sicherung gebucht");
    SetFileTicks(company + "buchungen.dbd", kSomeTicks - 9'000'000'000'000ull);
    std::map<std::string, std::string> before;
    std::map<std::string, uint64_t> timesBefore;
    {
        zelvaro::CFileHandle lock;
        ASSERT_TRUE(zelvaro::TakeCompanyLock(lock, zlv::cp1252FromUtf8(company), "anna", "BUERO"));
        before = TreeOf(company);
        timesBefore = TimesOf(company);
        const pid_t holder = ::fork();
        if (holder == 0) {   // the other program: holds the company until killed
            ::pause();
            ::_exit(0);
        }
        lock.Close();   // now only the other process holds it
        EXPECT_EQ(RunProgram(kRestore, {"--unattended", data, archive}), 1);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    EXPECT_EQ(TreeOf(company), before);
    EXPECT_EQ(TimesOf(company), timesBefore);
    ASSERT_EQ(RunProgram(kRestore, {"--unattended", data, archive}), 0);
    EXPECT_EQ(ReadFile(company + "buchungen.dbd"), files[0].second);

    // The bare restore program holds no archive.
    EXPECT_NE(RunProgram(kRestore, {"--unattended", folder.file("bare")}), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("bare")));
}
