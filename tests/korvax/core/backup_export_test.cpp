// KORVAX_Backup hands its arguments to the backup dialog's runner, with the
// engine's own file filter when the host gives none, and never touches the
// last error code.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "korvax/core/backup_dialog_runner.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "platform/regional.h"

namespace korvax::test {
namespace {

// The umlaut is the single byte 0xFC, not UTF-8, and the filter has to match byte for byte. Labels
// and patterns alternate between the bars, and the closing bar is part of the expected value.
const char* const kGermanFilter =
    "Unterst\xFCtzte Formate(*.dbd;*.imp)|*.dbd;*.imp|DQV-Datenbanken(*.dbd)|*.dbd|"
    "DQV-DB-Import-Definitionen (*.imp)|*.imp|";
const char* const kEnglishFilter = "Korvax Database (*.dbd)|*.dbd|";

// RecordRun has no object to write to, so the list is global and outlives a test; SetUp empties
// it.
std::vector<TBackupDialogRequest> g_runs;

void RecordRun(const TBackupDialogRequest& request) { g_runs.push_back(request); }

class BackupExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_runs.clear();
        zlv::setRegionalSettings(&regional);
        // The runner outlives the fixture, so the one found here is kept for TearDown. Left
        // installed, RecordRun would catch the backups of later tests.
        previous = SetBackupDialogRunner(&RecordRun);
    }
    void TearDown() override
    {
        SetBackupDialogRunner(previous);
        // regional dies with the fixture, so the pointer given in SetUp is withdrawn first.
        zlv::setRegionalSettings(nullptr);
        SetLastError(kErrorNone);
    }

    zlv::RegionalSettings regional;
    BackupDialogRunner previous = nullptr;
};

TEST_F(BackupExportTest, TheDialogGetsTheFilesFlagFolderAndFilter)
{
    const char* files[] = {"/daten/Kunden.dbd", "/daten/Import.imp", "/daten/Rest.dbd"};
    // count takes names from the front of files: 2 gives Kunden and Import. 1031 and 2055 both
    // have 7 in their low ten bits, the primary language of a Windows language id, while 1033 has
    // 9 there. A replaceList of 7 must arrive as true, just like 1.
    const struct {
        const char* what;
        int languageId;
        int32_t count;
        int32_t replaceList;
        const char* filter;
        const char* folder;
        std::vector<std::string> expectedFiles;
        bool expectedReplaceList;
        const char* expectedFilter;
    } cases[] = {
        {"German default filter", 1031, 2, 1, nullptr, nullptr, {files[0], files[1]}, true, kGermanFilter},
        {"Swiss German counts as German", 2055, 1, 0, nullptr, "/opt/zelvaro/", {files[0]}, false, kGermanFilter},
        {"English default filter", 1033, 3, 7, nullptr, nullptr, {files[0], files[1], files[2]}, true,
         kEnglishFilter},
        {"given filter", 1031, 0, 0, "Alle (*.*)|*.*|", "/opt/zelvaro/", {}, false, "Alle (*.*)|*.*|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        regional.languageId = c.languageId;
        zlv::setRegionalSettings(&regional);
        g_runs.clear();
        KORVAX_Backup(12345, c.count, files, c.replaceList, c.filter, c.folder);
        ASSERT_EQ(g_runs.size(), 1u);
        const TBackupDialogRequest& run = g_runs.front();
        EXPECT_EQ(run.parent, nullptr) << "the host's active window";
        EXPECT_EQ(run.fileNames, c.expectedFiles);
        EXPECT_EQ(run.replaceList, c.expectedReplaceList);
        EXPECT_EQ(run.optionsFolder, c.folder ? std::optional<std::string>(c.folder) : std::nullopt);
        EXPECT_EQ(run.fileFilter, c.expectedFilter);
        EXPECT_EQ(run.helpFile, "");
        EXPECT_EQ(run.helpContext, -1);
    }
}

TEST_F(BackupExportTest, MissingFileNamesAreNoFiles)
{
    // The null in the middle is skipped and does not end the list, so b.dbd still arrives. A
    // negative count or a null array gives no files, yet the dialog runs.
    const char* files[] = {"/daten/a.dbd", nullptr, "/daten/b.dbd"};
    KORVAX_Backup(0, 3, files, 0, nullptr, nullptr);
    KORVAX_Backup(0, -4, files, 0, nullptr, nullptr);
    KORVAX_Backup(0, 5, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(g_runs.size(), 3u);
    EXPECT_EQ(g_runs[0].fileNames, (std::vector<std::string>{"/daten/a.dbd", "/daten/b.dbd"}));
    EXPECT_TRUE(g_runs[1].fileNames.empty());
    EXPECT_TRUE(g_runs[2].fileNames.empty());
}

TEST_F(BackupExportTest, TheLastErrorCodeIsLeftAlone)
{
    const char* files[] = {"/daten/a.dbd"};
    // Starting from no error shows that the call sets none; starting from a write error shows that
    // it clears none.
    for (int32_t code : {int32_t(kErrorNone), int32_t(kErrorFileWrite)}) {
        SetLastError(code);
        KORVAX_Backup(0, 1, files, 0, nullptr, nullptr);
        EXPECT_EQ(KORVAX_GetLastError(), code);
        SetBackupDialogRunner(nullptr);
        KORVAX_Backup(0, 1, files, 0, nullptr, nullptr);
        EXPECT_EQ(KORVAX_GetLastError(), code) << "without a runner";
        // Puts the recorder back for the next code. Two codes with one recorded call each make the
        // 2 below.
        SetBackupDialogRunner(&RecordRun);
    }
    EXPECT_EQ(g_runs.size(), 2u) << "without a runner nothing is shown";
}

} // namespace
} // namespace korvax::test
