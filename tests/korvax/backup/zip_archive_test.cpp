// ZIP mode of the copy run: archives split at the size limit, each checked
// by Info-ZIP's own reader (unzip -t) and extracted back to the source tree.

#include <gtest/gtest.h>

#include <random>

#include "backup_fixture.h"
#include "korvax/backup/copy_run.h"
#include "korvax/backup/zip_archive.h"
#include "platform/ui_services.h"

namespace korvax::test {
namespace {

// Random bytes do not shrink when packed, so a file of 600000 bytes takes about that much of an
// archive and the split points can be foreseen. The fixed seed gives the same bytes on every run.
std::string Incompressible(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

class ZipRunTest : public BackupTree {
protected:
    void SetUp() override
    {
        BackupTree::SetUp();
        std::filesystem::create_directories(Path("prog"));
        std::filesystem::create_directories(Path("sich"));
        // copyMode 0 makes RunBackup pack the files into archives below backupPath instead of
        // copying them one by one.
        options.copyMode = 0;
        options.backupPath = Path("sich/");
    }
    BackupRunResult Run(const std::vector<std::string>& lines)
    {
        BackupRunRequest request;
        request.options = options;
        request.lines = lines;
        request.errorLogFolder = Path("prog/");
        return RunBackup(request, host, cancel);
    }
    // unzip's own test of every entry.
    bool Tested(const std::string& archive) const
    {
        // Exit code 0 means that unzip read the entries and found their checksums right.
        return zlv::runProgram("unzip", {"-tqq", Path(archive)}, true) == 0;
    }
    // Extracts the archive below the folder and gives the files there.
    void Extract(const std::string& archive, const std::string& folder) const
    {
        // -o overwrites without a prompt, which nobody here would answer. On failure ASSERT_EQ
        // leaves only this helper, and the calling test goes on.
        ASSERT_EQ(zlv::runProgram("unzip", {"-qq", "-o", Path(archive), "-d", Path(folder)}, true), 0) << archive;
    }

    TBackupOptions options;
    ScriptedBackupHost host;
    std::atomic<int> cancel{0};
};

TEST_F(ZipRunTest, SplitsAtTheLimitAndEveryArchiveReadsBack)
{
    Write("q/Daten/eins.bin", Incompressible(600000, 1));
    Write("q/Daten/Unter/zwei.bin", Incompressible(600000, 2));
    Write("q/drei.bin", Incompressible(600000, 3));
    // This limit has room for one file of 600000 bytes but not for two with 1.2 million, so three
    // files need three archives. The first has the plain name, and the numbers start at 2.
    options.maxZipSize = 1;
    const BackupRunResult result = Run({Path("q/Daten/"), Path("q/drei.bin")});
    EXPECT_EQ(result.copied, 3);
    EXPECT_FALSE(result.errorsOccurred) << result.errorLog;
    for (const char* archive : {"sich/backup.zip", "sich/backup2.zip", "sich/backup3.zip"}) {
        EXPECT_TRUE(Tested(archive)) << archive;
        Extract(archive, "aus");
    }
    EXPECT_FALSE(Exists("sich/backup4.zip"));
    // Entries are the full paths without the leading separator.
    const std::string extracted = "aus/" + root_.substr(1);
    EXPECT_EQ(Read(extracted + "q/Daten/eins.bin"), Read("q/Daten/eins.bin"));
    EXPECT_EQ(Read(extracted + "q/Daten/Unter/zwei.bin"), Read("q/Daten/Unter/zwei.bin"));
    EXPECT_EQ(Read(extracted + "q/drei.bin"), Read("q/drei.bin"));
    // An entry stored under an unexpected name would show here as an extra file, which the reads
    // by path above cannot notice.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("aus")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u);
}

TEST_F(ZipRunTest, LimitsAboveTheCapAndStaleArchives)
{
    Write("q/a.bin", Incompressible(600000, 4));
    Write("q/b.bin", Incompressible(600000, 5));
    Write("sich/backup2.zip", "stale");
    options.maxZipSize = 5000;   // capped at 2,000,000,000 bytes
    Run({Path("q/")});
    EXPECT_TRUE(Tested("sich/backup.zip"));
    EXPECT_EQ(Read("sich/backup2.zip"), "stale") << "a run with one archive leaves an older second one alone";

    // The two files together come to 1.2 million bytes, above this limit but far below the capped
    // one, so only this second run needs another archive.
    options.maxZipSize = 1;
    Run({Path("q/")});
    EXPECT_TRUE(Tested("sich/backup.zip"));
    EXPECT_TRUE(Tested("sich/backup2.zip")) << "the second archive replaces the stale one";
}

TEST_F(ZipRunTest, AnEmptyZipNameEndsTheRun)
{
    Write("q/a.txt", "a");
    Write("q/b.txt", "b");
    options.zipFileName = "";
    const BackupRunResult result = Run({Path("q/a.txt"), Path("q/b.txt")});
    EXPECT_EQ(result.copied, 0);
    EXPECT_TRUE(result.errorsOccurred);
    // The log has one entry only: the run stops at the first file it cannot add and does not go on
    // to b.txt.
    const std::string entry = "\r\nFehler beim Einf\xFCgen von '" + Path("q/a.txt") + "' in die Zip-Datei.";
    EXPECT_EQ(Read("prog/error.txt"), entry);
    // A directory iterator that equals the default-constructed end iterator stands for an empty
    // folder.
    EXPECT_EQ(std::filesystem::directory_iterator(Path("sich")) == std::filesystem::directory_iterator(), true)
        << "nothing is left in the target folder";
}

TEST_F(ZipRunTest, NamesAreUtf8WithTheFlagSet)
{
    Write("q/\xC3\xBC" "ber.txt", "inhalt");   // "über" on the file system
    Run({Path("q/\xFC" "ber.txt")});           // the engine's 1252 name
    const std::string bytes = Read("sich/backup.zip");
    // The fixed part of a ZIP local file header is 30 bytes long. The two asserts make sure that
    // it is there before single bytes of it are read.
    ASSERT_GE(bytes.size(), 30u);
    ASSERT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    // Numbers in the header are stored low byte first, so the second byte is shifted up by 8. Bit
    // 0x800 of the flags marks the entry name as UTF-8.
    const unsigned flags = static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8;
    EXPECT_TRUE(flags & 0x800);
    const unsigned nameLength = static_cast<unsigned char>(bytes[26]) | static_cast<unsigned char>(bytes[27]) << 8;
    EXPECT_EQ(bytes.substr(30, nameLength), root_.substr(1) + "q/\xC3\xBC" "ber.txt");
    EXPECT_TRUE(Tested("sich/backup.zip"));
}

TEST(ZipEntryName, PathsBecomeRelativeWithForwardSlashes)
{
    // With true the leading separator or the drive is taken off; with false the path keeps it.
    EXPECT_EQ(ZipEntryName("/home/u/a.txt", true), "home/u/a.txt");
    EXPECT_EQ(ZipEntryName("/home/u/a.txt", false), "/home/u/a.txt");
    EXPECT_EQ(ZipEntryName("C:\\Daten\\a.txt", true), "Daten/a.txt");
}

} // namespace
} // namespace korvax::test
