/*
 * Runs the export and import of a single settings list against real files in a temporary folder
 * that each fixture test gets for itself. An exported file is a four-byte tag followed by the
 * container block, and an import either replaces the whole list or leaves it untouched. Exports
 * are also judged by what remains in the folder, so leftover temporary files count as failures.
 * The last test needs no folder and checks the message texts for the results.
 */
#include "korvax/settings/settings_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "korvax/settings/config_container.h"
#include "korvax/settings/settings_samples.h"
#include "platform/fault_file_layer.h"
#include "platform/temp_files.h"

namespace korvax {
namespace {

using test::TestBytes;

// Binary mode keeps line-end bytes as they are. A file that can't be opened gives an empty string,
// not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncating lets a loop reuse one file name without bytes of a longer earlier case staying at the
// end.
void WriteAll(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { folder_ = zlv::makeTempFolder("settings-test-"); ASSERT_FALSE(folder_.empty()); }
    void TearDown() override { zlv::removeTree(folder_); }
    // Joins without adding a separator, so the folder name has to end with one already.
    std::string Path(const std::string& name) const { return folder_ + name; }

    std::string folder_;
};

TEST_F(SettingsFile, ExportIsTheTagAndTheContainer)
{
    TClipBoardContainer list;
    list.Entries.push_back(test::MakeSample<TClipBoardData>("Adressen", 3));
    list.SetDefault("Adressen");
    ASSERT_EQ(ExportSettingsFile(list, Path("a.clip")), SettingsFileResult::Done);
    const TestBytes expected = TestBytes()
                                   .i32(0x040B664B)
                                   .i32(0x0427EEF3)
                                   .i32(1)
                                   .str("Adressen")
                                   .i32(1)
                                   .append(test::SampleBytes<TClipBoardData>("Adressen", 3));
    EXPECT_EQ(ReadAll(Path("a.clip")), expected.bytes());
    // A single item in the folder means that the export left no temporary file beside its target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

// Import works on the whole list: the hidden entry of owner 4 goes as well as the visible one, and
// entries of owners outside the filter come in. The filter itself is not part of the file.
TEST_F(SettingsFile, ImportReplacesEntriesOfEveryOwner)
{
    TCalcContainer source;
    source.Entries.push_back(test::MakeSample<TCalcData>("Eins", -1));
    source.Entries.push_back(test::MakeSample<TCalcData>("Zwei", 8));
    ASSERT_EQ(ExportSettingsFile(source, Path("c.calc")), SettingsFileResult::Done);

    TCalcContainer list;
    list.OwnerFilter = 2;
    list.Entries.push_back(test::MakeSample<TCalcData>("Versteckt", 4));
    list.Entries.push_back(test::MakeSample<TCalcData>("Sichtbar", 2));
    ASSERT_EQ(ImportSettingsFile(list, Path("c.calc")), SettingsFileResult::Done);
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[0].Name, "Eins");
    EXPECT_EQ(list.Entries[1].Owner, 8);
    EXPECT_EQ(list.OwnerFilter, 2);

    // Exporting over an existing file replaces it.
    list.Entries.pop_back();
    // The second export is shorter than the file it replaces. Reading back one entry shows that
    // nothing of the old two-entry file is left.
    ASSERT_EQ(ExportSettingsFile(list, Path("c.calc")), SettingsFileResult::Done);
    TCalcContainer again;
    ASSERT_EQ(ImportSettingsFile(again, Path("c.calc")), SettingsFileResult::Done);
    EXPECT_EQ(again.Entries.size(), 1u);
}

// Import reports one result for all kinds of bad input, including cut blocks for which the
// container's own Load throws. Callers therefore need no exception handling for a damaged file.
TEST_F(SettingsFile, BrokenFilesLeaveTheListIntact)
{
    TReplaceContainer source;
    source.Entries.push_back(test::MakeSample<TReplaceData>("R1"));
    source.Entries.push_back(test::MakeSample<TReplaceData>("R2"));
    ASSERT_EQ(ExportSettingsFile(source, Path("good.replace")), SettingsFileResult::Done);
    const std::string good = ReadAll(Path("good.replace"));
    std::string tooNewEntry = good;
    // Offset of the version inside the second entry: total size minus that entry's size, plus 4.
    // The first entry stays valid, so the refusal comes after part of the file was read.
    tooNewEntry[good.size() - test::SampleBytes<TReplaceData>("R2").size() + 4] = 2;

    // In the last case the count sits at bytes 16 to 19: 4 for the tag, 8 for magic and version, 4
    // for the length of the empty default name. This holds only while the source has no default
    // name. The huge count must end in a refusal, not in an attempt to reserve that many entries.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"tag only", good.substr(0, 4)},
        {"wrong tag", TestBytes().i32(0x040B664C).bytes() + good.substr(4)},
        {"cut in the last entry", good.substr(0, good.size() - 1)},
        {"second entry too new", tooNewEntry},
        {"container version 2", TestBytes().i32(0x040B664B).i32(0x0427EEF3).i32(2).str("").i32(0).bytes()},
        {"count past the end", good.substr(0, 4 + 8 + 4) + TestBytes().i32(0x7FFFFFFF).bytes() + good.substr(20)},
    };
    for (const auto& [what, bytes] : cases) {
        WriteAll(Path("bad.replace"), bytes);
        TReplaceContainer list;
        list.Entries.push_back(test::MakeSample<TReplaceData>("bleibt", 6));
        list.SetDefault("alt");
        EXPECT_EQ(ImportSettingsFile(list, Path("bad.replace")), SettingsFileResult::WrongFileType) << what;
        ASSERT_EQ(list.Entries.size(), 1u) << what;
        EXPECT_EQ(list.Entries[0].Name, "bleibt") << what;
        EXPECT_STREQ(list.GetDefault(), "alt") << what;
    }
    TReplaceContainer list;
    EXPECT_EQ(ImportSettingsFile(list, Path("missing.replace")), SettingsFileResult::WrongFileType);
    // A folder instead of a file has to be refused like a missing file.
    EXPECT_EQ(ImportSettingsFile(list, folder_), SettingsFileResult::WrongFileType);
}

// Two targets that can't be written: one in a folder that does not exist and one whose name is
// taken by a directory. The single item counted at the end is that directory, so no partial file
// remains.
TEST_F(SettingsFile, FailedExportLeavesNoFileBehind)
{
    TEmailContainer list;
    list.Add("Newsletter");
    EXPECT_EQ(ExportSettingsFile(list, Path("no-such-folder/x.email")), SettingsFileResult::WriteFailed);
    std::filesystem::create_directory(Path("taken.email"));
    EXPECT_EQ(ExportSettingsFile(list, Path("taken.email")), SettingsFileResult::WriteFailed);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

// The path is converted from 1252 to UTF-8 for the file system, FC becoming C3 BC, but the entry
// name inside the file keeps its 1252 byte. The folder count rules out a second file under the
// unconverted name.
TEST_F(SettingsFile, ANameWithAnUmlautIsWrittenInUtf8AndImportedAgain)
{
    TCalcContainer source;
    source.Entries.push_back(test::MakeSample<TCalcData>("M\xFCller", 2));
    const std::string name = Path("Geb\xFChren f\xFCr M\xFCller.calc");   // the engine's 1252 text
    ASSERT_EQ(ExportSettingsFile(source, name), SettingsFileResult::Done);
    EXPECT_TRUE(std::filesystem::exists(Path("Geb\xC3\xBChren f\xC3\xBCr M\xC3\xBCller.calc")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);

    TCalcContainer imported;
    ASSERT_EQ(ImportSettingsFile(imported, name), SettingsFileResult::Done);
    ASSERT_EQ(imported.Entries.size(), 1u);
    EXPECT_EQ(imported.Entries[0].Name, "M\xFCller");
}

// An export has to write elsewhere first and rename at the end; writing straight into the target
// would destroy the old settings at the second step.
TEST_F(SettingsFile, EveryInjectedFailureOfTheFileLayerKeepsTheOldFile)
{
    TEmailContainer first;
    first.Add("Alt");
    ASSERT_EQ(ExportSettingsFile(first, Path("a.email")), SettingsFileResult::Done);
    const std::string old = ReadAll(Path("a.email"));
    TEmailContainer second;
    second.Add("Neu");
    second.Add("Neuer");
    // Steps: create, write, sync, close, rename, folder sync. A failed folder
    // sync comes after the rename: the new file is in place, the export fails.
    for (int step = 1; step <= 6; ++step) {
        // A new layer for each round starts counting at the first step again. It is uninstalled
        // right after the export, before it goes out of scope, so the later export is not hit by
        // it.
        zlv::test::FaultFileLayer layer;
        layer.Arm(step, zlv::test::FaultFileLayer::Mode::Fail);
        zlv::installFileLayer(&layer);
        const SettingsFileResult result = ExportSettingsFile(second, Path("a.email"));
        zlv::installFileLayer(nullptr);
        EXPECT_EQ(result, SettingsFileResult::WriteFailed) << "step " << step;
        // Up to the rename the old bytes must still be there. At step 6 the name already points to
        // the new contents, so this check would fail although the export reports an error.
        if (step < 6) {
            EXPECT_EQ(ReadAll(Path("a.email")), old) << "step " << step;
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "step " << step;
        if (step == 6) {
            // With the fault layer gone, an export over the same file succeeds again and puts the
            // first list back.
            ASSERT_EQ(ExportSettingsFile(first, Path("a.email")), SettingsFileResult::Done);
        }
    }
}

} // namespace
} // namespace korvax

namespace korvax {
namespace {

TEST(SettingsFileMessages, GermanAndEnglish)
{
    // Success has no text, so a caller must test for null before showing the message. The second
    // argument picks German when true and English when false.
    EXPECT_EQ(SettingsFileMessage(SettingsFileResult::Done, false), nullptr);
    EXPECT_STREQ(SettingsFileMessage(SettingsFileResult::WrongFileType, true), "Falscher Dateityp oder Datei defekt!");
    EXPECT_STREQ(SettingsFileMessage(SettingsFileResult::WrongFileType, false), "Wrong file type or invalid file!");
    EXPECT_STREQ(SettingsFileMessage(SettingsFileResult::WriteFailed, true), "Fehler beim Schreiben!");
    EXPECT_STREQ(SettingsFileMessage(SettingsFileResult::WriteFailed, false), "Error writing file!");
}

} // namespace
} // namespace korvax
