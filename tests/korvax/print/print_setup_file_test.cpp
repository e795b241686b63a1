/*
 * Checks the export and import of print set-ups as files: a magic number, a count and then the
 * records in their stream form. Each fixture test works in its own temporary folder, writes files
 * through the exporter or byte by byte, and looks at the result code, the list and the folder
 * contents. The common rule is all or nothing: a failed import leaves the caller's list and the
 * appended names as they were, and a failed export leaves nothing new in the folder.
 */
#include "korvax/print/print_setup_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "korvax/base/mem_file.h"
#include "korvax/settings/test_bytes.h"
#include "platform/temp_files.h"

namespace korvax {
namespace {

using test::TestBytes;

// Binary mode matters here and in WriteAll: a text-mode stream may translate line ends on some
// platforms and so change record bytes.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, std::string_view bytes)
{
    // Truncation lets the broken-file loop reuse one path: a shorter case must not keep the tail
    // of a longer one before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A default set-up with a name, as its stream form.
std::string SetupBytes(std::string_view name, uint8_t printType = 2)
{
    TPrintData setup;
    setup.Name = std::string(name);
    setup.PrintType = printType;
    TMemFile stream(64);
    setup.Write(stream);
    return test::Contents(stream);
}

TPrintData Named(const std::string& name, const std::string& description = {})
{
    TPrintData setup;
    setup.Name = name;
    setup.Description = description;
    return setup;
}

class PrintSetupFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { folder_ = zlv::makeTempFolder("prn-test-"); ASSERT_FALSE(folder_.empty()); }
    void TearDown() override { zlv::removeTree(folder_); }
    // Joins without a separator, so folder_ itself has to end in one.
    std::string Path(const std::string& name) const { return folder_ + name; }

    std::string folder_;
};

TEST_F(PrintSetupFile, ExportWritesMagicCountAndEveryRecord)
{
    std::vector<TPrintData> setups{Named("Eins"), Named("Zwei")};
    ASSERT_EQ(WritePrintSetupFile(Path("a.prn"), setups), PrintSetupFileResult::Done);
    TestBytes expected;
    // The header takes 8 bytes, two little numbers of 4 bytes each, and the records follow in list
    // order.
    expected.u32(0x00678A3A).u32(2).raw(SetupBytes("Eins")).raw(SetupBytes("Zwei"));
    EXPECT_EQ(ReadAll(Path("a.prn")), expected.bytes());
    // Only the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(PrintSetupFile, ImportReplacesByNameIgnoringCaseAndAppendsTheRest)
{
    std::vector<TPrintData> exported{Named("Journal", "neu"), Named("Konten", "angefuegt")};
    ASSERT_EQ(WritePrintSetupFile(Path("b.prn"), exported), PrintSetupFileResult::Done);

    std::vector<TPrintData> list{Named("Standard"), Named("JOURNAL", "alt")};
    std::vector<std::string> appended;
    // The 2 is the print type the records must have. "Journal" matches "JOURNAL" and takes over
    // its slot with its own spelling and description, while "Konten" has no match and goes to the
    // end; only such added names are reported.
    ASSERT_EQ(ImportPrintSetupFile(Path("b.prn"), 2, list, &appended), PrintSetupFileResult::Done);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name, "Standard");
    EXPECT_EQ(list[1].Name, "Journal");
    EXPECT_EQ(list[1].Description, "neu");
    EXPECT_EQ(list[2].Name, "Konten");
    EXPECT_EQ(appended, std::vector<std::string>{"Konten"});

    // The same file again replaces both and adds none.
    ASSERT_EQ(ImportPrintSetupFile(Path("b.prn"), 2, list, &appended), PrintSetupFileResult::Done);
    EXPECT_EQ(list.size(), 3u);
    // The names from the first import are gone, so the output list is reset by a successful call
    // and does not accumulate.
    EXPECT_TRUE(appended.empty());
}

TEST_F(PrintSetupFile, BrokenFilesAreRefusedWithTheListUnchanged)
{
    // 8 header bytes and two records of 600 (599 plus a one-letter name), 1208 in all. Hence
    // substr(8) below is the bare records and a cut at 300 falls inside the first one.
    const std::string good = TestBytes().u32(0x00678A3A).u32(2).raw(SetupBytes("A")).raw(SetupBytes("B")).bytes();
    struct Case {
        const char* what;
        std::string bytes;
        PrintSetupFileResult result;
    };
    const Case cases[] = {
        {"empty", "", PrintSetupFileResult::WrongFileType},
        {"wrong magic", TestBytes().u32(0x00678A3B).u32(0).bytes(), PrintSetupFileResult::WrongFileType},
        {"no count", TestBytes().u32(0x00678A3A).bytes(), PrintSetupFileResult::WrongFileType},
        {"fewer records than counted", TestBytes().u32(0x00678A3A).u32(3).raw(good.substr(8)).bytes(),
         PrintSetupFileResult::WrongFileType},
        {"cut inside the second record", good.substr(0, good.size() - 1), PrintSetupFileResult::WrongFileType},
        {"cut inside the first record", good.substr(0, 300), PrintSetupFileResult::WrongFileType},
        {"huge count", TestBytes().u32(0x00678A3A).u32(0xFFFFFFFF).raw(good.substr(8)).bytes(),
         PrintSetupFileResult::WrongFileType},
        {"second record of print type 1",
         TestBytes().u32(0x00678A3A).u32(2).raw(SetupBytes("A")).raw(SetupBytes("B", 1)).bytes(),
         PrintSetupFileResult::WrongPrintType},
    };
    for (const Case& c : cases) {
        WriteAll(Path("bad.prn"), c.bytes);
        // The name equals that of the first record. An import that applied records while reading
        // would overwrite "bleibt" before it met the fault in the second record, as in the print
        // type case.
        std::vector<TPrintData> list{Named("A", "bleibt")};
        std::vector<std::string> appended{"unchanged"};
        EXPECT_EQ(ImportPrintSetupFile(Path("bad.prn"), 2, list, &appended), c.result) << c.what;
        ASSERT_EQ(list.size(), 1u) << c.what;
        EXPECT_EQ(list[0].Description, "bleibt") << c.what;
        EXPECT_EQ(appended, std::vector<std::string>{"unchanged"}) << c.what;
    }
    std::vector<TPrintData> list;
    // A file that cannot be opened gives the same result as one with wrong contents. Passing
    // nullptr shows that the list of appended names is optional.
    EXPECT_EQ(ImportPrintSetupFile(Path("missing.prn"), 2, list, nullptr), PrintSetupFileResult::WrongFileType);
    WriteAll(Path("good.prn"), good);
    EXPECT_EQ(ImportPrintSetupFile(Path("good.prn"), 2, list, nullptr), PrintSetupFileResult::Done);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(PrintSetupFile, FailedExportLeavesTheOldFile)
{
    std::vector<TPrintData> setups{Named("Eins")};
    // The export does not create missing folders.
    EXPECT_EQ(WritePrintSetupFile(Path("no-such-folder/a.prn"), setups), PrintSetupFileResult::WriteFailed);

    // A folder in the target's place cannot be replaced; nothing else changes.
    std::filesystem::create_directory(Path("taken.prn"));
    EXPECT_EQ(WritePrintSetupFile(Path("taken.prn"), setups), PrintSetupFileResult::WriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken.prn")));
    // The one entry is the folder taken.prn itself, so the failed export has left no temporary
    // file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

// Two entries match "liste" and the lower index wins. The umlaut pair C4 and E4 is upper and lower
// case in Latin-1, so folding only ASCII letters would miss index 2; no match gives -1.
TEST(PrintSetupLookup, FindsTheFirstNameIgnoringCase)
{
    std::vector<TPrintData> list{Named("Liste"), Named("LISTE"), Named("\xC4rger")};
    EXPECT_EQ(FindPrintSetup(list, "liste"), 0);
    EXPECT_EQ(FindPrintSetup(list, "\xE4RGER"), 2);
    EXPECT_EQ(FindPrintSetup(list, "fehlt"), -1);
}

} // namespace
} // namespace korvax
