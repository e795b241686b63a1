// The print set-ups of a database body go through the one reader and writer
// of the set-up list: named set-ups read from records of every version are
// saved with the database and come back alike when it is opened again.

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "../../core/core_test_support.h"
#include "korvax/base/mem_file.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/print/print_data.h"
#include "korvax/print/print_fonts.h"
#include "korvax/print/print_setup_list.h"
#include "platform/temp_files.h"

namespace korvax::test {
namespace {

std::string Bytes(TMemFile& stream)
{
    return std::string(stream.Data(), static_cast<size_t>(stream.Length()));
}

// The record in the stream form of an older version: the fields that
// version lacks are left out (Landscape from 2, Description from 3,
// IgnoreText from 4, SortName from 5).
std::string RecordOfVersion(TPrintData setup, int32_t version)
{
    TMemFile full(256);
    setup.Write(full);
    std::string bytes = Bytes(full);
    TMemFile items(256);
    for (TPrintItem& item : setup.Items) item.Write(items);
    const size_t tail = 4 + static_cast<size_t>(items.Length());
    size_t head = bytes.size() - tail;
    const size_t sortName = 4 + setup.SortName.size();
    const size_t ignoreText = 4 + setup.IgnoreText.size();
    const size_t description = 4 + setup.Description.size();
    size_t cut = 0;
    if (version < 5) cut += sortName;
    if (version < 4) cut += ignoreText;
    if (version < 3) cut += description;
    if (version < 2) cut += 1;
    bytes.erase(head - cut, cut);
    std::memcpy(&bytes[0], &version, 4);
    return bytes;
}

class PrintSetupBody : public EngineTest {};

TEST_F(PrintSetupBody, NamedSetupsOfEveryVersionSurviveSaveAndReopen)
{
    std::vector<TPrintData> expected;
    for (int32_t version = 1; version <= 5; ++version) {
        TPrintData setup;
        setup.Name = "Einstellung v" + std::to_string(version);
        setup.Title1Template = "Titel \xE4 " + std::to_string(version);
        setup.Options = TPrintData::OptionFitToPageWidth;
        setup.MarginLeft = 10 + version;
        setup.Landscape = 1;
        setup.Description = "Beschreibung";
        setup.IgnoreText = "0,00";
        setup.SortName = "Nach Datum";
        setup.Title2Font = MakePrintFont(14, false);
        TPrintItem item;
        item.FieldName = "Betrag";
        item.ColumnTitle = "Betrag (EUR)";
        item.Sum = 1;
        item.Width = 22.5;
        setup.Items.push_back(item);
        // What a reader of that version makes of it.
        TMemFile stream(256);
        const std::string bytes = RecordOfVersion(setup, version);
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SeekToBegin();
        TPrintData read;
        read.Read(stream);
        ASSERT_EQ(stream.Position(), stream.Length()) << version;
        EXPECT_EQ(read.Landscape, version > 1 ? 1 : 0);
        EXPECT_EQ(read.SortName, version > 4 ? "Nach Datum" : "");
        expected.push_back(read);
    }
    TDBManager& manager = *FindDatabase(db);
    manager.blocks.printSetups = expected;
    manager.blocks.defaultPrintSetup = "Einstellung v3";

    const std::string folder = zlv::makeTempFolder("zlv-prnbody-");
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "setups.dbd";
    ASSERT_EQ(KORVAX_Save(db, file.c_str()), 1);
    ASSERT_EQ(KORVAX_CloseAllDBs(), 1);
    KORVAX_DB reopened = KORVAX_OpenDB(file.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(reopened, nullptr);
    const TDatabaseBlocks& blocks = FindDatabase(reopened)->blocks;
    EXPECT_EQ(blocks.defaultPrintSetup, "Einstellung v3");
    ASSERT_EQ(blocks.printSetups.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Both written as version 5: the same bytes.
        TPrintData want = expected[i], got = blocks.printSetups[i];
        TMemFile a(256), b(256);
        want.Write(a);
        got.Write(b);
        EXPECT_EQ(Bytes(a), Bytes(b)) << want.Name;
        EXPECT_EQ(got.Name, want.Name);
    }
    KORVAX_CloseAllDBs();
    zlv::removeTree(folder);
}

} // namespace
} // namespace korvax::test
