// The exchange commands with scripted dialogs: what is saved, written and
// shown at each answer.
#include <gtest/gtest.h>

#include <dirent.h>

#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/temp_files.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/datev_commands.h"
#include "zelvaro/reports/report_fixture.h"

using namespace zelvaro::exchange;

namespace zlvtest {

namespace {

class Recorder : public zlv::HeadlessUiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                  void*) override
    {
        shown.emplace_back(text);
        return zlv::MessageAnswer::Ok;
    }
    std::vector<std::string> shown;
};

// An empty folder, file or year plays the user cancelling that dialog; the sheet has its own flag.
// The counters and lists record what the command passed in.
class Script : public ExchangeDialogs {
public:
    bool EditDatevExport(CEinstellungen& settings, int selection, CDateSelection& period) override
    {
        ++sheets;
        lastSelection = selection;
        offeredYears = period.m_Jahre;
        if (!acceptSheet) return false;
        // The edit happens before the folder question, so a test can tell whether a later cancel
        // still lets the new value reach the database.
        settings[35] = "7654321";
        period.m_Jahr = 2024;
        period.m_ShowAll = false;
        return true;
    }
    bool ChooseTargetFolder(const std::string& start, std::string& chosen) override
    {
        // Recorded before the cancel check, so the size of starts counts cancelled questions too.
        starts.push_back(start);
        if (folder.empty()) return false;
        chosen = folder;
        return true;
    }
    bool ChooseDatevFile(std::string& path) override
    {
        if (file.empty()) return false;
        path = file;
        return true;
    }
    bool ChooseYear(const std::vector<int>& years, std::string& text) override
    {
        offeredYears = years;
        text = year;
        return !year.empty();
    }

    bool acceptSheet = true;
    std::string folder, file, year;
    int sheets = 0, lastSelection = -1;
    std::vector<int> offeredYears;
    std::vector<std::string> starts;
};

// Names come in directory order, unsorted, and those starting with a dot are left out. A folder
// that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

} // namespace

class DatevCommandsTest : public ReportCompanyTest {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        zlv::installUiServices(&recorder);
        InstallExchangeDialogs(&script);
        target = zlv::makeTempFolder("zlv-datev-cmd-");
    }
    void TearDown() override
    {
        // The dialogs were installed by address, so the pointer is cleared while script still
        // exists.
        InstallExchangeDialogs(nullptr);
        zlv::removeTree(target);
        ReportCompanyTest::TearDown();
    }
    // Reads the database rather than the settings in memory, which shows whether a change was
    // really saved. A null result becomes an empty string.
    static std::string StoredSetting(int field)
    {
        const char* value = theKorvaxApi.GetData(theGlobal.m_dbEinstellungen, field, 0, 1, 0);
        return value ? value : "";
    }

    Recorder recorder;
    Script script;
    std::string target;
};

TEST_F(DatevCommandsTest, ExportSavesTheSettingsOnlyOnceAFolderIsChosen)
{
    Write({"05.03.2024", 1200, 8400, 11900, 19});
    const std::string before = StoredSetting(35);

    // Cancelling the folder choice saves nothing and writes nothing.
    ExportDATEV(DatevExportSelectionOfCommand(32857));
    EXPECT_EQ(script.lastSelection, 0);
    EXPECT_EQ(StoredSetting(35), before);
    EXPECT_TRUE(recorder.shown.empty());

    script.folder = target;
    ExportDATEV(DatevExportSelectionOfCommand(32859));
    EXPECT_EQ(script.lastSelection, 2);
    EXPECT_EQ(StoredSetting(35), "7654321");
    EXPECT_EQ(theGlobal.m_Einstellungen[35], "7654321");
    std::string ev01;
    ASSERT_TRUE(zlv::readWholeFile(target + "EV01", ev01));
    // In EV01 the adviser number follows three carrier characters and three blanks, hence seven
    // characters from offset 6.
    EXPECT_EQ(ev01.substr(6, 7), "7654321");
    EXPECT_TRUE(recorder.shown.empty());
    // The next export starts at the folder chosen before.
    ExportDATEV(1);
    EXPECT_EQ(script.starts.back(), target);
    EXPECT_EQ(recorder.shown, std::vector<std::string>{"In dem augew\xE4hlten Bereich existieren keine Buchungen."});

    // "Abbrechen" on the sheet ends the command at once.
    script.acceptSheet = false;
    // A refused sheet must return before the folder question, so the number of recorded starts may
    // not grow.
    const size_t folderQuestions = script.starts.size();
    ExportDATEV(0);
    EXPECT_EQ(script.starts.size(), folderQuestions);
    EXPECT_EQ(DatevExportSelectionOfCommand(32860), -1);
}

TEST_F(DatevCommandsTest, ExportListsTheAccountsTheUserCreated)
{
    const std::time_t day = Day(1, 6, 2024);
    // Field 21 set to "1" marks the account as created by the user, in the chart that belongs to
    // the 2024 day.
    theKorvaxApi.SetData(theGlobal.GetKontenDB(&day), 21, "1", AccountId(1200, 2024), 0, nullptr, nullptr);
    Write({"05.03.2024", 1200, 8400, 100, 0});
    script.folder = target;
    ExportDATEV(0);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_NE(recorder.shown[0].find("Konto: Bank\nNummer: 1200\nTyp: Neutral"), std::string::npos);
}

TEST_F(DatevCommandsTest, ImportHandsTheBookingsOver)
{
    Write({"05.03.2024", 1200, 8400, 11900, 19, false, "Miete"});
    script.folder = target;
    ExportDATEV(0);
    std::vector<int32_t> handed;
    auto transfer = [&](const std::vector<int32_t>& ids) { handed = ids; };
    // No file is scripted yet, so this is the cancelled file choice.
    EXPECT_FALSE(ImportDATEV(transfer));
    script.file = target + "EV01";
    EXPECT_TRUE(ImportDATEV(transfer));
    ASSERT_EQ(handed.size(), 1u);
    script.file = target + "fehlt/EV01";
    EXPECT_FALSE(ImportDATEV(transfer));
    EXPECT_EQ(recorder.shown.back(), "Die Verwaltungsdatei konnte nicht ge\xF6" "ffnet werden.");
}

TEST_F(DatevCommandsTest, TaxAuditNeedsAValidYear)
{
    Write({"05.03.2024", 1200, 8400, 100, 0});
    const std::string company = zlv::fileSystemName(theGlobal.m_FirmenPath);
    // Taken after the booking is written, so only the command itself could add entries.
    const std::vector<std::string> before = Entries(company);

    ExportDatenBetriebspruefung(Day(2, 1, 2025));
    EXPECT_TRUE(recorder.shown.empty());
    // The blank string is not empty, so it counts as a confirmed answer. Each of the three bad
    // years brings one message, while the cancel above brings none.
    for (const char* bad : {"24", "abcd", " "}) {
        script.year = bad;
        ExportDatenBetriebspruefung(Day(2, 1, 2025));
    }
    EXPECT_EQ(recorder.shown.size(), 3u);
    EXPECT_EQ(Entries(company), before);

    recorder.shown.clear();
    script.year = "2024";
    // Adding 61 seconds to midnight gives 00:01:01, so the folder name 20250102000101 shows that
    // the time is part of it.
    ExportDatenBetriebspruefung(Day(2, 1, 2025) + 61);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_NE(recorder.shown[0].find("20250102000101"), std::string::npos);
    std::string chart;
    EXPECT_TRUE(zlv::readWholeFile(company + "20250102000101/Kontenplan_2024.txt", chart));
    EXPECT_NE(chart.find("8400\tErl"), std::string::npos);
}

} // namespace zlvtest
