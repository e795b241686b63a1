#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/guid.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "platform/win_time.h"
#include "test_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    for (zlv::SYSTEMTIME bad : {zlv::SYSTEMTIME{2001, 2, 0, 29, 0, 0, 0, 0}, zlv::SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0},
                                zlv::SYSTEMTIME{2000, 13, 0, 1, 0, 0, 0, 0}, zlv::SYSTEMTIME{2000, 1, 0, 1, 24, 0, 0, 0}})
        EXPECT_FALSE(zlv::systemTimeToFileTime(bad, ft));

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
    EXPECT_EQ(zlv::fileTimeTicks(local) - zlv::fileTimeTicks(utc), 3600ull * 10'000'000);
    ASSERT_TRUE(zlv::localFileTimeToFileTime(local, again));
    EXPECT_EQ(zlv::fileTimeTicks(again), zlv::fileTimeTicks(utc));
    ASSERT_TRUE(zlv::systemTimeToFileTime({2024, 7, 0, 15, 12, 0, 0, 0}, utc));
    ASSERT_TRUE(zlv::fileTimeToLocalFileTime(utc, local));
    EXPECT_EQ(zlv::fileTimeTicks(local) - zlv::fileTimeTicks(utc), 7200ull * 10'000'000);
}

TEST(Guid, RandomVersion4AndTextForm)
{
    const zlv::Guid a = zlv::createGuid();
    const zlv::Guid b = zlv::createGuid();
    EXPECT_FALSE(a.isNull());
    EXPECT_NE(zlv::guidText(a), zlv::guidText(b));
    EXPECT_EQ(a.data3 >> 12, 4);
    const std::string text = zlv::guidText(a);
    ASSERT_EQ(text.size(), 38u);
    zlv::Guid parsed;
    ASSERT_TRUE(zlv::parseGuidText(text, parsed));
    EXPECT_EQ(zlv::guidText(parsed), text);
    for (const char* bad : {"", "{}", "{12345678-1234-1234-1234-12345678901}", "{1234567G-1234-1234-1234-123456789012}",
                            "12345678-1234-1234-1234-123456789012xx", "{+2345678-1234-1234-1234-123456789012}"})
        EXPECT_FALSE(zlv::parseGuidText(bad, parsed)) << bad;
}

TEST(TempFiles, UniqueNamesAndTreeRemovalWithoutFollowingLinks)
{
    const std::string a = zlv::makeTempFile("zlv-");
    const std::string b = zlv::makeTempFile("zlv-");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::unlink(a.c_str());
    ::unlink(b.c_str());
    EXPECT_TRUE(zlv::makeTempFile("../x").empty());

    TestFolder outside;
    const auto keep = outside.write("keep.txt", "precious");
    const std::string tree = zlv::makeTempFolder("zlv-tree-");
    ASSERT_FALSE(tree.empty());
    std::filesystem::create_directories(tree + "sub/deeper");
    std::ofstream(tree + "sub/deeper/f.txt") << "x";
    std::filesystem::create_directory_symlink(outside.path(), tree + "sub/link");
    EXPECT_TRUE(zlv::removeTree(tree));
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_TRUE(std::filesystem::exists(keep));
}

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
    EXPECT_FALSE(zlv::writeFileAtomically(folder.file("missing/x.dbd"), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temp left
}

TEST(FileLookup, FindsNamesWithoutRegardToCase)
{
    TestFolder folder;
    std::filesystem::create_directories(folder.file("Daten/Muster GmbH"));
    folder.write("Daten/Muster GmbH/Buchungen.dbd", "");
    folder.write("Daten/Muster GmbH/\xC3\x9C" "bersicht.dbd", "");  // Übersicht, UTF-8 on disk
    struct Case { std::string asked, expected; };
    const Case cases[] = {
        {folder.file("Daten/Muster GmbH/Buchungen.dbd"), folder.file("Daten/Muster GmbH/Buchungen.dbd")},
        {folder.file("daten/muster gmbh/BUCHUNGEN.DBD"), folder.file("Daten/Muster GmbH/Buchungen.dbd")},
        {folder.file("DATEN/Muster GmbH/\xC3\xBC" "bersicht.dbd"), folder.file("Daten/Muster GmbH/\xC3\x9C" "bersicht.dbd")},
        {folder.file("daten/missing.dbd"), folder.file("daten/missing.dbd")},
    };
    for (const auto& c : cases) EXPECT_EQ(zlv::resolveFileName(c.asked), c.expected);
    EXPECT_EQ(zlv::toInternalPath("Daten\\Muster\\a.dbd"), "Daten/Muster/a.dbd");
    EXPECT_EQ(zlv::fileSystemName("\xDC"), "\xC3\x9C");
    EXPECT_EQ(zlv::engineName("\xC3\x9C"), "\xDC");
}

TEST(UiServices, HeadlessDefaultNeverBlocksAndAnswersNo)
{
    auto& ui = zlv::ui();
    EXPECT_EQ(ui.messageBox("Text", "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr),
              zlv::MessageAnswer::No);
    EXPECT_EQ(ui.messageBox("Text", "Zelvaro", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr),
              zlv::MessageAnswer::Ok);
    EXPECT_EQ(ui.messageBox("Text", "Zelvaro", zlv::MessageIcon::Warning, zlv::MessageButtons::YesNoCancel, nullptr),
              zlv::MessageAnswer::Cancel);
    std::string password = "unchanged";
    EXPECT_FALSE(ui.askPassword("Passwort:", "Zelvaro", password, nullptr));
    EXPECT_FALSE(ui.cancelRequested());
    EXPECT_TRUE(ui.setClipboardText("Zwischenablage"));
    EXPECT_EQ(ui.clipboardText(), "Zwischenablage");

    struct Scripted : zlv::HeadlessUiServices {
        bool askPassword(std::string_view, std::string_view, std::string& out, void*) override { out = "geheim"; return true; }
    } scripted;
    zlv::installUiServices(&scripted);
    EXPECT_TRUE(zlv::ui().askPassword("Passwort:", "Zelvaro", password, nullptr));
    EXPECT_EQ(password, "geheim");
    zlv::installUiServices(nullptr);
    EXPECT_FALSE(zlv::ui().askPassword("Passwort:", "Zelvaro", password, nullptr));
}

TEST(UiServices, RunsProgramsWithAnArgumentVectorOnly)
{
    TestFolder folder;
    const std::string marker = folder.file("a b; touch pwned");
    EXPECT_EQ(zlv::runProgram("/bin/sh", {"-c", "exit 3"}, true), 3);
    EXPECT_EQ(zlv::runProgram("touch", {marker}, true), 0);
    EXPECT_TRUE(std::filesystem::exists(marker));        // one argument, taken literally
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_EQ(zlv::runProgram("/nonexistent/program", {}, true), -1);
}

} // namespace
