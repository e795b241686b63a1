// Backup.Ini: defaults, the round trip and the rules of reading it back, and
// the selection the dialog's list shows with its summary line.

#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "korvax/backup/backup_options.h"
#include "korvax/backup/backup_selection.h"
#include "platform/atomic_file.h"
#include "platform/regional.h"

namespace korvax::test {
namespace {

using BackupOptionsTest = BackupTree;

// Load empties the list even when the folder has no Backup.Ini: the entry put in beforehand must
// be gone afterwards.
TEST_F(BackupOptionsTest, WithoutAFileTheDefaultsStand)
{
    TBackupOptions options;
    options.files = {"left over"};
    options.Load(root_);
    EXPECT_EQ(options.backupPath, "A:\\");
    EXPECT_EQ(options.zipFileName, "backup.zip");
    EXPECT_EQ(options.ignoreFilter, "");
    EXPECT_EQ(options.copyMode, 1);
    EXPECT_EQ(options.compare, 1);
    EXPECT_EQ(options.silent, 1);
    EXPECT_EQ(options.openFiles, 1);
    EXPECT_EQ(options.onlySelected, 0);
    EXPECT_EQ(options.overwritePrompt, 0);
    EXPECT_EQ(options.onlyNewer, 0);
    EXPECT_EQ(options.maxZipSize, 0);
    EXPECT_TRUE(options.files.empty());
}

TEST_F(BackupOptionsTest, SavedAsTheFileLayoutSaysAndReadBack)
{
    // Each value set here differs from the default checked in the test above, so a field that Save
    // or Load left out would show in the comparisons below.
    TBackupOptions options;
    options.backupPath = "/media/Sicherung/";
    options.zipFileName = "daten.zip";
    options.ignoreFilter = "bak;txt";
    options.openFiles = 0;
    options.onlySelected = 1;
    options.overwritePrompt = 1;
    options.onlyNewer = 1;
    options.copyMode = 0;
    options.compare = 0;
    options.silent = 0;
    options.maxZipSize = 650;
    options.files = {"/home/u/Daten/", "/home/u/Kunden.dbd"};
    ASSERT_TRUE(options.Save(root_));
    // The whole text is compared, so the order of the keys is fixed as well as their names, which
    // do not all match the fields: onlySelected is written as ONLYSELFILES, compare as CHECKSUM.
    // The ';' of the filter becomes '|' on disk, and the FILE keys count from 1.
    EXPECT_EQ(Read("Backup.Ini"),
              "[COMMON]\nBACKUPPATH=/media/Sicherung/\nZIPFILENAME=daten.zip\nIGNOREFILTER=bak|txt\nOPENFILES=0\n"
              "ONLYSELFILES=1\nOVERWRITEPROMPT=1\nONLYNEWERFILES=1\nCOPYMODE=0\nCHECKSUM=0\nSILENT=0\nNUMFILES=2\n"
              "MAXZIPSIZE=650\n\n[FILES]\nFILE1=/home/u/Daten/\nFILE2=/home/u/Kunden.dbd\n");
    EXPECT_EQ(options.ignoreFilter, "bak;txt") << "the value in memory keeps its ';'";

    TBackupOptions loaded;
    loaded.Load(root_);
    EXPECT_EQ(loaded.backupPath, options.backupPath);
    EXPECT_EQ(loaded.zipFileName, options.zipFileName);
    EXPECT_EQ(loaded.ignoreFilter, "bak;txt");
    EXPECT_EQ(loaded.openFiles, 0);
    EXPECT_EQ(loaded.onlySelected, 1);
    EXPECT_EQ(loaded.overwritePrompt, 1);
    EXPECT_EQ(loaded.onlyNewer, 1);
    EXPECT_EQ(loaded.copyMode, 0);
    EXPECT_EQ(loaded.compare, 0);
    EXPECT_EQ(loaded.silent, 0);
    EXPECT_EQ(loaded.maxZipSize, 650);
    EXPECT_EQ(loaded.files, options.files);

    // A shorter list leaves the old numbered keys, which NUMFILES hides.
    options.files = {"/home/u/Neu.dbd"};
    ASSERT_TRUE(options.Save(root_));
    // Save changes the keys of an existing file and does not start a new one, so FILE2 of the
    // first save is still there.
    EXPECT_NE(Read("Backup.Ini").find("FILE2=/home/u/Kunden.dbd"), std::string::npos);
    // loaded still holds the two entries of the first read; Load must replace them, not add to
    // them.
    loaded.Load(root_);
    EXPECT_EQ(loaded.files, options.files);
}

TEST_F(BackupOptionsTest, ReadingRules)
{
    const struct {
        const char* what;
        std::string ini;
        void (*check)(const TBackupOptions&);
    } cases[] = {
        {"a flag keeps the low eight bits", "[COMMON]\nOPENFILES=256\nCOPYMODE=2\nSILENT=0x100\n",
         [](const TBackupOptions& o) {
             // 256 has only zeros in its low eight bits and reads as 0, while 2 stays 2 and is not
             // turned into 1.
             EXPECT_EQ(o.openFiles, 0);
             EXPECT_EQ(o.copyMode, 2);
             EXPECT_EQ(o.silent, 0);
         }},
        {"missing or empty texts keep the value", "[COMMON]\nBACKUPPATH=\nZIPFILENAME=x.zip\n",
         [](const TBackupOptions& o) {
             EXPECT_EQ(o.backupPath, "/set/before/");
             EXPECT_EQ(o.zipFileName, "x.zip");
         }},
        {"a '|' in the filter comes back as ';'", "[COMMON]\nIGNOREFILTER=bak|tmp;log\n",
         [](const TBackupOptions& o) { EXPECT_EQ(o.ignoreFilter, "bak;tmp;log"); }},
        {"gaps in the list close up, NUMFILES bounds it",
         "[COMMON]\nNUMFILES=3\n[FILES]\nFILE1=/a\nFILE3=/c\nFILE4=/d\n",
         [](const TBackupOptions& o) { EXPECT_EQ(o.files, (std::vector<std::string>{"/a", "/c"})); }},
        {"MAXZIPSIZE falls back to 0, not to the value before", "[COMMON]\nSILENT=1\n",
         [](const TBackupOptions& o) { EXPECT_EQ(o.maxZipSize, 0); }},
        {"texts are cut at 2599 characters", "[COMMON]\nZIPFILENAME=" + std::string(3000, 'z') + "\n",
         [](const TBackupOptions& o) { EXPECT_EQ(o.zipFileName.size(), 2599u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Backup.Ini", c.ini);
        TBackupOptions options;
        // Values unlike the defaults are put in first, so a check can tell a field that was kept
        // from one that was reset: without a MAXZIPSIZE key the 5 becomes 0.
        options.backupPath = "/set/before/";
        options.maxZipSize = 5;
        // With NUMFILES=3 only FILE1 to FILE3 count. FILE2 is absent, so /a and /c end up next to
        // each other, FILE4 lies beyond the bound, and /old must be gone.
        options.files = {"/old"};
        options.Load(root_);
        c.check(options);
    }
}

TEST_F(BackupOptionsTest, AFileThatCannotBeWrittenStaysAsItWas)
{
    Write("Backup.Ini", "[COMMON]\nZIPFILENAME=alt.zip\n");
    TBackupOptions options;
    options.zipFileName = "neu.zip";
    // Written as it stands, the break would start a new line that reads back as a key of its own.
    // One such entry makes Save refuse the whole list.
    options.files = {"/a\nFILE9=/injected"};   // no file name holds a line break
    EXPECT_FALSE(options.Save(root_));
    EXPECT_EQ(Read("Backup.Ini"), "[COMMON]\nZIPFILENAME=alt.zip\n");
    EXPECT_FALSE(options.Save(root_ + "missing/"));
}

TEST_F(BackupOptionsTest, FindFileIgnoresCase)
{
    TBackupOptions options;
    options.files = {"/home/u/Kunden.dbd", "/home/u/Daten/"};
    // The result is an index into files, or -1. Only letter case is ignored: without its final
    // separator the folder counts as a different entry.
    EXPECT_EQ(options.FindFile("/HOME/U/kunden.DBD"), 0);
    EXPECT_EQ(options.FindFile("/home/u/daten/"), 1);
    EXPECT_EQ(options.FindFile("/home/u/daten"), -1);
}

// The regional settings are handed over by address, so the fixture owns them and TearDown unhooks
// them before the member is destroyed.
class SelectionTest : public BackupTree {
protected:
    void SetUp() override
    {
        BackupTree::SetUp();
        zlv::setRegionalSettings(&regional_);
    }
    void TearDown() override
    {
        zlv::setRegionalSettings(nullptr);
        BackupTree::TearDown();
    }
    zlv::RegionalSettings regional_;
};

TEST_F(SelectionTest, SizesAreScaledWithTheRegionalDecimal)
{
    // Units go in steps of 1000 and get three decimals; plain bytes get none. The unit is picked
    // before rounding: 999999999 is 999.999999 MB, which rounds to 1000,000 and stays MB instead
    // of becoming 1,000 GB.
    const struct {
        long double size;
        const char* text;
        const char* unit;
    } cases[] = {
        {1500, "1,500", "KB"},         {999, "999", "Bytes"},       {2.5e9L, "2,500", "GB"},
        {1e6L, "1,000", "MB"},         {1000, "1,000", "KB"},       {0, "0", "Bytes"},
        {999999999, "1000,000", "MB"}, {1234567, "1,235", "MB"},
    };
    for (const auto& c : cases) {
        std::string unit;
        EXPECT_EQ(FormatBackupSize(c.size, unit), c.text) << static_cast<double>(c.size);
        EXPECT_EQ(unit, c.unit) << static_cast<double>(c.size);
    }
}

TEST_F(SelectionTest, TheListShowsWhatExistsOnceWithItsSize)
{
    // The filter drops alt.BAK despite its blanks and lower case, so the total is 1000 + 400 + 100
    // + 0 = 1500 bytes in four files, the 1,500 KB below.
    Write("Daten/a.dbd", std::string(1000, 'a'));
    Write("Daten/alt.BAK", std::string(4000, 'b'));
    Write("Daten/Unter/b.dbd", std::string(400, 'c'));
    Write("Kunden.dbd", std::string(100, 'd'));
    Write("Leer.dbd", "");
    TBackupOptions options;
    options.ignoreFilter = " bak ;";
    options.files = {Path("Kunden.dbd"), Path("Daten/"), "", Path("fehlt.dbd"), Path("KUNDEN.dbd"),
                     Path("Leer.dbd")};
    const BackupSelection selection = CollectSelection(options);
    // The lines come out sorted, not in the order of the list, and the second spelling of
    // Kunden.dbd adds no line.
    EXPECT_EQ(selection.lines, (std::vector<std::string>{Path("Daten/"), Path("Kunden.dbd"), Path("Leer.dbd")}));
    EXPECT_EQ(selection.fileCount, 4);
    // The literal is split after \xDF because the e that follows is a hex digit and would be taken
    // into the escape.
    EXPECT_EQ(SelectionSummaryLine(selection), "3 Eintr\xE4ge, 4 Dateien,  Gr\xF6\xDF" "e: 1,500 KB");
    EXPECT_EQ(options.files.size(), 6u) << "entries that are not shown stay in the list";

    options.files = {Path("Leer.dbd")};
    const BackupSelection empty = CollectSelection(options);
    EXPECT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(SelectionSummaryLine(empty), "") << "only empty files: no summary";
}

} // namespace
} // namespace korvax::test
