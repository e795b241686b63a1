/*
 * Tests the services that stand between the programs and the operating system: times and zones,
 * GUIDs, temporary files, atomic writes, file lookup, number format, dialogs and starting
 * programs. Several of them touch state of the whole process, such as the TZ variable, the locale
 * or the installed dialog services, and the tests that change TZ or the dialogs put a usable state
 * back. The file tests work in temporary folders and look at the result on disk, including
 * permissions and leftovers.
 */
#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/guid.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "platform/win_time.h"
#include "german_locale.h"
#include "test_folder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Ticks are 100 ns units since 1 January 1601, so 250 ms add 2,500,000. The fields run year,
// month, day of week, day, which makes {1970, 1, 4, 1} Thursday, 1 January. Each case is converted
// both ways.
TEST(WinTime, KnownInstants)
{
    struct Case { zlv::SYSTEMTIME st; uint64_t ticks; };
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ull},
        {{2100, 3, 1, 1, 0, 0, 0, 0}, 157520160000000000ull},  // beyond 2038
    };
    for (const auto& c : cases) {
        zlv::FILETIME ft;
        ASSERT_TRUE(zlv::systemTimeToFileTime(c.st, ft));
        EXPECT_EQ(zlv::fileTimeTicks(ft), c.ticks);
        zlv::SYSTEMTIME back;
        ASSERT_TRUE(zlv::fileTimeToSystemTime(ft, back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
    zlv::FILETIME ft;
    // A 29 February in a common year, a date before 1601, month 13 and hour 24 are all refused.
    // The day of week is not what fails them: the next test passes 0 for a Monday and is accepted.
    for (zlv::SYSTEMTIME bad : {zlv::SYSTEMTIME{2001, 2, 0, 29, 0, 0, 0, 0}, zlv::SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0},
                                zlv::SYSTEMTIME{2000, 13, 0, 1, 0, 0, 0, 0}, zlv::SYSTEMTIME{2000, 1, 0, 1, 24, 0, 0, 0}})
        EXPECT_FALSE(zlv::systemTimeToFileTime(bad, ft));

    // The nanoseconds are a multiple of 100, so the way through ticks and back loses nothing.
    timespec ts{1'700'000'000, 123'456'700};
    const timespec back = zlv::unixFromFileTime(zlv::fileTimeFromUnix(ts));
    EXPECT_EQ(back.tv_sec, ts.tv_sec);
    EXPECT_EQ(back.tv_nsec, ts.tv_nsec);
}

TEST(WinTime, LocalTimeFollowsTheTimeZone)
{
    // CTest runs us with TZ=Europe/Berlin: winter +1 h, summer +2 h.
    zlv::FILETIME utc, local, again;
    ASSERT_TRUE(zlv::systemTimeToFileTime({2024, 1, 0, 15, 12, 0, 0, 0}, utc));
    ASSERT_TRUE(zlv::fileTimeToLocalFileTime(utc, local));
    // One hour is 3600 s of 10,000,000 ticks each.
    EXPECT_EQ(zlv::fileTimeTicks(local) - zlv::fileTimeTicks(utc), 3600ull * 10'000'000);
    ASSERT_TRUE(zlv::localFileTimeToFileTime(local, again));
    EXPECT_EQ(zlv::fileTimeTicks(again), zlv::fileTimeTicks(utc));
    ASSERT_TRUE(zlv::systemTimeToFileTime({2024, 7, 0, 15, 12, 0, 0, 0}, utc));
    ASSERT_TRUE(zlv::fileTimeToLocalFileTime(utc, local));
    EXPECT_EQ(zlv::fileTimeTicks(local) - zlv::fileTimeTicks(utc), 7200ull * 10'000'000);
}

// Without TZ the system's zone file is named once; a zone the user set is
// left as it is; the local time of an instant does not change either way.
TEST(WinTime, SettlingTheZoneKeepsTheLocalTime)
{
    // Copied into a string, because the memory getenv points to may change with the setenv calls
    // below.
    const std::string before = std::getenv("TZ") ? std::getenv("TZ") : "";
    const time_t instant = 1'700'000'000;
    const auto local = [&] {
        tm t{};
        localtime_r(&instant, &t);
        return std::to_string(t.tm_hour) + ":" + std::to_string(t.tm_min) + " " + std::to_string(t.tm_isdst);
    };
    setenv("TZ", "Asia/Kathmandu", 1);
    zlv::settleLocalTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "Asia/Kathmandu");
    unsetenv("TZ");
    // localtime_r need not look at TZ again by itself, so tzset makes the removed variable take
    // effect before the local time is taken.
    tzset();
    const std::string system = local();
    zlv::settleLocalTimeZone();
    // Where there is no readable zone file, TZ is not checked; the local time must stay the same
    // in either case.
    if (access("/etc/localtime", R_OK) == 0) {
        EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
    }
    EXPECT_EQ(local(), system);
    // Later tests depend on the zone the process was started with.
    if (before.empty())
        unsetenv("TZ");
    else
        setenv("TZ", before.c_str(), 1);
    tzset();
}

// The current local time, taken twice within one second, matches what
// localtime_r gives for that second; a zone set through tzset is followed
// at once, not a second later.
TEST(WinTime, CurrentLocalTimeMatchesTheZoneInForce)
{
    const auto check = [](const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
        // The clock may pass into the next second between the calls, and the comparison would then
        // fail for no reason. Such a round is thrown away and repeated, at most five times.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const time_t before = time(nullptr);
            const zlv::SYSTEMTIME first = zlv::localSystemTime();
            const zlv::SYSTEMTIME second = zlv::localSystemTime();
            if (time(nullptr) != before)
                continue;
            tm t{};
            localtime_r(&before, &t);
            // Both results are checked, since the second call within the same second could be
            // answered from something the first one kept.
            for (const zlv::SYSTEMTIME& st : {first, second}) {
                EXPECT_EQ(st.wYear, t.tm_year + 1900) << zone;
                EXPECT_EQ(st.wMonth, t.tm_mon + 1) << zone;
                EXPECT_EQ(st.wDayOfWeek, t.tm_wday) << zone;
                EXPECT_EQ(st.wDay, t.tm_mday) << zone;
                EXPECT_EQ(st.wHour, t.tm_hour) << zone;
                EXPECT_EQ(st.wMinute, t.tm_min) << zone;
                EXPECT_EQ(st.wSecond, t.tm_sec) << zone;
                EXPECT_LT(st.wMilliseconds, 1000) << zone;
            }
            return;
        }
        ADD_FAILURE() << "the clock never stood still for two calls";
    };
    // The zones follow each other without a pause, so an offset kept from the zone before would
    // give wrong hours or minutes. Berlin comes last and leaves the zone that CTest sets.
    check("UTC");
    check("Asia/Kathmandu");   // +5:45, unlike Berlin in hours and minutes
    check("Europe/Berlin");
}

TEST(Guid, RandomVersion4AndTextForm)
{
    const zlv::Guid a = zlv::createGuid();
    const zlv::Guid b = zlv::createGuid();
    EXPECT_FALSE(a.isNull());
    EXPECT_NE(zlv::guidText(a), zlv::guidText(b));
    // The top four bits of data3 hold the version.
    EXPECT_EQ(a.data3 >> 12, 4);
    const std::string text = zlv::guidText(a);
    // 32 hex digits, four hyphens and two braces make 38 characters.
    ASSERT_EQ(text.size(), 38u);
    zlv::Guid parsed;
    ASSERT_TRUE(zlv::parseGuidText(text, parsed));
    EXPECT_EQ(zlv::guidText(parsed), text);
    // Besides the short and the empty texts there are ones of the right length: one with G as a
    // digit, one without braces filled up to 38 characters, and one with a plus sign, which number
    // parsers such as strtoul would accept.
    for (const char* bad : {"", "{}", "{12345678-1234-1234-1234-12345678901}", "{1234567G-1234-1234-1234-123456789012}",
                            "12345678-1234-1234-1234-123456789012xx", "{+2345678-1234-1234-1234-123456789012}"})
        EXPECT_FALSE(zlv::parseGuidText(bad, parsed)) << bad;
}

// Thousands of GUIDs in a row, well past any buffered block, and the first
// GUID of a forked child: all different, all of version 4 and the RFC variant.
TEST(Guid, ManyInARowAndAcrossForkAreUnique)
{
    std::set<std::string> seen;
    for (int i = 0; i < 5000; ++i) {
        const zlv::Guid g = zlv::createGuid();
        ASSERT_EQ(g.data3 >> 12, 4);
        // The top two bits of this byte are 10 for the RFC variant; the other six are random.
        ASSERT_EQ(g.data4[0] & 0xC0, 0x80);
        ASSERT_TRUE(seen.insert(zlv::guidText(g)).second);
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child draws right after the fork, when its memory is still a copy of the parent's.
        // It ends with _exit, so it runs neither the remaining tests nor the parent's exit
        // handlers.
        const std::string text = zlv::guidText(zlv::createGuid());
        const ssize_t written = write(pipeEnds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    // With its own write end closed the parent's read returns 0 if the child dies without writing;
    // otherwise it would wait forever.
    close(pipeEnds[1]);
    char buffer[64] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 38);
    const std::string childText(buffer, 38);
    EXPECT_FALSE(seen.count(childText));
    // The parent's next GUID would equal the child's if both went on from the same buffered random
    // bytes.
    EXPECT_NE(zlv::guidText(zlv::createGuid()), childText);
}

TEST(TempFiles, UniqueNamesAndTreeRemovalWithoutFollowingLinks)
{
    const std::string a = zlv::makeTempFile("zlv-");
    const std::string b = zlv::makeTempFile("zlv-");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    // Only the owner may read or write the new file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::unlink(a.c_str());
    ::unlink(b.c_str());
    // A prefix that would lead out of the temporary folder yields an empty name instead of a file.
    EXPECT_TRUE(zlv::makeTempFile("../x").empty());

    TestFolder outside;
    const auto keep = outside.write("keep.txt", "precious");
    const std::string tree = zlv::makeTempFolder("zlv-tree-");
    ASSERT_FALSE(tree.empty());
    // The paths are appended without a separator, so the returned folder name has to end with a
    // slash.
    std::filesystem::create_directories(tree + "sub/deeper");
    std::ofstream(tree + "sub/deeper/f.txt") << "x";
    // The link points to a folder outside the tree. Removal must delete the link itself; following
    // it would take keep.txt along.
    std::filesystem::create_directory_symlink(outside.path(), tree + "sub/link");
    EXPECT_TRUE(zlv::removeTree(tree));
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_TRUE(std::filesystem::exists(keep));
}

// A replacement must carry over the old file's permissions: 0640 is set first so that it differs
// from the 0600 of a fresh temporary file.
TEST(AtomicFile, ReplacesWholeOrNotAtAll)
{
    TestFolder folder;
    const auto target = folder.write("data.dbd", "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(zlv::writeFileAtomically(target, "new contents"));
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(target, bytes));
    EXPECT_EQ(bytes, "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions kept
    std::string error;
    // The folder does not exist, so the write fails and fills in the error text.
    EXPECT_FALSE(zlv::writeFileAtomically(folder.file("missing/x.dbd"), "x", &error));
    EXPECT_FALSE(error.empty());
    // Only data.dbd may be left in the folder after one successful and one failed write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temp left
}

TEST(AtomicFile, ReadsWholeFilesOfAnySize)
{
    TestFolder folder;
    // Sizes around the read buffer, every byte value.
    for (const size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(300001)}) {
        std::string written(size, '\0');
        // Since 7 is odd, every 256 bytes in a row run through all byte values, and i / 256 shifts
        // the pattern for the next stretch: byte 0 is 0, byte 256 is 1.
        for (size_t i = 0; i < size; ++i) written[i] = static_cast<char>(i * 7 + i / 256);
        const auto path = folder.write("f" + std::to_string(size), written);
        // The buffer starts with other text to show that reading replaces it, even for the empty
        // file.
        std::string bytes = "left over";
        ASSERT_TRUE(zlv::readWholeFile(path, bytes)) << size;
        EXPECT_EQ(bytes, written) << size;
    }
    // A file that tells no size still reads to its end.
    std::string status;
    // Files under /proc report size 0, so reading has to go on until no more bytes come instead of
    // trusting the size.
    ASSERT_TRUE(zlv::readWholeFile("/proc/self/status", status));
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_FALSE(zlv::readWholeFile(folder.file("missing"), status));
}

TEST(FileLookup, FindsNamesWithoutRegardToCase)
{
    TestFolder folder;
    std::filesystem::create_directories(folder.file("Daten/Muster GmbH"));
    folder.write("Daten/Muster GmbH/Buchungen.dbd", "");
    folder.write("Daten/Muster GmbH/\xC3\x9C" "bersicht.dbd", "");  // Übersicht, UTF-8 on disk
    struct Case { std::string asked, expected; };
    // Folders and file name are each matched without regard to case, umlauts included (ü finds Ü).
    // If the file is not found, the path comes back as asked, so "daten" is not corrected to
    // "Daten".
    const Case cases[] = {
        {folder.file("Daten/Muster GmbH/Buchungen.dbd"), folder.file("Daten/Muster GmbH/Buchungen.dbd")},
        {folder.file("daten/muster gmbh/BUCHUNGEN.DBD"), folder.file("Daten/Muster GmbH/Buchungen.dbd")},
        {folder.file("DATEN/Muster GmbH/\xC3\xBC" "bersicht.dbd"), folder.file("Daten/Muster GmbH/\xC3\x9C" "bersicht.dbd")},
        {folder.file("daten/missing.dbd"), folder.file("daten/missing.dbd")},
    };
    for (const auto& c : cases) EXPECT_EQ(zlv::resolveFileName(c.asked), c.expected);
    EXPECT_EQ(zlv::toInternalPath("Daten\\Muster\\a.dbd"), "Daten/Muster/a.dbd");
    // The engine's names are 1252 and the disk's are UTF-8: Ü is the single byte DC on one side
    // and C3 9C on the other.
    EXPECT_EQ(zlv::fileSystemName("\xDC"), "\xC3\x9C");
    EXPECT_EQ(zlv::engineName("\xC3\x9C"), "\xDC");
}

// A German desktop: a Qt application sets the user's locale when it is made
// (setlocale(LC_ALL, "")), after which printf writes "12,50" and strtod stops
// at the ".". The programs put the C library's number form back at once.
TEST(Regional, TheCNumberFormHoldsAfterTheUsersLocaleIsSet)
{
    ::test::GermanLocale german;
    if (!german.active()) GTEST_SKIP() << "no German locale could be made (localedef from the locales package)";
    char text[32];
    // Shows first that the German form is really in force; without that the checks after the call
    // would prove nothing.
    std::snprintf(text, sizeof text, "%.2f", 12.5);
    EXPECT_STREQ(text, "12,50");  // the fault the call below prevents

    zlv::keepCNumberForm();
    std::snprintf(text, sizeof text, "%.2f", 12.5);
    EXPECT_STREQ(text, "12.50");
    EXPECT_DOUBLE_EQ(std::strtod("2.5", nullptr), 2.5);
    // Only the number form goes back; the rest of the user's locale stays.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
}

// With nobody to ask, each dialog returns at once with the answer that agrees to least: No, or
// Cancel where there is one, and Ok only where it is the sole button. A password request is
// answered with false.
TEST(UiServices, HeadlessDefaultNeverBlocksAndAnswersNo)
{
    auto& ui = zlv::ui();
    EXPECT_EQ(ui.messageBox("Text", "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr),
              zlv::MessageAnswer::No);
    EXPECT_EQ(ui.messageBox("Text", "Zelvaro", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr),
              zlv::MessageAnswer::Ok);
    EXPECT_EQ(ui.messageBox("Text", "Zelvaro", zlv::MessageIcon::Warning, zlv::MessageButtons::YesNoCancel, nullptr),
              zlv::MessageAnswer::Cancel);
    zlv::SecretText password("unchanged");
    EXPECT_FALSE(ui.askPassword("Passwort:", "Zelvaro", password, nullptr));
    EXPECT_FALSE(ui.cancelRequested());
    EXPECT_TRUE(ui.setClipboardText("Zwischenablage"));
    EXPECT_EQ(ui.clipboardText(), "Zwischenablage");

    // Overrides just the password question; everything else keeps the headless behaviour.
    struct Scripted : zlv::HeadlessUiServices {
        bool askPassword(std::string_view, std::string_view, zlv::SecretText& out, void*) override { out = "geheim"; return true; }
    } scripted;
    zlv::installUiServices(&scripted);
    EXPECT_TRUE(zlv::ui().askPassword("Passwort:", "Zelvaro", password, nullptr));
    EXPECT_EQ(password, "geheim");
    // Null brings the headless default back. This has to happen before the local object goes out
    // of scope, as the installed pointer refers to it.
    zlv::installUiServices(nullptr);
    EXPECT_FALSE(zlv::ui().askPassword("Passwort:", "Zelvaro", password, nullptr));
}

// Arguments reach the program as separate strings with no shell between. A shell would cut the
// marker's name at the blank and the semicolon and run the second touch, leaving a file "pwned" in
// the working folder.
TEST(UiServices, RunsProgramsWithAnArgumentVectorOnly)
{
    TestFolder folder;
    const std::string marker = folder.file("a b; touch pwned");
    // The call returns the program's own exit code, here 3, while -1 below means that it could not
    // be started.
    EXPECT_EQ(zlv::runProgram("/bin/sh", {"-c", "exit 3"}, true), 3);
    EXPECT_EQ(zlv::runProgram("touch", {marker}, true), 0);
    EXPECT_TRUE(std::filesystem::exists(marker));        // one argument, taken literally
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_EQ(zlv::runProgram("/nonexistent/program", {}, true), -1);
}

} // namespace
