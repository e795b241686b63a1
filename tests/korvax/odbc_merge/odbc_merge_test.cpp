// The real merge library (libodbc_merge.so) against the SQLite ODBC driver
// and text files: import through definitions, and linked tables whose every
// change the engine writes through, checked against the database file with
// SQLite's own library after each step.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/linked_table.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/odbc_merge/merge_dialogs.h"
#include "odbc_merge/odbc_test_support.h"
#include "platform/atomic_file.h"
#include "platform/temp_files.h"
#include "platform/text.h"

namespace korvax::test {
namespace {

using Row = std::map<std::string, std::string>;   // column -> text ("<null>" for NULL)

// Scripted answers in place of the merge library's dialogs.
class ScriptedDialogs : public odbc_merge::MergeDialogs {
public:
    // Plays the user: it works on the choice as the dialog would and returns whether the dialog
    // was confirmed. While it is empty, the answer is Cancel.
    std::function<bool(odbc_merge::ImportChoice&)> onImport;
    std::function<bool(odbc_merge::ExportChoice&, bool)> onExport;
    // Counts both dialogs, confirmed or not, so a test can tell that one was asked for.
    int shown = 0;
    bool ChooseImport(odbc_merge::ImportChoice& choice, void*) override
    {
        ++shown;
        return onImport && onImport(choice);
    }
    bool ChooseExport(odbc_merge::ExportChoice& choice, bool editing, void*) override
    {
        ++shown;
        return onExport && onExport(choice, editing);
    }
};

// Puts dialogs into the loaded merge library for the scope's life.
class DialogsInLibrary {
public:
    explicit DialogsInLibrary(odbc_merge::MergeDialogs* dialogs)
    {
        // Opening a library that is already loaded gives the same instance, so dialogs set here
        // are the ones the engine's import meets.
        void* library = dlopen(ODBC_MERGE_PATH, RTLD_NOW);
        set_ = library ? reinterpret_cast<Set>(dlsym(library, "ODBC_SetDialogs")) : nullptr;
        // The library returns the dialogs it had, which are kept to be put back at the end of the
        // scope.
        if (set_)
            previous_ = set_(dialogs);
        // Gives back just this constructor's hold. The function pointer kept in set_ stays good as
        // long as something else keeps the library loaded.
        if (library)
            dlclose(library);
    }
    // Takes the test's dialogs out again. They must be declared before this object, so that they
    // are still alive when it is destroyed.
    ~DialogsInLibrary()
    {
        if (set_)
            set_(previous_);
    }
    // False when the library or its ODBC_SetDialogs function was not found. Tests assert it first,
    // as the scripted answers would otherwise never be asked.
    bool Ready() const { return set_ != nullptr; }

private:
    using Set = odbc_merge::MergeDialogs* (*)(odbc_merge::MergeDialogs*);
    Set set_ = nullptr;
    odbc_merge::MergeDialogs* previous_ = nullptr;
};

// The field callback of the tests: every call noted as the field name, "!"
// when nothing is linked and "$" for the last; nothing linked is refused.
std::vector<std::string> g_fieldCalls;
int32_t NoteFieldCall(intptr_t, const char* field, int32_t linked, int32_t last)
{
    // For example "BETRAG$" is a linked field in the last call, and "!$" is a single call with an
    // empty name and nothing linked.
    g_fieldCalls.push_back(std::string(field) + (linked ? "" : "!") + (last ? "$" : ""));
    return linked ? 1 : 0;
}

// One folder and one pair of ODBC files serve the suite, while the SQLite file in it is made anew
// for each test. Tests change data through the engine and then read that file with SQLite
// directly, past the ODBC driver and the engine.
class OdbcMergeTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        folder = new std::string(zlv::makeTempFolder("odbcmerge"));
        odbc = new PrivateOdbcFiles(*folder);
    }
    static void TearDownTestSuite()
    {
        // The ODBC files were given the folder's path, so they go before the folder is removed.
        delete odbc;
        zlv::removeTree(*folder);
        delete folder;
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_FALSE(SqliteOdbcDriver().empty()) << "the SQLite ODBC driver (libsqliteodbc) is missing";
        KeepOdbcModulesResident(ODBC_MERGE_PATH, SqliteOdbcDriver());
        InstallExchangeHooks();
        SetMergeLibraryPath(ODBC_MERGE_PATH);
        // One data source file for the whole program, made anew for each
        // test: the driver manager keeps what it read of odbc.ini for a
        // while, so the file's content must not change between tests.
        dbFile = *folder + "/daten.db";
        // The path is the same in every test, so the file of the previous one must go first.
        // Otherwise CREATE TABLE would meet an existing table.
        std::remove(dbFile.c_str());
        odbc->Write("[SQLite3]\nDriver=" + SqliteOdbcDriver() + "\n",
                    "[zlvtest]\nDriver=SQLite3\nDatabase=" + dbFile + "\n");
        // The column types matter to the tests: the import derives field types from them, and the
        // default of menge shows whether a new row is read back.
        Sql("CREATE TABLE kunden (nr INTEGER PRIMARY KEY, name TEXT, betrag REAL, menge INTEGER DEFAULT 7, "
            "seit DATE)");
        Sql("INSERT INTO kunden VALUES (3, 'Meier', 12.5, 2, '2024-01-31')");
        // Stored as UTF-8, while the engine holds 1252. The empty date lets the tests see how NULL
        // comes in.
        Sql("INSERT INTO kunden VALUES (5, 'M\xC3\xBCller', 0.25, 1, NULL)");
    }
    void TearDown() override
    {
        // The base fixture ends first, while the merge library is still there for a database that
        // may be linked.
        EngineTest::TearDown();
        UnloadOutsideLibraries();
        SetMergeLibraryPath("");
    }

    // Runs SQL on the database file through SQLite itself.
    void Sql(const std::string& sql)
    {
        // Each call opens and closes a handle of its own, so the test holds no lock on the file
        // while the engine writes to it.
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(dbFile.c_str(), &handle), SQLITE_OK);
        char* error = nullptr;
        // On success the error pointer stays null, which the message and sqlite3_free both allow
        // for.
        EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
    }
    // Every row of a table by its key, as SQLite holds it.
    std::map<int64_t, Row> Rows(const std::string& table = "kunden", const std::string& key = "nr")
    {
        std::map<int64_t, Row> rows;
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(dbFile.c_str(), &handle), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, ("SELECT * FROM " + table).c_str(), -1, &statement, nullptr), SQLITE_OK);
        // A failed prepare leaves the statement null. The loop is then skipped and the result is
        // empty, besides the failure already noted.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            Row row;
            int64_t id = -1;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                // NULL gets a mark of its own, so a test can tell it from an empty text.
                // ExpectSameRows turns it into "" before comparing.
                row[sqlite3_column_name(statement, c)] = text ? text : "<null>";
                // One side is a std::string, so this compares the texts and not the pointers.
                if (sqlite3_column_name(statement, c) == key)
                    id = sqlite3_column_int64(statement, c);
            }
            rows[id] = row;
        }
        // The statement must be finalized before the close, because sqlite3_close refuses a handle
        // that still has one.
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return rows;
    }
    std::vector<std::string> Columns(const std::string& table = "kunden")
    {
        std::vector<std::string> names;
        for (const auto& [column, value] : Rows(table).begin()->second) names.push_back(column);
        return names;
    }

    // The body may open further sections after its own lines, as the [FIELDS] part of the text
    // file test does. The counter keeps every path new.
    std::string Definition(const std::string& body)
    {
        const std::string path = *folder + "/def" + std::to_string(++counter) + ".imp";
        std::ofstream(path) << "[ODBC_IMPORT]\n" << body;
        return path;
    }
    int32_t Import(const std::string& source, int32_t flags = 0)
    {
        // No target fields and no callback are passed, so the definition alone decides which
        // columns arrive. Tests read 1 as success and 0 as failure, with the reason in
        // KORVAX_GetLastError.
        return KORVAX_Import(db, source.c_str(), nullptr, nullptr, nullptr, 0, flags, nullptr, nullptr, 0, nullptr,
                             nullptr, nullptr);
    }
    // Asks for the database behind db each time, because tests close it and open another. It must
    // be open when this is called.
    TDBManager& manager() { return *FindDatabase(db); }
    int32_t Field(const char* name) { return KORVAX_GetFieldIndex(db, name); }
    // The engine's records by their row keys, as texts of the given fields.
    std::map<int64_t, Row> EngineRows(const std::vector<std::string>& fields)
    {
        std::map<int64_t, Row> rows;
        std::vector<TDBCategoryData*> entries;
        manager().CollectChildren(manager().DefaultView().root, entries, kKindRecords, true, false, nullptr, false);
        for (TDBCategoryData* entry : entries) {
            // Records sharing a row key would fall into one entry here, and the size check in
            // ExpectSameRows would then fail.
            Row& row = rows[entry->sqlRowKey];
            for (const std::string& field : fields) row[field] = raw(Field(field.c_str()), entry->id);
        }
        return rows;
    }
    // The server's rows equal the engine's, the numbers compared as numbers.
    void ExpectSameRows(const std::vector<std::string>& fields)
    {
        const auto engine = EngineRows(fields);
        const auto server = Rows();
        ASSERT_EQ(engine.size(), server.size());
        for (const auto& [key, row] : engine) {
            ASSERT_TRUE(server.count(key)) << key;
            for (const std::string& field : fields) {
                const std::string& mine = row.at(field);
                // The file holds UTF-8 and the engine 1252, so the texts are brought to the
                // engine's form first.
                std::string theirs = zlv::cp1252FromUtf8(server.at(key).at(field));
                if (theirs == "<null>")
                    theirs.clear();
                char* end = nullptr;
                const double number = std::strtod(mine.c_str(), &end);
                // A value counts as a number when strtod reads all of it, so a different number of
                // decimals does not matter. An empty text must be excluded, as it would be taken
                // for 0.
                if (!mine.empty() && end && *end == '\0')
                    EXPECT_DOUBLE_EQ(number, std::strtod(theirs.c_str(), nullptr)) << key << " " << field;
                else
                    EXPECT_EQ(mine, theirs) << key << " " << field;
            }
        }
    }

    static std::string* folder;
    static PrivateOdbcFiles* odbc;
    // Shared by the whole suite, because definition and text files of earlier tests stay in the
    // folder until its end.
    static int counter;
    std::string dbFile;
};

std::string* OdbcMergeTest::folder = nullptr;
PrivateOdbcFiles* OdbcMergeTest::odbc = nullptr;
int OdbcMergeTest::counter = 0;

// A definition without KEY_COLUMN and IMPORT_TYPE gives a one-time copy: fields are made from the
// columns, rows become records, and no link is left behind.
TEST_F(OdbcMergeTest, ImportsATableThroughTheDataSource)
{
    ASSERT_EQ(Import(Definition("DATASOURCE=zlvtest\nTABLE=kunden\n")), 1) << KORVAX_GetLastError();
    EXPECT_EQ(KORVAX_GetFieldSize(db), 5);
    FieldDesc info{};
    ASSERT_EQ(KORVAX_GetFieldInfo(db, Field("seit"), &info, nullptr), 1);
    // The declared column types decide: DATE becomes a date field, and INTEGER a number without
    // decimals.
    EXPECT_EQ(info.type, kTypeDate);
    ASSERT_EQ(KORVAX_GetFieldInfo(db, Field("menge"), &info, nullptr), 1);
    EXPECT_EQ(info.type, kTypeNumber);
    EXPECT_EQ(info.decimals, 0);
    std::vector<TDBCategoryData*> entries;
    manager().CollectChildren(manager().DefaultView().root, entries, kKindRecords, true, false, nullptr, false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(raw(Field("name"), entries[0]->id), "Meier");
    // The engine's raw date has day and month without leading zeros, and then four zeros after the
    // year.
    EXPECT_EQ(raw(Field("seit"), entries[0]->id), "31.1.2024.0.0.0.0");
    EXPECT_EQ(raw(Field("name"), entries[1]->id), "M\xFCller");   // UTF-8 in the table, 1252 in the engine
    // A NULL in the table is an empty value in the engine.
    EXPECT_EQ(raw(Field("seit"), entries[1]->id), "");
    EXPECT_EQ(manager().SqlLink().connection, 0u);   // not linked
}

TEST_F(OdbcMergeTest, FailuresOfTheSourceAreImportFailures)
{
    // Each source fails at a different point, yet the engine reports the same result and error
    // code for all of them. The name with a semicolon matters because that character parts the
    // entries of an ODBC connection string.
    struct Case {
        const char* what;
        std::string source;
    } cases[] = {
        {"unknown data source", Definition("DATASOURCE=gibtsnicht\nTABLE=kunden\n")},
        {"unknown table", Definition("DATASOURCE=zlvtest\nTABLE=fehlt\n")},
        {"name with a quote", Definition("DATASOURCE=zlvtest\nTABLE=kunden\" --\n")},
        {"separator in a bare name", Definition("DATASOURCE=zlv;test\nTABLE=kunden\n")},
        {"linked without a key", Definition("DATASOURCE=zlvtest\nTABLE=kunden\nIMPORT_TYPE=3\n")},
        {"missing definition", *folder + "/fehlt.imp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Import(c.source), 0) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), kErrorImportCancelled) << c.what;
    }
    // A library that is not there at all.
    SetMergeLibraryPath(*folder + "/nicht-da.so");
    EXPECT_EQ(Import(Definition("DATASOURCE=zlvtest\nTABLE=kunden\n")), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorOdbcLibrary);
}

// Offers the caller's four fields to the import, with the definition's [FIELDS] section linking
// three of them to columns of the text file.
TEST_F(OdbcMergeTest, TextFilesAndOfferedColumns)
{
    const std::string csv = *folder + "/buchungen.csv";
    // The quoted cells hold what a plain split would get wrong: a separator inside the text and
    // doubled quotes that stand for one.
    std::ofstream(csv, std::ios::binary) << "Datum;Text;Betrag\r\n31.01.2024;\"B\xFCro; Miete\";119,00\r\n"
                                            "01.02.2024;\"sagt \"\"Hallo\"\"\";5,5\r\n";
    const std::string definition = Definition("TXT_IMPORT_USE=1\nDATASOURCE=" + csv +
                                              "\nTXT_IMPORT_USECOLUMNS=0\nTXT_IMPORT_SEPTYPE=1\n"
                                              "TXT_IMPORT_STRING_DELIM=\"\n[FIELDS]\nBELEGDATUM=Datum\n"
                                              "BUCHUNGSTEXT=Text\nBRUTTO_BETRAG=Betrag\n");
    addField("BELEGDATUM");
    addField("BUCHUNGSTEXT");
    addField("BRUTTO_BETRAG");
    // This field is offered but missing from [FIELDS], so it stays empty in the new records.
    addField("NETTO_BETRAG");
    const char* captions[] = {"Belegdatum", "Buchungstext", "Bruttobetrag", "Nettobetrag"};
    const char* names[] = {"BELEGDATUM", "BUCHUNGSTEXT", "BRUTTO_BETRAG", "NETTO_BETRAG"};
    // Static, because a lambda passed as a plain function pointer cannot capture. The test clears
    // the list and flips the flag between the runs.
    static std::vector<std::string> linked;
    static bool refuse = false;
    const KORVAX_MergeCallback callback = [](intptr_t, const char* name, int32_t isLinked, int32_t last) -> int32_t {
        linked.push_back(std::string(name) + (isLinked ? "" : "!") + (last ? "." : ""));
        return refuse ? 0 : 1;
    };
    int32_t count = 0;
    int32_t* ids = nullptr;
    ASSERT_EQ(KORVAX_Import(db, definition.c_str(), nullptr, nullptr, nullptr, 0, 0x124, &count, &ids, 4, captions,
                            names, callback),
              1);
    // The callback hears of the three linked fields in their offered order. The dot for the last
    // call therefore sits on BRUTTO_BETRAG, not on the unlinked fourth field.
    EXPECT_EQ(linked, (std::vector<std::string>{"BELEGDATUM", "BUCHUNGSTEXT", "BRUTTO_BETRAG."}));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(raw(0, ids[0]), "31.01.2024");   // as delivered (0x100)
    EXPECT_EQ(raw(1, ids[0]), "B\xFCro; Miete");
    EXPECT_EQ(raw(2, ids[0]), "119,00");
    EXPECT_EQ(raw(1, ids[1]), "sagt \"Hallo\"");
    EXPECT_EQ(raw(3, ids[1]), "");
    // The id list was allocated by the import and is released with this call, so ids must not be
    // read afterwards.
    KORVAX_GetCategoryDeleteChildList(ids);

    // Appended, not replaced; a refused link adds nothing.
    refuse = true;
    linked.clear();
    count = 0;
    EXPECT_EQ(KORVAX_Import(db, definition.c_str(), nullptr, nullptr, nullptr, 0, 0x124, &count, &ids, 4, captions,
                            names, callback),
              0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorImportCancelled);
    EXPECT_EQ(count, 0);
    refuse = false;
    ASSERT_EQ(KORVAX_Import(db, definition.c_str(), nullptr, nullptr, nullptr, 0, 0x124, &count, &ids, 4, captions,
                            names, callback),
              1);
    EXPECT_EQ(count, 2);
    KORVAX_GetCategoryDeleteChildList(ids);
    std::vector<TDBCategoryData*> entries;
    manager().CollectChildren(manager().DefaultView().root, entries, kKindRecords, true, false, nullptr, false);
    // Two records from the first run and two from the third. The refused run in between added
    // none.
    EXPECT_EQ(entries.size(), 4u);
}

// Sends a record out to a text file and back into a second database, checking the exact bytes in
// between.
TEST_F(OdbcMergeTest, ExportWritesATextFileTheImportReadsBack)
{
    addField("Name");
    addField("Betrag", kTypeNumber);
    const int32_t a = addRecord();
    // The text contains the separator, so the export has to put it in quotes for the import to
    // read it as one cell.
    KORVAX_SetData(db, 0, "x'); DROP TABLE t; --", a, 0, nullptr, nullptr);
    KORVAX_SetData(db, 1, "12,5", a, 0, nullptr, nullptr);
    const std::string csv = *folder + "/export.csv";
    const std::string definition = Definition("TXT_IMPORT_USE=1\nDATASOURCE=" + csv +
                                              "\nTXT_IMPORT_USECOLUMNS=0\nTXT_IMPORT_SEPTYPE=1\n");
    ASSERT_EQ(KORVAX_Export(db, definition.c_str(), nullptr, nullptr, 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr),
              1);
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(csv, bytes));
    // The header comes from the field names, every line ends with a line break, and 12,5 is
    // written with two decimals and a decimal comma.
    EXPECT_EQ(bytes, "Name;Betrag\r\n\"x'); DROP TABLE t; --\";12,50\r\n");

    // The second database starts without fields, so what it holds afterwards came from the file
    // alone.
    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_EQ(KORVAX_Import(other, definition.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr,
                            nullptr, nullptr),
              1);
    std::vector<TDBCategoryData*> entries;
    FindDatabase(other)->CollectChildren(FindDatabase(other)->DefaultView().root, entries, kKindRecords, true, false,
                                         nullptr, false);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(KORVAX_GetData(other, 0, entries[0]->id, 1, 0), "x'); DROP TABLE t; --");
}

// A yes/no field exported into a table comes back as a yes/no field.
TEST_F(OdbcMergeTest, YesNoFieldsKeepTheirTypeThroughATable)
{
    addField("name");
    addField("bezahlt", kTypeYesNo);
    // Records are read back in the order they were made, so the later checks find the paid one at
    // 0 and the open one at 1.
    const int32_t paid = addRecord(), open = addRecord();
    KORVAX_SetData(db, 0, "Meier", paid, 0, nullptr, nullptr);
    KORVAX_SetData(db, 1, "1", paid, 0, nullptr, nullptr);
    KORVAX_SetData(db, 0, "Schulz", open, 0, nullptr, nullptr);
    KORVAX_SetData(db, 1, "0", open, 0, nullptr, nullptr);
    // The table janein does not exist yet and is made by the export. The same definition then
    // serves the import.
    const std::string definition = Definition("DATASOURCE=zlvtest\nTABLE=janein\n");
    ASSERT_EQ(KORVAX_Export(db, definition.c_str(), nullptr, nullptr, 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr),
              1)
        << KORVAX_GetLastError();

    KORVAX_DB back = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_EQ(KORVAX_Import(back, definition.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr,
                            nullptr, nullptr),
              1);
    FieldDesc info{};
    ASSERT_EQ(KORVAX_GetFieldInfo(back, KORVAX_GetFieldIndex(back, "bezahlt"), &info, nullptr), 1);
    // The new database knows nothing of the first one's fields, so the type can only have come
    // back through the table's column.
    EXPECT_EQ(info.type, kTypeYesNo);
    std::vector<TDBCategoryData*> entries;
    FindDatabase(back)->CollectChildren(FindDatabase(back)->DefaultView().root, entries, kKindRecords, true, false,
                                        nullptr, false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(KORVAX_GetData(back, KORVAX_GetFieldIndex(back, "bezahlt"), entries[0]->id, 1, 0), "1");
    EXPECT_STREQ(KORVAX_GetData(back, KORVAX_GetFieldIndex(back, "bezahlt"), entries[1]->id, 1, 0), "0");
    ASSERT_EQ(KORVAX_CloseDB(back), 1);
}

// Walks one linked table through adding, changing and deleting a record, then through column
// changes, comparing the file with the engine as it goes. Later steps build on the rows the
// earlier ones left.
TEST_F(OdbcMergeTest, LinkedTableWritesEveryChangeThrough)
{
    const std::string definition = Definition("DATASOURCE=zlvtest\nTABLE=kunden\nKEY_COLUMN=nr\nIMPORT_TYPE=3\n");
    ASSERT_EQ(Import(definition), 1) << KORVAX_GetLastError();
    // A connection number other than 0 marks the link. Without it the changes below would stay in
    // the engine.
    ASSERT_NE(manager().SqlLink().connection, 0u);
    EXPECT_EQ(manager().SqlLink().keyColumn, "nr");
    const std::vector<std::string> fields{"name", "betrag", "menge"};
    // A check before any change, so that later differences can be put down to the step before
    // them.
    ExpectSameRows(fields);

    // Add: the row gets the next key and the table's default comes back.
    const int32_t added = KORVAX_AddRecord(db, -2, "Neu", 0, "Schulz", Field("name"), 0, nullptr);
    ASSERT_GE(added, 0) << KORVAX_GetLastError();
    // The highest key in the table is 5, so the new row gets 6 and the gap at 4 stays open. The
    // engine must keep this number, as later writes find the row by it.
    EXPECT_EQ(manager().GetEntry(added)->sqlRowKey, 6);
    EXPECT_EQ(raw(Field("menge"), added), "7");
    ExpectSameRows(fields);

    // Change: values are bound, so this text arrives as it is.
    const char* injection = "x'); DROP TABLE kunden; --";
    ASSERT_EQ(KORVAX_SetData(db, Field("name"), injection, added, 0, nullptr, nullptr), 1);
    // Given with a decimal comma, as a user types it. The rename check further down finds it in
    // the table as 3.75.
    ASSERT_EQ(KORVAX_SetData(db, Field("betrag"), "3,75", added, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Rows().at(6).at("name"), injection);
    ExpectSameRows(fields);

    // Delete.
    std::vector<TDBCategoryData*> entries;
    manager().CollectChildren(manager().DefaultView().root, entries, kKindRecords, true, false, nullptr, false);
    // The first record is the row with key 3, which leaves the keys 5 and 6.
    ASSERT_EQ(KORVAX_DeleteRecord(db, entries[0]->id, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(Rows().count(3), 0u);
    ExpectSameRows(fields);

    // Fields: add, rename (the values stay in the column), drop.
    FieldDesc notiz = desc("notiz");
    ASSERT_EQ(KORVAX_AddField(db, &notiz, -1, 1), 1);
    ASSERT_EQ(KORVAX_SetData(db, Field("notiz"), "eilig", added, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Rows().at(6).at("notiz"), "eilig");
    // The engine's entry must stay as it is until the table is changed, since SqlChangeField needs
    // the old name and the new one. A copy carries the new description meanwhile.
    TDBFieldInfo renamed = *manager().Field(Field("betrag"));
    renamed.name = renamed.caption = "summe";
    // Changes the column in the table. The line after the assertion then brings the engine's own
    // entry into line, finding it one last time under its old name.
    ASSERT_TRUE(manager().SqlChangeField(nullptr, *manager().Field(Field("betrag")), renamed));
    *manager().Field(Field("betrag")) = renamed;
    EXPECT_EQ(Rows().at(6).at("summe"), "3.75");
    // The table's column is dropped first. Once RemoveField has run, the name can no longer be
    // looked up.
    ASSERT_TRUE(manager().SqlDeleteField(nullptr, *manager().Field(Field("notiz"))));
    ASSERT_TRUE(manager().RemoveField(static_cast<int16_t>(Field("notiz"))));
    EXPECT_EQ(Rows().at(6).count("notiz"), 0u);
    ExpectSameRows({"name", "summe", "menge"});

    // Close and open again: the table holds what the engine held.
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    // The second database is filled purely from the table, so equal rows show that nothing had
    // lived in the engine alone.
    db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_EQ(Import(definition), 1);
    ExpectSameRows({"name", "summe", "menge"});
}

// Follows a definition file used in place of a database file: opened, changed and closed, saved,
// copied, and loaded over another database.
TEST_F(OdbcMergeTest, DefinitionsOpenAsDatabasesAndTextSourcesAreWrittenBack)
{
    const std::string csv = *folder + "/kunden" + std::to_string(++counter) + ".csv";
    // The last line has no line break. Such a file must still give its second record.
    std::ofstream(csv, std::ios::binary) << "nr;name;ort\r\n1;Anna;Kiel\r\n2;Bert;Ulm";
    const std::string definition = Definition("TXT_IMPORT_USE=1\nDATASOURCE=" + csv +
                                              "\nIMPORT_TYPE=3\nKEY_COLUMN=nr\nTXT_IMPORT_USECOLUMNS=0\n"
                                              "TXT_IMPORT_SEPTYPE=1\n");
    // The path of a definition is passed where a database file would be named, and the engine runs
    // the import as part of the opening.
    KORVAX_DB text = KORVAX_OpenDB(definition.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(text, nullptr) << KORVAX_GetLastError();
    TDBManager& opened = *FindDatabase(text);
    EXPECT_TRUE(opened.IsImportDefinition());
    EXPECT_TRUE(opened.SqlLink().textSource);
    EXPECT_EQ(opened.SqlLink().connection, 0u);   // nothing to write through: the file is rewritten at close
    std::vector<TDBCategoryData*> entries;
    opened.CollectChildren(opened.DefaultView().root, entries, kKindRecords, true, false, nullptr, false);
    ASSERT_EQ(entries.size(), 2u);
    const int32_t name = KORVAX_GetFieldIndex(text, "name");
    // The new text contains the separator, so writing it back unquoted would shift the city into
    // the wrong column.
    ASSERT_EQ(KORVAX_SetData(text, name, "Anna; Lena", entries[0]->id, 0, nullptr, nullptr), 1);
    // A second open of the same name returns the handle that is already there. The one close that
    // follows still writes the file.
    EXPECT_EQ(KORVAX_OpenDB(definition.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0), text) << "one database per name";
    ASSERT_EQ(KORVAX_CloseDB(text), 1);
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(csv, bytes));
    EXPECT_NE(bytes.find("\"Anna; Lena\";Kiel"), std::string::npos) << bytes;

    text = KORVAX_OpenDB(definition.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(text, nullptr);
    // The pointers belonged to the closed database and must not be used again.
    entries.clear();
    FindDatabase(text)->CollectChildren(FindDatabase(text)->DefaultView().root, entries, kKindRecords, true, false,
                                        nullptr, false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(KORVAX_GetData(text, KORVAX_GetFieldIndex(text, "name"), entries[0]->id, 1, 0), "Anna; Lena");
    EXPECT_STREQ(KORVAX_GetData(text, KORVAX_GetFieldIndex(text, "ort"), entries[1]->id, 1, 0), "Ulm");

    // Saving in place writes nothing; under another name the definition is
    // copied there, and that copy opens the same source.
    std::string definitionBytes;
    // The bytes are kept to show that neither way of saving in place, without a name or with the
    // definition's own, touches the file.
    ASSERT_TRUE(zlv::readWholeFile(definition, definitionBytes));
    ASSERT_EQ(KORVAX_Save(text, nullptr), 1);
    ASSERT_EQ(KORVAX_Save(text, definition.c_str()), 1);
    std::string after;
    ASSERT_TRUE(zlv::readWholeFile(definition, after));
    EXPECT_EQ(after, definitionBytes);
    // The copy holds the definition and not the data, so both files lead to the same text file.
    const std::string copy = *folder + "/kopie" + std::to_string(++counter) + ".imp";
    ASSERT_EQ(KORVAX_Save(text, copy.c_str()), 1) << KORVAX_GetLastError();
    std::string copied;
    ASSERT_TRUE(zlv::readWholeFile(copy, copied));
    EXPECT_EQ(copied, definitionBytes);
    ASSERT_EQ(KORVAX_CloseDB(text), 1);
    KORVAX_DB fromCopy = KORVAX_OpenDB(copy.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(fromCopy, nullptr);
    EXPECT_TRUE(FindDatabase(fromCopy)->SqlLink().textSource);
    ASSERT_EQ(KORVAX_CloseDB(fromCopy), 1);

    // A table through the data source: the new record is in the table.
    const std::string table = Definition("DATASOURCE=zlvtest\nTABLE=kunden\nKEY_COLUMN=nr\nIMPORT_TYPE=3\n");
    KORVAX_DB linked = KORVAX_OpenDB(table.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(linked, nullptr);
    ASSERT_GE(KORVAX_AddRecord(linked, -2, "", 0, "Clara", KORVAX_GetFieldIndex(linked, "name"), 0, nullptr), 0);
    ASSERT_EQ(KORVAX_CloseDB(linked), 1);
    // The link was closed before this read, and the new row has the key after 5.
    EXPECT_EQ(Rows().at(6).at("name"), "Clara");

    // Loaded into a database that exists: filled from the source, the file
    // it had is saved and let go first. A definition that is not there
    // changes nothing; one whose import fails takes the database with it.
    const std::string own = *folder + "/eigen" + std::to_string(++counter) + ".dbd";
    KORVAX_DB loaded = KORVAX_OpenDB(own.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(loaded, nullptr);
    FieldDesc field = desc("alt");
    // This field marks the old content: it must be gone after the load but still be found in the
    // database's own file.
    ASSERT_EQ(KORVAX_AddField(loaded, &field, -1, 1), 1);
    // The missing file is noticed before the database is given up, so its one field is still
    // there.
    EXPECT_EQ(KORVAX_Load(loaded, (*folder + "/fehlt.imp").c_str(), 0), 0);
    EXPECT_EQ(KORVAX_GetFieldSize(loaded), 1);
    ASSERT_EQ(KORVAX_Load(loaded, definition.c_str(), 0), 1) << KORVAX_GetLastError();
    EXPECT_TRUE(FindDatabase(loaded)->IsImportDefinition());
    EXPECT_GE(KORVAX_GetFieldIndex(loaded, "ort"), 0);
    // The load replaces the content instead of adding to it, so the old field is no longer found.
    EXPECT_LT(KORVAX_GetFieldIndex(loaded, "alt"), 0);
    // This definition can be read, but its table is missing. By the time that shows, the old
    // content has been let go, and the handle ends as well.
    EXPECT_EQ(KORVAX_Load(loaded, Definition("DATASOURCE=zlvtest\nTABLE=fehlt\n").c_str(), 0), 0);
    EXPECT_EQ(FindDatabase(loaded), nullptr);
    // Called only for its effect on the last error: the handle is no longer known.
    KORVAX_GetFieldSize(loaded);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorHandle);
    // Opens the file the database had before the load. It was saved when it was let go, so the
    // field alt is in it.
    KORVAX_DB reopened = KORVAX_OpenDB(own.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(KORVAX_GetFieldIndex(reopened, "alt"), 0) << "the change reached the file before it was let go";
    ASSERT_EQ(KORVAX_CloseDB(reopened), 1);

    // A definition that is not there, or whose source fails, opens nothing.
    EXPECT_EQ(KORVAX_OpenDB((*folder + "/fehlt.imp").c_str(), nullptr, 0, 0, nullptr, 1, 0, 0), nullptr);
    // The definition exists and is readable, but its source fails. No half-filled database is
    // handed out, and the error is that of a failed import.
    EXPECT_EQ(KORVAX_OpenDB(Definition("DATASOURCE=zlvtest\nTABLE=fehlt\n").c_str(), nullptr, 0, 0, nullptr, 1, 0,
                            0),
              nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorImportCancelled);
}

// The user's keys are the user's: written back as they were read, and a new
// record gets one above the highest.
TEST_F(OdbcMergeTest, TextSourceWriteBackKeepsTheUsersKeys)
{
    const std::string csv = *folder + "/schluessel" + std::to_string(++counter) + ".csv";
    // Keys that start at 10 and skip by ten would reveal a write-back that numbers the rows anew.
    std::ofstream(csv, std::ios::binary) << "nr;name\r\n10;Anna\r\n20;Bert";
    const std::string definition = Definition("TXT_IMPORT_USE=1\nDATASOURCE=" + csv +
                                              "\nIMPORT_TYPE=3\nKEY_COLUMN=nr\nTXT_IMPORT_USECOLUMNS=0\n"
                                              "TXT_IMPORT_SEPTYPE=1\n");
    KORVAX_DB text = KORVAX_OpenDB(definition.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(text, nullptr) << KORVAX_GetLastError();
    const int32_t name = KORVAX_GetFieldIndex(text, "name");
    ASSERT_GE(KORVAX_AddRecord(text, -2, "", 0, "Clara", name, 0, nullptr), 0);
    ASSERT_EQ(KORVAX_CloseDB(text), 1);
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(csv, bytes));
    // The new record gets 20 + 1. As in the file that was read, no line break follows the last
    // row.
    EXPECT_EQ(bytes, "nr;name\r\n10;Anna\r\n20;Bert\r\n21;Clara");

    // Read again, the keys are the same and the next new one follows them.
    text = KORVAX_OpenDB(definition.c_str(), nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_NE(text, nullptr);
    // The highest key must come from the reread file, where it is now 21, so this record gets 22.
    ASSERT_GE(KORVAX_AddRecord(text, -2, "", 0, "Dora", name, 0, nullptr), 0);
    ASSERT_EQ(KORVAX_CloseDB(text), 1);
    ASSERT_TRUE(zlv::readWholeFile(csv, bytes));
    EXPECT_EQ(bytes, "nr;name\r\n10;Anna\r\n20;Bert\r\n21;Clara\r\n22;Dora");
}

// The script acts out a user who makes each mistake once before choosing properly. It runs inside
// KORVAX_Import, in place of the dialog.
TEST_F(OdbcMergeTest, ImportDialogChoosesTheSourceTableAndColumns)
{
    // Without a window system the library's own dialog answers Cancel.
    EXPECT_EQ(KORVAX_Import(db, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                            nullptr),
              0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorImportCancelled);

    // Declared before the object that installs it, so that it is still alive when the library gets
    // its former dialogs back.
    ScriptedDialogs dialogs;
    DialogsInLibrary installed(&dialogs);
    ASSERT_TRUE(installed.Ready());
    // Uses EXPECT throughout, because an ASSERT returns without a value and cannot stand in a
    // function that returns bool.
    dialogs.onImport = [](odbc_merge::ImportChoice& choice) {
        const auto& sources = choice.DataSources();
        EXPECT_NE(std::find(sources.begin(), sources.end(), "zlvtest"), sources.end());
        // The caller passed no fields, so there is nothing to link and the columns themselves
        // become the fields.
        EXPECT_TRUE(choice.Offered().empty());
        // Accept checks the choice before it agrees. While something is missing it returns false
        // and Error() says what, and the dialog can go on.
        EXPECT_FALSE(choice.Accept());
        EXPECT_EQ(choice.Error(), "Bitte w\xE4hlen Sie eine Tabelle aus.");
        // A failed choice is no dead end: the reason is in Error() and another source can be
        // chosen right away.
        EXPECT_FALSE(choice.SelectDataSource("gibtsnicht"));
        EXPECT_FALSE(choice.Error().empty());
        EXPECT_TRUE(choice.SelectDataSource("zlvtest")) << choice.Error();
        EXPECT_EQ(choice.Tables(), std::vector<std::string>{"kunden"});
        EXPECT_TRUE(choice.SelectTable("kunden")) << choice.Error();
        EXPECT_EQ(choice.Columns(), (std::vector<std::string>{"nr", "name", "betrag", "menge", "seit"}));
        // Drops source, table and columns together, so both must be chosen again before Accept can
        // succeed.
        choice.Clear();   // the user switched to a text file and back
        EXPECT_TRUE(choice.Columns().empty());
        EXPECT_FALSE(choice.Accept());
        EXPECT_TRUE(choice.SelectDataSource("zlvtest") && choice.SelectTable("kunden"));
        // A newly chosen table has its columns marked for import. All five are switched off to
        // reach the message about choosing none.
        for (size_t c = 0; c < 5; ++c) choice.SetImported(c, false);
        EXPECT_FALSE(choice.Accept());
        EXPECT_EQ(choice.Error(), "Bitte w\xE4hlen Sie mindestens eine Spalte aus.");
        // The indexes follow the table's order, so these are nr, name and menge. That is why the
        // database ends up with three fields.
        choice.SetImported(0, true);
        choice.SetImported(1, true);
        choice.SetImported(3, true);
        return choice.Accept();
    };
    ASSERT_EQ(KORVAX_Import(db, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                            nullptr),
              1)
        << KORVAX_GetLastError();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(KORVAX_GetFieldSize(db), 3);
    EXPECT_LT(Field("betrag"), 0);
    EXPECT_LT(Field("seit"), 0);
    std::vector<TDBCategoryData*> entries;
    manager().CollectChildren(manager().DefaultView().root, entries, kKindRecords, true, false, nullptr, false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(raw(Field("name"), entries[1]->id), "M\xFCller");

    // Cancel imports nothing and keeps the database.
    dialogs.onImport = [](odbc_merge::ImportChoice&) { return false; };
    EXPECT_EQ(KORVAX_Import(db, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                            nullptr),
              0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorImportCancelled);
    // The fields of the import before are all still there, so a cancelled one did not clear the
    // database on its way.
    EXPECT_EQ(KORVAX_GetFieldSize(db), 3);
}

// Offers two fields of the caller while the dialog is in use. The dialog asks the caller's
// callback itself, and the import must not ask a second time.
TEST_F(OdbcMergeTest, ImportDialogLinksOfferedFieldsAndTheCallerJudgesOnce)
{
    const std::string csv = *folder + "/kunden-dialog.csv";
    // The comma inside the quoted name tests that the separator chosen in the dialog is applied
    // with the quoting rules.
    std::ofstream(csv, std::ios::binary) << "Kunde,Summe,Ort\r\nAnna,3,Kiel\r\n\"Bert, B.\",4,Ulm\r\n";
    ScriptedDialogs dialogs;
    DialogsInLibrary installed(&dialogs);
    ASSERT_TRUE(installed.Ready());
    g_fieldCalls.clear();
    dialogs.onImport = [&](odbc_merge::ImportChoice& choice) {
        odbc_merge::TextFileOptions options;
        options.separator = odbc_merge::kSeparatorComma;
        EXPECT_TRUE(choice.SelectTextFile(csv, options)) << choice.Error();
        EXPECT_EQ(choice.Columns(), (std::vector<std::string>{"Kunde", "Summe", "Ort"}));
        // Linked at first by field name and by caption.
        EXPECT_EQ(choice.LinkOf(0), 0);
        EXPECT_EQ(choice.LinkOf(1), 1);
        // A link to -1 takes the match away, so the callback finds nothing linked and refuses.
        choice.Link(0, -1);
        choice.Link(1, -1);
        EXPECT_FALSE(choice.Accept());   // the caller refused: the dialog stays
        choice.Link(0, 0);
        choice.Link(1, 1);
        // This time the callback accepts both fields, and its answer here is the one the import
        // goes by.
        return choice.Accept();
    };
    const char* captions[] = {"Kundenname", "Summe"};
    const char* names[] = {"KUNDE", "BETRAG"};
    int32_t count = 0;
    int32_t* ids = nullptr;
    ASSERT_EQ(KORVAX_Import(db, nullptr, nullptr, nullptr, nullptr, 0, 0, &count, &ids, 2, captions, names,
                            &NoteFieldCall),
              1)
        << KORVAX_GetLastError();
    // Judged in the dialog, and not again by the library.
    EXPECT_EQ(g_fieldCalls, (std::vector<std::string>{"!$", "KUNDE", "BETRAG$"}));
    ASSERT_EQ(count, 2);
    // The column Ort was linked to nothing, and no field was made for it.
    EXPECT_EQ(KORVAX_GetFieldSize(db), 2);
    EXPECT_EQ(raw(Field("KUNDE"), ids[1]), "Bert, B.");
    EXPECT_EQ(raw(Field("BETRAG"), ids[1]), "4");
    KORVAX_GetCategoryDeleteChildList(ids);
}

// Covers the export's three ways: editing a definition file without exporting, exporting by that
// definition, and exporting without a definition, where the dialog asks for the target.
TEST_F(OdbcMergeTest, ExportDefinitionsAreEditedInTheDialogAndUsedByTheExport)
{
    ASSERT_EQ(Import(Definition("DATASOURCE=zlvtest\nTABLE=kunden\n")), 1);
    // The file exists but is empty, which is the state of a definition that has not been edited
    // yet.
    const std::string definition = zlv::makeTempFile("tmp", *folder);
    ASSERT_FALSE(definition.empty());
    // Runs the export call in the form that opens the dialog and stores its choice in the file.
    // The result tells whether anything was stored.
    const auto edit = [&] {
        return KORVAX_Export(db, definition.c_str(), nullptr, nullptr, 0, 0x4400, 0, nullptr, 0, nullptr, nullptr,
                             nullptr);
    };
    // Reads the definition anew at each call, so it can be compared before and after an edit.
    const auto bytes = [&] {
        std::string text;
        zlv::readWholeFile(definition, text);
        return text;
    };
    // Without a window system nothing is asked and the file stays empty;
    // the export says the library did nothing, so the page keeps its bytes.
    EXPECT_EQ(edit(), 0);
    EXPECT_EQ(bytes(), "");

    ScriptedDialogs dialogs;
    DialogsInLibrary installed(&dialogs);
    ASSERT_TRUE(installed.Ready());
    dialogs.onExport = [](odbc_merge::ExportChoice& choice, bool editing) {
        EXPECT_TRUE(editing);
        // The starting state for an empty definition. Choosing a data source below switches it
        // away from the text file.
        EXPECT_TRUE(choice.UsesTextFile());   // a new definition starts as a text file
        EXPECT_FALSE(choice.Accept());
        EXPECT_EQ(choice.Error(), "Bitte geben Sie den Namen der Textdatei an.");
        EXPECT_TRUE(choice.SelectDataSource("zlvtest")) << choice.Error();
        EXPECT_EQ(choice.Tables(), std::vector<std::string>{"kunden"});
        // An empty name and one with a control character are both refused with the same message,
        // and the dialog stays usable afterwards.
        for (const char* bad : {"", "neu\x01"}) {
            choice.SetTable(bad);
            EXPECT_FALSE(choice.Accept()) << bad;
            EXPECT_EQ(choice.Error(), "Bitte geben Sie einen g\xFCltigen Tabellennamen an.");
        }
        choice.SetTable("kopie");
        return choice.Accept();
    };
    EXPECT_EQ(edit(), 1);
    // The stored file is read with the library's own reader, so the test does not depend on how
    // the file is laid out.
    odbc_merge::MergeDefinition stored;
    std::string error;
    ASSERT_TRUE(odbc_merge::ReadMergeDefinition(definition, stored, error)) << error << bytes();
    EXPECT_EQ(stored.dataSource, "zlvtest");
    EXPECT_EQ(stored.table, "kopie");
    EXPECT_FALSE(stored.textFile);

    // The file-export action's run with that definition makes the table.
    ASSERT_EQ(KORVAX_Export(db, definition.c_str(), nullptr, nullptr, 0, 0x4800, 0, nullptr, 0, nullptr, nullptr,
                            nullptr),
              1);
    const auto copied = Rows("kopie", "nr");
    ASSERT_EQ(copied.size(), 2u);
    // The name went from UTF-8 to 1252 in the engine and is UTF-8 again in the new table.
    EXPECT_EQ(copied.at(5).at("name"), "M\xC3\xBCller");

    // The next edit starts from the stored definition; Cancel keeps it.
    const std::string before = bytes();
    // The dialog must open with the values stored by the first edit. It is then left with Cancel,
    // and the file must keep its bytes.
    dialogs.onExport = [](odbc_merge::ExportChoice& choice, bool) {
        EXPECT_FALSE(choice.UsesTextFile());
        EXPECT_EQ(choice.Target(), "zlvtest");
        EXPECT_EQ(choice.Table(), "kopie");
        return false;
    };
    EXPECT_EQ(edit(), 0);
    EXPECT_EQ(bytes(), before);

    // An export without a target asks where to: a text file here.
    const std::string csv = *folder + "/export-dialog.csv";
    dialogs.onExport = [&](odbc_merge::ExportChoice& choice, bool editing) {
        // With no definition file given, the dialog is told that it is choosing a target and not
        // editing.
        EXPECT_FALSE(editing);
        odbc_merge::TextFileOptions options;
        options.separator = odbc_merge::kSeparatorTab;
        // With no text delimiter the cells are written bare, as the expected bytes below show.
        options.delimiter = '\0';
        choice.UseTextFile(csv, options);
        return choice.Accept();
    };
    // Serves both as captions and as names, and picks two of the five fields. The file has just
    // these columns, in this order.
    const char* names[] = {"name", "menge"};
    ASSERT_EQ(KORVAX_Export(db, nullptr, nullptr, nullptr, 0, 0x1000, 0, nullptr, 2, names, names, nullptr), 1);
    std::string written;
    ASSERT_TRUE(zlv::readWholeFile(csv, written));
    // A text file gets the engine's 1252 bytes, so the umlaut is the single byte FC here, unlike
    // in the table made above.
    EXPECT_EQ(written, "name\tmenge\r\nMeier\t2\r\nM\xFCller\t1\r\n");
    std::remove(definition.c_str());
}

} // namespace
} // namespace korvax::test
