// Exchange files: the reader's refusals, the import of a ready exchange file
// in every mode, what the export writes, and a round trip.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/directory_import.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/exchange_import.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/exchange/text_source.h"
#include "platform/temp_files.h"

namespace korvax::test {
namespace {

// The common input of several tests: two category columns, then three data columns, so each row
// holds five cells. The rows cover a category without a record, the same category spelled with
// blanks and in lower case, and a record with no category. Tests that need one deviation copy this
// and change a single header member.
ImportExchangeFile Sample()
{
    ImportExchangeFile file;
    file.categoryColumnCount = 2;
    file.columns = {{"K1", 12, -1}, {"K2", 12, -1}, {"Name", 12, -1}, {"Betrag", 3, 2}, {"Datum", 9, -1}};
    file.rows = {{"Kunden", "", "", "", ""},
                 {"  Kunden ", "Meier", "Meier", "12,5", "24.12.2007"},
                 {"kunden", "Schulz", "Schulz", "3", "01.01.2008"},
                 {"", "", "Ohne", "1", ""}};
    return file;
}

// Works on the written bytes of a known good file: first it proves the whole is readable, then it
// shortens, lengthens or patches it. Without the initial success the refusals below would prove
// nothing.
TEST(ExchangeFileReader, RefusesEveryCutAndEveryCountBeyondTheBytes)
{
    const std::string bytes = WriteImportExchangeFile(Sample());
    ImportExchangeFile read;
    ASSERT_TRUE(ReadImportExchangeFile(bytes, read));
    EXPECT_EQ(read.rows, Sample().rows);
    // The loop starts at 0 and stops one short of the full size, so the empty input and the file
    // lacking just its last byte are both tried.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ReadImportExchangeFile(std::string_view(bytes).substr(0, cut), read)) << cut;
    EXPECT_FALSE(ReadImportExchangeFile(bytes + "x", read)) << "bytes after the last row";

    struct Case {
        const char* what;
        size_t offset;
        std::string value;
    };
    // Copies the number's bytes as they lie in memory, so a patch is exactly four bytes wide (two
    // for the lambda below) and in the host's byte order.
    const auto int32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const auto int16 = [](int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // Header offsets: rows 0, connection 4, highest id 8, reserved 12,
    // MySQL 16, three empty strings 18..29, columns 30, categories 32, mode 34.
    const Case cases[] = {
        {"huge row count", 0, int32(INT32_MAX)},
        {"negative row count", 0, int32(-1)},
        {"highest id at the limit", 8, int32(INT32_MAX - 1)},
        {"highest id below -1", 8, int32(-2)},
        {"huge string", 18, int32(INT32_MAX)},
        {"negative string", 18, int32(-5)},
        {"huge column count", 30, int16(INT16_MAX)},
        {"negative column count", 30, int16(-1)},
        {"more category columns than columns", 32, int16(6)},
        {"unknown mode", 34, int16(4)},
    };
    // A fresh copy is patched for each case, so one broken field is tested at a time. The
    // replacement is as long as what it replaces, which keeps the offsets of everything after it
    // valid. Six category columns, for example, is just one more than the five columns in the
    // sample.
    for (const Case& c : cases) {
        std::string broken = bytes;
        broken.replace(c.offset, c.value.size(), c.value);
        std::string reason;
        EXPECT_FALSE(ReadImportExchangeFile(broken, read, &reason)) << c.what;
        // The reason is a new empty string in each round, so a text left from an earlier refusal
        // cannot satisfy this check.
        EXPECT_FALSE(reason.empty()) << c.what;
    }
    std::string highest = bytes;
    // The other side of the limit: INT32_MAX - 1 is refused in the table above, while INT32_MAX -
    // 2 must still be read.
    highest.replace(8, 4, int32(INT32_MAX - 2));
    EXPECT_TRUE(ReadImportExchangeFile(highest, read));
}

// Adds to the engine fixture a temporary folder, a writer for exchange files, an import call with
// the exchange flag set, and a text form of the tree. Most tests follow that path: build a file in
// memory, write it, import it, then compare the tree.
class ExchangeImport : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the folder exists only while
        // the engine fixture is up.
        EngineTest::SetUp();
        folder = zlv::makeTempFolder("zlv-exchange-");
    }
    void TearDown() override
    {
        zlv::removeTree(folder);
        EngineTest::TearDown();
    }
    // Looks the manager up from db at each call, so a test that swaps db gets the other database.
    // A reference taken before a swap still belongs to the old one.
    TDBManager& manager() { return *FindDatabase(db); }
    std::string Write(const ImportExchangeFile& file, const std::string& name = "austausch.dat")
    {
        // Folder and name are joined with no separator between them. The name has a default, so a
        // second Write in the same test replaces the first file.
        const std::string path = folder + name;
        // Binary mode keeps line-end bytes as they are. The stream is a temporary and closes at
        // the end of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << WriteImportExchangeFile(file);
        return path;
    }
    int32_t Import(const std::string& path, int32_t flags = 0, int32_t* count = nullptr, int32_t** ids = nullptr)
    {
        // The exchange flag is added to whatever the caller passes, and the progress callback is
        // given in each call, so the recorded values of several imports pile up until a test
        // clears them.
        return KORVAX_Import(db, path.c_str(), nullptr, nullptr, &Progress, 0, flags | kImportFromExchangeFile, count,
                             ids, 0, nullptr, nullptr, nullptr);
    }
    // The tree of the default view as "name[;value...]" lines, indented.
    std::vector<std::string> Tree()
    {
        std::vector<std::string> lines;
        std::vector<TDBCategoryData*> entries;
        TDBManager& m = manager();
        // The entries come in tree order, parents before their children, which is why the expected
        // lists can be compared line by line.
        m.CollectChildren(m.DefaultView().root, entries, kKindAll, true, false, nullptr, false);
        for (TDBCategoryData* entry : entries) {
            // The indent comes from the node, not the entry: two blanks per level, and none when
            // no node is found.
            const TDBNode* node = m.FindNode(entry, 0);
            std::string line(static_cast<size_t>(node ? node->depth : 0) * 2, ' ');
            line += entry->isCategory ? "+" : "-";
            line += m.GetEntryName(entry->id, false);
            // Each field adds a bar and its value, even an empty one, so a category in a database
            // with three fields reads "+Kunden|||". A value that is absent shows as "?" and can be
            // told from an empty one.
            for (int32_t f = 0; f < m.FieldCount(); ++f)
                line += "|" + std::string(m.GetValue(entry->id, *m.Field(f)).value_or("?"));
            lines.push_back(line);
        }
        return lines;
    }
    // Static because the import takes a plain function pointer, which carries no object; the
    // values therefore go to the static list below.
    static int32_t Progress(int32_t value)
    {
        progress.push_back(value);
        return 0;
    }

    std::string folder;
    // Shared by all tests of this fixture and not reset in SetUp. A test that compares it has to
    // clear it just before its import.
    static inline std::vector<int32_t> progress;
};

// The field and record added first are there to be replaced: afterwards neither "Alt" nor its
// record may show up in the field count or the tree.
TEST_F(ExchangeImport, ReplaceBuildsFieldsCategoriesAndRecords)
{
    addField("Alt");
    addRecord();
    progress.clear();
    const std::string path = Write(Sample());
    int32_t count = -1;
    int32_t* ids = nullptr;
    ASSERT_EQ(Import(path, 0, &count, &ids), 1) << KORVAX_GetLastError();
    EXPECT_TRUE(std::filesystem::exists(path)) << "a caller's file is never deleted";
    TDBManager& m = manager();
    ASSERT_EQ(m.FieldCount(), 3);
    EXPECT_EQ(m.Field(0)->name, "Name");
    EXPECT_EQ(m.Field(1)->Type(), kTypeNumber);
    EXPECT_EQ(m.Field(1)->typeInfo.decimals, 2);
    // The SQL code from the file stays with the field beside its own type; the export tests rely
    // on such a remembered code.
    EXPECT_EQ(m.Field(1)->typeInfo.sqlType, 3);
    EXPECT_EQ(m.Field(2)->Type(), kTypeDate);
    // Kunden once, whatever the case and blanks; a row without category
    // values is a top-level record.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"+Kunden|||", "  -Meier|Meier|12.50|24.12.2007.0.0.0.0",
                                                "  -Schulz|Schulz|3.00|1.1.2008.0.0.0.0", "-|Ohne|1.00|"}));
    // Four rows give three: the row that holds just "Kunden" creates a category, and categories
    // are not counted. For the same reason the first id belongs to Meier.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(m.GetEntryName(ids[0], false), std::string("Meier"));
    KORVAX_GetCategoryDeleteChildList(ids);
    // Four rows move the progress by 25 each, and a final 0 follows the 100. The comparison is
    // exact, so one extra or missing call fails it.
    EXPECT_EQ(progress, (std::vector<int32_t>{0, 25, 50, 75, 100, 0}));
    EXPECT_TRUE(m.IsModified());
}

// Here the rows bring their own ids and an info number, and the tree must follow these instead of
// being derived from the category cells alone. Neither column becomes a field: the expected lines
// show a single value, that of "Wert".
TEST_F(ExchangeImport, InfoAndIdColumnsShapeTheTree)
{
    ImportExchangeFile file;
    file.categoryColumnCount = 2;
    file.highestEntryId = 40;
    file.columns = {{"C1", 12, -1}, {"C2", 12, -1}, {kIdColumnName, 4, -1}, {kInfoColumnName, 4, -1}, {"Wert", 12, -1}};
    // The info number is 34 for a category or 33 for a record, plus 256 when the category is
    // expanded, plus the level times 65536. Bonn is 34 + 256 + 65536 = 65826, and Eintrag is 33 +
    // 131072 = 131105. The ids are deliberately out of order, with 5 coming last.
    file.rows = {{"Bonn", "", "30", std::to_string(34 + 256 + (1 << 16)), ""},
                 {"Bonn", "Nord", "31", "131362", "n"},   // 34 + 256 + 2 x 65536
                 {"Bonn", "Nord", "40", "65569", "x"},    // a record one level deep: its title is Bonn
                 {"Bonn", "Eintrag", "5", std::to_string(33 + (2 << 16)), "e"}};
    ASSERT_EQ(Import(Write(file)), 1) << KORVAX_GetLastError();
    TDBManager& m = manager();
    // Eintrag is the last row but stands before the record Bonn, because it belongs under the
    // category Bonn. Category and record may share a title.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"+Bonn|", "  +Nord|n", "  -Eintrag|e", "-Bonn|x"}));
    const TDBCategoryData* nord = m.GetEntry(31);
    ASSERT_NE(nord, nullptr);
    EXPECT_TRUE(nord->isCategory);
    EXPECT_TRUE(m.GetCategoryDef(nord->categoryKey)->expanded);
    EXPECT_NE(m.GetEntry(40), nullptr);
    EXPECT_NE(m.GetEntry(5), nullptr);
    // New ids have to start above the highest one named in the file, here 40; otherwise the next
    // entry could take an id that an imported row already holds.
    EXPECT_GE(m.Counters().entryId, 41);
}

// Both column names differ in case from what they match: the id column is written in lower case
// and the field "Name" in capitals.
TEST_F(ExchangeImport, UpdateByIdAndAppendMatchFieldsByName)
{
    const int32_t name = addField("Name");
    const int32_t first = addRecord();
    KORVAX_SetData(db, name, "alt", first, 0, nullptr, nullptr);
    ImportExchangeFile file;
    file.mode = kImportUpdate;
    file.columns = {{"baltrune_id", 4, -1}, {"NAME", 12, -1}};
    // Three ways an id can turn out: it exists and its record is changed, it is empty, or it names
    // no entry. The last two both add a record, so two new ones are reported for three rows.
    file.rows = {{std::to_string(first), "neu"}, {"", "dazu"}, {"999", "auch dazu"}};
    int32_t count = -1;
    int32_t* ids = nullptr;
    ASSERT_EQ(Import(Write(file), 0, &count, &ids), 1) << KORVAX_GetLastError();
    EXPECT_EQ(Tree(), (std::vector<std::string>{"-|neu", "-|dazu", "-|auch dazu"}));
    EXPECT_EQ(count, 2) << "the updated record is not new";
    KORVAX_GetCategoryDeleteChildList(ids);

    file.mode = kImportAppend;
    // The columns are still those of the update, so the id cell is present and empty. One row on
    // top of three entries gives four.
    file.rows = {{"", "angehängt"}};
    ASSERT_EQ(Import(Write(file)), 1);
    EXPECT_EQ(Tree().size(), 4u);

    // A column that names no field: error 11, nothing changed.
    file.columns = {{"Name", 12, -1}, {"Fehlt", 12, -1}};
    file.rows = {{"x", "y"}};
    const std::vector<std::string> before = Tree();
    // The imports above left the database modified. The mark is cleared so that the check at the
    // end speaks of the refused import alone.
    manager().ClearModified();
    EXPECT_EQ(Import(Write(file)), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorInputData);
    EXPECT_EQ(Tree(), before);
    EXPECT_FALSE(manager().IsModified());
}

// One record is put in first and must survive each failure unchanged. The files must survive too,
// since they belong to the caller.
TEST_F(ExchangeImport, BrokenOrMissingFilesLeaveTheDatabase)
{
    const int32_t name = addField("Name");
    const int32_t id = addRecord();
    KORVAX_SetData(db, name, "bleibt", id, 0, nullptr, nullptr);
    const std::string good = WriteImportExchangeFile(Sample());
    struct Case {
        const char* what;
        std::string bytes;
        int32_t error;
    };
    // This file and the next are complete and differ from the sample in one header member, so
    // their refusal comes from that value and not from damaged bytes. They report the same error
    // as a file that is cut off.
    ImportExchangeFile linked = Sample();
    linked.mode = kImportLinked;
    ImportExchangeFile connected = Sample();
    connected.connection = 7;
    const Case cases[] = {
        {"empty", "", kErrorExchangeOpen},
        {"cut off", good.substr(0, good.size() - 3), kErrorExchangeOpen},
        {"linked table from a caller", WriteImportExchangeFile(linked), kErrorExchangeOpen},
        {"connection from a caller", WriteImportExchangeFile(connected), kErrorExchangeOpen},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "kaputt.dat";
        // The same path is used for each case; opening the stream empties the file, so nothing of
        // the previous case remains behind shorter content.
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(Import(path), 0) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.what;
        EXPECT_EQ(Tree(), std::vector<std::string>{"-|bleibt"}) << c.what;
        EXPECT_TRUE(std::filesystem::exists(path)) << c.what;
    }
    EXPECT_EQ(Import(folder + "fehlt.dat"), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorExchangeMissing);
    // Without the flag the merge library would be needed.
    SetMergeLibraryPath("/nicht/da/libodbc_merge.so");
    EXPECT_EQ(KORVAX_Import(db, nullptr, nullptr, nullptr, nullptr, 0, 0x124, nullptr, nullptr, 0, nullptr, nullptr,
                            nullptr),
              0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorOdbcLibrary);
    SetMergeLibraryPath("");
}

// Builds a tree three levels deep and checks the export column by column, then its rows. The rows
// follow the tree: Kunden, Nord, Meier, Oben.
TEST_F(ExchangeImport, ExportWritesInfoWidthsAndSqlTypes)
{
    const int32_t text = addField("Text");
    FieldDesc withCaption = desc("Betrag", kTypeNumber);
    withCaption.caption = "Betrag (EUR)";
    ASSERT_EQ(KORVAX_AddField(db, &withCaption, -1, 1), 1);
    addField("Datum", kTypeDate);
    addField("Bezahlt", kTypeYesNo);
    const int32_t top = KORVAX_AddCategory(db, -2, "Kunden");
    const int32_t second = KORVAX_AddCategory(db, top, "Nord");
    TDBManager& m = manager();
    // Set directly on the definition so that the exported info number has the expanded bit to
    // show.
    m.GetCategoryDef(m.GetEntry(second)->categoryKey)->expanded = true;
    const int32_t record = addRecord(second, "Meier");
    KORVAX_SetData(db, text, "lang genug", record, 0, nullptr, nullptr);
    const int32_t plain = addRecord(-2, "Oben");

    ExportExchangeFile file = BuildExportExchangeFile(m, {}, true);
    std::vector<std::string> columns;
    for (const ExportColumn& column : file.columns)
        columns.push_back(column.name + "/" + column.caption + "/" + std::to_string(column.sqlType) + "/" +
                          std::to_string(column.width));
    // Three category columns come from the deepest path, Kunden/Nord/Meier. Text widths are the
    // longest cell: 6 for "Kunden", 4 for "Nord", 5 for "Meier", 10 for "lang genug". The other
    // types have width 1. A field without a caption gives its name instead.
    EXPECT_EQ(columns, (std::vector<std::string>{"CATEGORY_1/CATEGORY_1/12/6", "CATEGORY_2/CATEGORY_2/12/4",
                                                  "CATEGORY_3/CATEGORY_3/12/5", "BALTRUNE_ID/BALTRUNE_ID/4/1",
                                                  "BALTRUNE_INFO/BALTRUNE_INFO/4/1", "Text/Text/12/10",
                                                  "Betrag/Betrag (EUR)/8/1", "Datum/Datum/9/1", "Bezahlt/Bezahlt/-7/1"}));
    ASSERT_EQ(file.rows.size(), 4u);
    // A cell is a pair, the stored form first and the display form second. Index 4 is the info
    // column, after three category columns and the id; index 8 is the yes/no field. A category
    // here is 34 + 256 + 2 x 65536 = 131362.
    EXPECT_EQ(file.rows[1][4].first, "131362") << "expanded category on the second level";
    EXPECT_EQ(file.rows[2][4].first, std::to_string(33 + (3 << 16)));
    EXPECT_EQ(file.rows[3][4].first, "65569") << "a top-level record";
    EXPECT_EQ(file.rows[3][0].first, "Oben");
    EXPECT_EQ(file.rows[3][1].first, "");
    // The test sets no value for this field, yet its display form is "Nein" and not empty.
    EXPECT_EQ(file.rows[2][8].second, "Nein") << "display form of a yes/no value";

    // Without categories: only the fields; an id list chooses and repeats.
    file = BuildExportExchangeFile(m, {plain, 999, plain}, false);
    EXPECT_EQ(file.columns.size(), 4u);
    // The id 999 names no entry and is skipped without failing the export; the repeated id gives
    // two rows.
    EXPECT_EQ(file.rows.size(), 2u);
    // A field that remembers DECIMAL from an import keeps its code.
    m.Field(1)->typeInfo.sqlType = 3;
    // Without the remembered code the same field was exported as 8 above.
    EXPECT_EQ(BuildExportExchangeFile(m, {}, false).columns[1].sqlType, 3);
    // The bytes read back.
    ExportExchangeFile read;
    ASSERT_TRUE(ReadExportExchangeFile(WriteExportExchangeFile(file), read));
    EXPECT_EQ(read.rows, file.rows);
}

// Compares the export in one string with the export handed over piece by piece, with and without
// categories, since the two produce different columns.
TEST_F(ExchangeImport, ExportInPiecesGivesTheSameBytesAndStopsWhenAPieceIsRefused)
{
    const int32_t text = addField("Text");
    const int32_t amount = addField("Betrag", kTypeNumber);
    const int32_t top = KORVAX_AddCategory(db, -2, "Kunden");
    // More than two pieces of a megabyte.
    for (int i = 0; i < 40000; ++i) {
        const int32_t record = addRecord(i % 2 ? top : -2, "Satz");
        // The umlaut is a single byte outside ASCII, so the pieces are also compared with such
        // bytes in them.
        KORVAX_SetData(db, text, ("ein etwas l\xE4ngerer Text " + std::to_string(i)).c_str(), record, 0, nullptr, nullptr);
        KORVAX_SetData(db, amount, (std::to_string(i) + ",5").c_str(), record, 0, nullptr, nullptr);
    }
    for (const bool categories : {false, true}) {
        const std::string whole = WriteExportExchangeBytes(manager(), {}, categories);
        // Guards the test itself: 2 << 20 is 2,097,152 bytes, and with less data the export might
        // fit into one piece and the checks below would say little.
        ASSERT_GT(whole.size(), 2u << 20);
        std::vector<std::string> pieces;
        ASSERT_TRUE(WriteExportExchange(manager(), {}, categories, [&](std::string_view piece) {
            // The piece is a view, so its bytes are copied into a string before the callback
            // returns.
            pieces.emplace_back(piece);
            return true;
        }));
        EXPECT_GT(pieces.size(), 1u);
        std::string joined;
        for (const std::string& piece : pieces) joined += piece;
        EXPECT_EQ(joined, whole) << categories;

        int calls = 0;
        // The first call counts to 1 and accepts, the second counts to 2 and refuses. A third call
        // would mean that the export ignored the answer.
        EXPECT_FALSE(WriteExportExchange(manager(), {}, categories, [&](std::string_view) { return ++calls < 2; }));
        EXPECT_EQ(calls, 2) << "nothing is handed over after a refused piece";
    }
    // Written into a file: the same bytes; a file that cannot be opened fails.
    const std::string path = folder + "export.dat";
    // Creates the file empty beforehand, so what is tested is writing into one that already
    // exists.
    std::ofstream(path, std::ios::binary).flush();
    ASSERT_TRUE(WriteExchangeFile(path, [&](const ExchangeSink& sink) {
        return WriteExportExchange(manager(), {}, true, sink);
    }));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), WriteExportExchangeBytes(manager(), {}, true));
    EXPECT_FALSE(WriteExchangeFile(folder + "fehlt/export.dat", [&](const ExchangeSink& sink) {
        return WriteExportExchange(manager(), {}, true, sink);
    }));
}

// The library's part in a round trip: export rows become import rows (the
// stored forms), with categories by path and the id and info columns.
ImportExchangeFile AsImport(const ExportExchangeFile& exported, int16_t categoryColumns)
{
    ImportExchangeFile file;
    file.categoryColumnCount = categoryColumns;
    for (const ExportColumn& column : exported.columns) file.columns.push_back({column.name, column.sqlType, -1});
    for (const auto& row : exported.rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) cells.push_back(cell.first);
        file.rows.push_back(std::move(cells));
    }
    return file;
}

// Exports one database, imports the result into a second, and compares the two as text. The data
// includes an empty category, a byte outside ASCII, a negative number and an empty date.
TEST_F(ExchangeImport, ExportThenImportGivesAnEqualDatabase)
{
    const int32_t text = addField("Text");
    const int32_t amount = addField("Betrag", kTypeNumber);
    const int32_t date = addField("Datum", kTypeDate);
    const int32_t paid = addField("Bezahlt", kTypeYesNo);
    const int32_t customers = KORVAX_AddCategory(db, -2, "Kunden");
    const int32_t north = KORVAX_AddCategory(db, customers, "Nord");
    KORVAX_AddCategory(db, -2, "Leer");
    const struct {
        int32_t parent;
        const char* title;
        const char* values[4];
    } records[] = {{north, "Meier", {"M\xFCller & Co", "12,50", "24.12.2007", "1"}},
                   {customers, "Schulz", {"", "-3", "01.01.2008", "0"}},
                   {-2, "Oben", {"frei", "0", "", "0"}}};
    for (const auto& r : records) {
        const int32_t id = addRecord(r.parent, r.title);
        const int32_t fields[] = {text, amount, date, paid};
        for (int i = 0; i < 4; ++i) KORVAX_SetData(db, fields[i], r.values[i], id, 0, nullptr, nullptr);
    }
    const std::vector<std::string> original = Tree();
    const ExportExchangeFile exported = BuildExportExchangeFile(manager(), {}, true);
    // What remains after the id and info columns and the four fields are the category columns: 9 -
    // 2 - 4 = 3 here. The 4 has to follow the number of fields added above.
    const int16_t levels = static_cast<int16_t>(exported.columns.size() - 2 - 4);
    const std::string path = Write(AsImport(exported, levels));

    KORVAX_DB copy = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_EQ(KORVAX_Import(copy, path.c_str(), nullptr, nullptr, nullptr, 0, kImportFromExchangeFile, nullptr,
                            nullptr, 0, nullptr, nullptr, nullptr),
              1)
        << KORVAX_GetLastError();
    // Tree() and manager() work on db, so the copy takes its place for the comparison. The second
    // swap below gives the fixture its own database back before tear-down.
    std::swap(db, copy);
    EXPECT_EQ(Tree(), original);
    TDBManager& m = manager();
    ASSERT_EQ(m.FieldCount(), 4);
    EXPECT_EQ(m.Field(1)->Type(), kTypeNumber);
    EXPECT_EQ(m.Field(2)->Type(), kTypeDate);
    EXPECT_EQ(m.Field(3)->Type(), kTypeYesNo);
    std::swap(db, copy);
}

// Runs three directory imports on the same database, each replacing what the one before it left,
// and then looks at the exchange bytes directly.
TEST_F(ExchangeImport, DirectoryImportOfATemporaryTree)
{
    const std::string root = folder + "Daten";
    std::filesystem::create_directories(root + "/Kunden/2001");
    for (const char* file : {"/b.txt", "/A.TXT", "/Kunden/2001/Brief.DOC", "/Kunden/notiz.txt", "/bild.png"})
        std::ofstream(root + file) << "x";
    // The patterns differ in case from some file names, one has blanks around it, and one is given
    // twice. No file may be listed twice for that, and bild.png matches none.
    const char* patterns[] = {"*.txt", " *.DOC ", "*.txt"};
    addField("Alt");
    // The root is given with a trailing slash here and without one in the next call; the stored
    // paths must come out the same, with no doubled slash.
    ASSERT_EQ(KORVAX_ImportDir(db, (root + "/").c_str(), 1, 1, 3, patterns), 1) << KORVAX_GetLastError();
    TDBManager& m = manager();
    ASSERT_EQ(m.FieldCount(), 2);
    EXPECT_EQ(m.Field(0)->name, "FILENAME");
    EXPECT_EQ(m.Field(1)->name, "SFILENAME");
    // Sorted without regard to case; names keep their case; the folders
    // become the path: as in every import, the last filled category cell of
    // a record's row is its title.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"-|" + root + "/A.TXT|A.TXT", "-|" + root + "/b.txt|b.txt",
                                                "+Kunden||",
                                                "  -2001|" + root + "/Kunden/2001/Brief.DOC|Brief.DOC",
                                                "  -|" + root + "/Kunden/notiz.txt|notiz.txt"}));

    // Not recursive: the folder's own files only, no category column.
    ASSERT_EQ(KORVAX_ImportDir(db, root.c_str(), 1, 0, 1, patterns), 1);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"-|" + root + "/A.TXT|A.TXT", "-|" + root + "/b.txt|b.txt"}));
    // No pattern: the two fields and nothing else.
    ASSERT_EQ(KORVAX_ImportDir(db, root.c_str(), 0, 1, 0, nullptr), 1);
    EXPECT_TRUE(Tree().empty());
    EXPECT_EQ(m.FieldCount(), 2);
    // The exchange bytes: depth two, empty category cells padded.
    ImportExchangeFile read;
    ASSERT_TRUE(ReadImportExchangeFile(
        DirectoryExchangeBytes(root, {root + "/a.txt", root + "/Kunden/2001/Brief.DOC"}), read));
    EXPECT_EQ(read.categoryColumnCount, 2);
    EXPECT_EQ(read.rows[0], (std::vector<std::string>{"", "", root + "/a.txt", "a.txt"}));
    EXPECT_EQ(read.rows[1], (std::vector<std::string>{"Kunden", "2001", root + "/Kunden/2001/Brief.DOC", "Brief.DOC"}));
}

// Writes one definition per case and checks whether it is taken as a linked text import and, if
// so, which separator, delimiter and header setting it yields.
TEST_F(ExchangeImport, ImportDefinitionsThatReadATextSource)
{
    const std::string source = folder + "kunden.CSV";
    // The ".txt" stands in the folder's name while the file ends in ".dat", so a plain search of
    // the whole path would wrongly accept it.
    const std::string inName = folder + "ordner.txt.d/";
    std::filesystem::create_directories(inName);
    std::ofstream(source) << "x";
    std::ofstream(inName + "daten.dat") << "x";
    struct Case {
        const char* what;
        std::string body;
        bool textSource;
        char separator = '\0';
        char delimiter = '\0';
        bool columnLine = false;
    };
    // Both settings are needed; the two cases that each change one of them are refused. Keys left
    // out fall back to a semicolon, no delimiter and a column line.
    const std::string linked = "[ODBC_IMPORT]\nTXT_IMPORT_USE=1\nIMPORT_TYPE=3\n";
    const Case cases[] = {
        {"csv, linked", linked + "DATASOURCE=" + source + "\n", true, ';', '\0', true},
        {"not linked", "[ODBC_IMPORT]\nTXT_IMPORT_USE=1\nIMPORT_TYPE=0\nDATASOURCE=" + source + "\n", false},
        {"not a text import", "[ODBC_IMPORT]\nTXT_IMPORT_USE=0\nIMPORT_TYPE=3\nDATASOURCE=" + source + "\n", false},
        {".txt only in a folder name", linked + "DATASOURCE=" + inName + "daten.dat\n", false},
        {"missing source", linked + "DATASOURCE=" + folder + "fehlt.csv\n", false},
        {"empty source", linked + "DATASOURCE=\n", false},
        {"tab, delimiter, header", linked + "DATASOURCE=" + source +
                                       "\nTXT_IMPORT_SEPTYPE=0\nTXT_IMPORT_STRING_DELIM=\"'\"\nTXT_IMPORT_USECOLUMNS=0\n",
         true, '\t', '\'', false},
        {"user separator", linked + "DATASOURCE=" + source + "\nTXT_IMPORT_SEPTYPE=4\nTXT_IMPORT_USER_SEP=|\n", true, '|', '\0', true},
        {"type 7 is not printable", linked + "DATASOURCE=" + source + "\nTXT_IMPORT_SEPTYPE=7\n", true, ';', '\0', true},
        {"type 35 stands for #", linked + "DATASOURCE=" + source + "\nTXT_IMPORT_SEPTYPE=35\n", true, '#', '\0', true},
    };
    for (const Case& c : cases) {
        const std::string definition = folder + "import.imp";
        std::ofstream(definition, std::ios::trunc) << c.body;
        TextImportProfile profile;
        EXPECT_EQ(ReadTextImportProfile(definition, profile), c.textSource) << c.what;
        // A refused definition makes no promise about the profile, so its members are not
        // compared.
        if (!c.textSource)
            continue;
        EXPECT_EQ(profile.dataSource, c.body.find(source) != std::string::npos ? source : profile.dataSource) << c.what;
        EXPECT_EQ(profile.separator, c.separator) << c.what;
        EXPECT_EQ(profile.delimiter, c.delimiter) << c.what;
        EXPECT_EQ(profile.columnLine, c.columnLine) << c.what;
    }
    EXPECT_FALSE(ReadTextImportProfile(folder + "fehlt.imp", *std::make_unique<TextImportProfile>()));
}

// The first flag suppresses the header line when true. Lines are joined by CR LF, with none after
// the last, and the expected strings fix this exactly.
TEST_F(ExchangeImport, TextSourceWriteBackByteForByte)
{
    // Without entries: an empty file, no header even when asked for.
    EXPECT_EQ(TextSourceBytes(manager(), false, '"', ';'), "");
    const int32_t name = addField("Name");
    const int32_t amount = addField("Betrag", kTypeNumber);
    const int32_t first = addRecord(-2, "Erste");
    KORVAX_SetData(db, name, "Meier; Sohn", first, 0, nullptr, nullptr);
    KORVAX_SetData(db, amount, "12,5", first, 0, nullptr, nullptr);
    const int32_t second = addRecord(-2, "Zweite");
    KORVAX_SetData(db, name, "O\"Neil", second, 0, nullptr, nullptr);
    // No categories: no path, id or info columns; a value holding the
    // separator or the delimiter is quoted with the delimiter doubled.
    EXPECT_EQ(TextSourceBytes(manager(), true, '"', ';'), "\"Meier; Sohn\";12,50\r\n\"O\"\"Neil\";");
    // No delimiter is given, yet values that need quoting still get double quotes: "12,50" because
    // the comma is now the separator, and O"Neil because of its quote. "Meier; Sohn" no longer
    // needs them.
    EXPECT_EQ(TextSourceBytes(manager(), false, '\0', ','), "Name,Betrag\r\nMeier; Sohn,\"12,50\"\r\n\"O\"\"Neil\",");

    // A single category is enough to add the path, id and info columns, which stand after the
    // fields.
    const int32_t category = KORVAX_AddCategory(db, -2, "Kunden");
    const int32_t inside = addRecord(category, "Innen");
    KORVAX_SetData(db, name, "Schulz", inside, 0, nullptr, nullptr);
    // With a delimiter given, text is quoted even when empty, while numbers and unused path cells
    // stay bare. The info numbers are 33 + 65536 = 65569 for a top-level record, 34 + 65536 =
    // 65570 for the category and 33 + 131072 = 131105 for the record inside it.
    const std::string expected = "Name;Betrag;CATEGORY_1;CATEGORY_2;BALTRUNE_ID;BALTRUNE_INFO\r\n"
                                 "'Meier; Sohn';12,50;'Erste';;" + std::to_string(first) + ";65569\r\n"
                                 "'O\"Neil';;'Zweite';;" + std::to_string(second) + ";65569\r\n"
                                 "'';;'Kunden';;" + std::to_string(category) + ";65570\r\n"
                                 "'Schulz';;'Kunden';'Innen';" + std::to_string(inside) + ";131105";
    EXPECT_EQ(TextSourceBytes(manager(), false, '\'', ';'), expected);

    // Written through a temporary file that takes the name.
    const std::string target = folder + "kunden.csv";
    // Old content is put there so that the comparison also proves it is gone.
    std::ofstream(target) << "alt";
    ASSERT_TRUE(WriteTextSource(manager(), target, false, '\'', ';'));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), expected);
    EXPECT_FALSE(WriteTextSource(manager(), folder + "fehlt/kunden.csv", false, '\'', ';'));
}

TEST_F(ExchangeImport, SqlTypesBothWays)
{
    // Import: the column's SQL type makes the field; export: the field's
    // type gives the code when it remembers none.
    struct Case {
        int16_t sql;
        int16_t decimals;
        int16_t type;
        int16_t madeDecimals;
        int16_t exported;
    };
    // Integer codes ignore the decimals given, so {5, 3} makes 0. The others keep them, or get 2
    // when given -1. On the way out, a number without decimals becomes 4 and one with decimals 8,
    // which is why {8, 0} comes back as 4.
    const Case cases[] = {
        {1, -1, kTypeText, 2, 12},    {12, -1, kTypeText, 2, 12},  {-1, -1, kTypeText, 2, 12},
        {4, -1, kTypeNumber, 0, 4},   {5, 3, kTypeNumber, 0, 4},   {-6, -1, kTypeNumber, 0, 4},
        {-5, -1, kTypeNumber, 0, 4},  {2, 4, kTypeNumber, 4, 8},   {3, -1, kTypeNumber, 2, 8},
        {6, 1, kTypeNumber, 1, 8},    {7, -1, kTypeNumber, 2, 8},  {8, 0, kTypeNumber, 0, 4},
        {9, -1, kTypeDate, 2, 9},     {10, -1, kTypeTime, 2, 10},  {11, -1, kTypeDateTime, 2, 11},
        {-7, -1, kTypeYesNo, 2, -7},  {-2, -1, kTypeBinary, 2, -3}, {-3, -1, kTypeBinary, 2, -3},
        {-4, -1, kTypeBinary, 2, -3}, {0, -1, kTypeText, 2, 12},   {99, -1, kTypeText, 2, 12},
    };
    ImportExchangeFile file;
    // The columns are added in table order, so field i of the import belongs to case i. No rows
    // are needed, since the columns alone make the fields.
    for (const Case& c : cases)
        file.columns.push_back({"S" + std::to_string(c.sql) + "_" + std::to_string(c.decimals), c.sql, c.decimals});
    ASSERT_EQ(Import(Write(file)), 1);
    TDBManager& m = manager();
    ASSERT_EQ(m.FieldCount(), static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TDBFieldInfo& field = *m.Field(static_cast<int32_t>(i));
        EXPECT_EQ(field.Type(), c.type) << c.sql;
        // For other types the decimals in the table are not compared.
        if (c.type == kTypeNumber) {
            EXPECT_EQ(field.typeInfo.decimals, c.madeDecimals) << c.sql;
        }
        // The import has stored the column's code here, and ToSqlType would otherwise be tested
        // with a remembered code and not with the field's type.
        field.typeInfo.sqlType = 0; // as a field made by hand
        EXPECT_EQ(field.typeInfo.ToSqlType(), c.exported) << c.sql;
    }
    // Positions 12 and 14 are the rows with SQL codes 9 and 11, the date and the date with time.
    EXPECT_EQ(m.Field(12)->typeInfo.dateFormat, "%d.%m.%y");
    EXPECT_EQ(m.Field(14)->typeInfo.dateFormat, "%d.%m.%y %H:%M:%S");
}

// Global because the notification is a plain function; the test clears it before use.
std::vector<std::pair<int32_t, int32_t>> g_events;

int32_t RecordEvent(intptr_t, NotifyEvent* event)
{
    // Keeps copies of the two numbers, not the pointer to the event.
    g_events.emplace_back(event->kind, event->entryId);
    return 1;
}

TEST_F(ExchangeImport, ImportTellsTheHostOfTheTreeAndTheCurrentEntry)
{
    addField("Name");
    const int32_t kept = addRecord();
    ImportExchangeFile file;
    file.mode = kImportAppend;
    file.columns = {{"Name", 12, -1}};
    file.rows = {{"neu"}};
    g_events.clear();
    // Registered after the field and the record were made, so their creation adds no events, and
    // removed right after the import so that the list holds what the import itself reported.
    KORVAX_SetNotification(&RecordEvent, 0);
    ASSERT_EQ(Import(Write(file)), 1);
    KORVAX_SetNotification(nullptr, 0);
    // The first top-level entry for the tree, then the current entry: the
    // one from before, which is still there.
    EXPECT_EQ(g_events, (std::vector<std::pair<int32_t, int32_t>>{{9, kept}, {2, kept}}));
    EXPECT_EQ(manager().CurrentEntry(), kept);
}

} // namespace
} // namespace korvax::test
