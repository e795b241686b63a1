// Import and export through the merge library, played by a double that
// records its calls: the engine's own exchange files live in its private
// folder, are handed over whole and wiped on every path.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/module.h"
#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/linked_table.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/core/node_tree.h"
#include "platform/ui_services.h"

namespace korvax::test {
namespace {

// Points the engine at the double and opens the same library itself. Loading one file twice in a
// process gives the same instance, so what the test sets through its handle is what the engine's
// calls see. The database starts with one category holding one record.
class MergeLibraryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetMergeLibraryPath(FAKE_MERGE_PATH);
        fake = dlopen(FAKE_MERGE_PATH, RTLD_NOW | RTLD_LOCAL);
        // A failed assertion leaves SetUp at once, but TearDown still runs; that is why it tests
        // the handle before closing it.
        ASSERT_NE(fake, nullptr) << dlerror();
        name = addField("Name");
        betrag = addField("Betrag", kTypeNumber);
        const int32_t category = KORVAX_AddCategory(db, -2, "Kunden");
        record = addRecord(category, "Meier");
        // The two values give the export something to write. Category and record are the two
        // entries that later counts start from.
        KORVAX_SetData(db, name, "Meier", record, 0, nullptr, nullptr);
        KORVAX_SetData(db, betrag, "12,5", record, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        SetMergeLibraryPath("");
        if (fake)
            dlclose(fake);
        EngineTest::TearDown();
    }
    // Looks an entry up by name and casts it to F. Nothing checks the cast: F must match the
    // entry's signature exactly, and a misspelt name gives a null pointer that crashes when
    // called.
    template <class F>
    F Fake(const char* entry)
    {
        return reinterpret_cast<F>(dlsym(fake, entry));
    }
    // Also wipes the double's record of earlier calls, so it comes before the call under test.
    void SetImport(const std::string& bytes, int32_t result)
    {
        Fake<void (*)(const char*, int32_t, int32_t)>("FakeMerge_SetImport")(bytes.data(),
                                                                              static_cast<int32_t>(bytes.size()), result);
    }
    // Returns a copy, which stays valid when the next import or export changes the double's own
    // string.
    std::string ExchangePath() { return Fake<const char* (*)()>("FakeMerge_ExchangePath")(); }
    // Only the flags and the source differ between the tests; every other argument is null or
    // zero.
    int32_t Import(int32_t flags, const char* source = nullptr)
    {
        return KORVAX_Import(db, source, nullptr, nullptr, nullptr, 0, flags, nullptr, nullptr, 0, nullptr, nullptr,
                             nullptr);
    }
    // Dereferences the lookup unchecked, so db must be an open database.
    TDBManager& manager() { return *FindDatabase(db); }

    void* fake = nullptr;
    int32_t name = -1;
    int32_t betrag = -1;
    int32_t record = -1;
};

TEST_F(MergeLibraryTest, ExportHandsOverTheWholeFileAndWipesIt)
{
    // No import follows; the call is here to start with a fresh record.
    SetImport("", 1);
    const int32_t ids[] = {record};
    ASSERT_EQ(KORVAX_Export(db, "ziel.csv", nullptr, nullptr, 0, 0x800, 1, ids, 0, nullptr, nullptr, nullptr), 1);
    int32_t size = 0;
    const char* bytes = Fake<const char* (*)(int32_t*)>("FakeMerge_ExportBytes")(&size);
    // Compares with a file built anew from the same record, so a cut or altered hand-over shows up
    // as a difference.
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(size)),
              WriteExportExchangeFile(BuildExportExchangeFile(manager(), {record}, true)));
    EXPECT_EQ(Fake<int32_t (*)()>("FakeMerge_Flags")(), 0x800);
    const std::string path = ExchangePath();
    // rfind with start position 0 tests for a prefix: 0 means that the path begins with the
    // working folder.
    EXPECT_EQ(path.rfind(EngineWorkingFolder(), 0), 0u) << path;
    // The double noted the mode during the call; by now there is no file left to ask. 0600 lets
    // only the owner read and write.
    EXPECT_EQ(Fake<unsigned (*)()>("FakeMerge_Mode")(), 0600u);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A failing library is reported, and the file goes all the same.
    Fake<void (*)(int32_t)>("FakeMerge_SetExportResult")(0);
    EXPECT_EQ(KORVAX_Export(db, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorFreeText);
    // The path is asked for again because the second export has recorded its own.
    EXPECT_FALSE(std::filesystem::exists(ExchangePath()));
}

TEST_F(MergeLibraryTest, ImportReadsWhatTheLibraryWroteAndWipesIt)
{
    ImportExchangeFile file;
    file.columns = {{"Name", 12, -1}, {"Betrag", 3, 2}};
    file.rows = {{"Schulz", "3"}};
    // Appending keeps the fixture's entries: category, "Meier" and the imported "Schulz" make the
    // 3 expected below.
    file.mode = kImportAppend;
    SetImport(WriteImportExchangeFile(file), 1);
    // 0x124 with 0x200 added is 0x324, the value the double should have seen.
    ASSERT_EQ(Import(0x124), 1) << KORVAX_GetLastError();
    EXPECT_EQ(manager().EntryCount(), 3);
    EXPECT_EQ(Fake<int32_t (*)()>("FakeMerge_Flags")(), 0x324) << "0x200 is always added";
    EXPECT_EQ(Fake<int32_t (*)()>("FakeMerge_ColumnCount")(), 2) << "the database's own fields are offered";
    EXPECT_EQ(std::string(Fake<const char* (*)()>("FakeMerge_FirstName")()), "Name");
    EXPECT_FALSE(std::filesystem::exists(ExchangePath()));

    // One import that must leave the database as it is: the bytes and result the double plays, the
    // flags passed, and the return value and error expected.
    struct Case {
        const char* what;
        std::string bytes;
        int32_t result;
        int32_t flags;
        int32_t expected;
        int32_t error;
    };
    const std::string good = WriteImportExchangeFile(file);
    // With 0x400 the import returns 1 without an error whatever the library answers. The good
    // bytes would append a row, so the unchanged count shows that they were not taken in. One
    // missing byte at the end is enough to have a file refused.
    const Case cases[] = {
        {"library fails", good, 0, 0, 0, kErrorImportCancelled},
        {"library fails, stop flag", good, 0, 0x400, 1, 0},
        {"stop flag", good, 1, 0x400, 1, 0},
        {"cut file", good.substr(0, good.size() - 1), 1, 0, 0, kErrorExchangeOpen},
        {"empty file", "", 1, 0, 0, kErrorExchangeOpen},
    };
    for (const Case& c : cases) {
        // Starts a new record for each case, so the path checked at the end belongs to this round.
        SetImport(c.bytes, c.result);
        EXPECT_EQ(Import(c.flags), c.expected) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.what;
        EXPECT_EQ(manager().EntryCount(), 3) << c.what;
        EXPECT_FALSE(std::filesystem::exists(ExchangePath())) << c.what;
    }
}

TEST_F(MergeLibraryTest, WithoutTheLibraryBothFailWithError14)
{
    // The fixture still holds the double open through its own handle. The engine goes by the path,
    // so that does not help it.
    SetMergeLibraryPath("/nicht/da/libodbc_merge.so");
    EXPECT_EQ(Import(0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorOdbcLibrary);
    EXPECT_EQ(KORVAX_Export(db, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorOdbcLibrary);
}

// The requests a linked table sends, read from the double's call log, one
// engine action at a time; a refused request leaves the change undone.
class ScriptedMessages : public zlv::HeadlessUiServices {
public:
    // Notes the message and answers at once, so a test can check a dialog without waiting for a
    // user.
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon,
                                  zlv::MessageButtons, void*) override
    {
        // Caption first, then a bar, then the text; the expected strings below are built the same
        // way.
        shown.push_back(std::string(caption) + "|" + std::string(text));
        return zlv::MessageAnswer::Ok;
    }
    std::vector<std::string> shown;
};

// Replaces the base fixture's data by importing a linked table of two rows through the double.
// From then on changes to the database send requests, which the tests compare with the call log
// line by line.
class LinkedTableTest : public MergeLibraryTest {
protected:
    void SetUp() override
    {
        MergeLibraryTest::SetUp();
        InstallExchangeHooks();
        zlv::installUiServices(&messages);
        ImportExchangeFile file;
        file.connection = 77;
        file.tableName = "kunden";
        file.keyColumnName = "nr";
        file.databaseName = "kunden";
        file.mode = kImportLinked;
        file.columns = {{"nr", 4, 0}, {"name", 12, -1}, {"betrag", 8, -1}};
        // Each row has one cell more than there are columns; here the extra last cell repeats the
        // row's key.
        file.rows = {{"1", "Anna", "2.5", "1"}, {"2", "Bert", "", "2"}};
        SetImport(WriteImportExchangeFile(file), 1);
        ASSERT_EQ(Import(0, "kunden.imp"), 1) << KORVAX_GetLastError();
        ASSERT_EQ(manager().SqlLink().connection, 77u);
        // The indices from the base fixture belong to its own fields, so both are looked up again
        // under the column names of the linked table.
        name = KORVAX_GetFieldIndex(db, "name");
        betrag = KORVAX_GetFieldIndex(db, "betrag");
        anna = Entries()[0]->id;
        // Each test starts with an empty log and no failure planned.
        Reset();
    }
    void TearDown() override
    {
        // Closing a linked database still sends requests, so it comes before the base class lets
        // the library go.
        KORVAX_CloseAllDBs();
        // The messages object is a member and dies with the fixture; the installed pointer must be
        // taken back before that.
        zlv::installUiServices(nullptr);
        MergeLibraryTest::TearDown();
    }
    // Counts from the next request: 1 refuses the first one, 0 refuses none. It also drops a text
    // set with Value, so call Value afterwards.
    void Reset(int32_t failAt = 0) { Fake<void (*)(int32_t)>("FakeMerge_ResetCalls")(failAt); }
    std::string Log() { return Fake<const char* (*)()>("FakeMerge_CallLog")(); }
    void Value(const char* text) { Fake<void (*)(const char*)>("FakeMerge_SetValue")(text); }
    // Collects from the root of the default view anew on each call. The default kind leaves
    // categories out, so the sizes tested below count records only.
    std::vector<TDBCategoryData*> Entries(int32_t kind = kKindRecords)
    {
        std::vector<TDBCategoryData*> entries;
        manager().CollectChildren(manager().DefaultView().root, entries, kind, true, false, nullptr, false);
        return entries;
    }

    ScriptedMessages messages;
    int32_t anna = -1;
    int owner = 0;   // any non-null owner window
};

TEST_F(LinkedTableTest, ImportKeepsTheLinkAndTheRowKeys)
{
    EXPECT_EQ(manager().SqlLink().tableName, "kunden");
    EXPECT_EQ(manager().SqlLink().keyColumn, "nr");
    EXPECT_FALSE(manager().SqlLink().mySql);
    EXPECT_EQ(Entries()[0]->sqlRowKey, 1);
    EXPECT_EQ(Entries()[1]->sqlRowKey, 2);
    // The file's column {"nr", 4, 0} arrives as a number field without decimals.
    FieldDesc key{};
    ASSERT_EQ(KORVAX_GetFieldInfo(db, KORVAX_GetFieldIndex(db, "nr"), &key, nullptr), 1);
    EXPECT_EQ(key.type, kTypeNumber);
    EXPECT_EQ(key.decimals, 0);
}

TEST_F(LinkedTableTest, AddingARecordSendsEveryColumnAndReadsBack)
{
    // Plays a table that fills in a value of its own: nothing is sent for betrag, yet reading it
    // back gives 42.
    Value("42");
    const int32_t added = KORVAX_AddRecord(db, -2, "Neu", 0, "Carla", name, 0, &owner);
    ASSERT_GE(added, 0);
    // The key column is not sent, since the table makes the key. Name opens the row ("10") and
    // betrag finishes it ("01"); only then is key 100 known, under which betrag is read back.
    EXPECT_EQ(Log(), "ADDNEW 77 kunden nr [text] [Carla] name 10 1024\n"
                     "ADDNEW 77 kunden nr [] [] betrag 01 1024\n"
                     "GETVALUE 77 kunden betrag nr 100\n");
    // 100 is the first key of a freshly loaded double. Resetting the calls keeps the key count, so
    // the expected keys depend on how many rows were inserted before.
    EXPECT_EQ(manager().GetEntry(added)->sqlRowKey, 100);
    EXPECT_EQ(raw(betrag, added), "42.00");   // the table's value, in stored form
    EXPECT_EQ(raw(KORVAX_GetFieldIndex(db, "nr"), added), "100");

    // Refused: the record goes again, error 18, the library's text shown.
    Reset(2);
    // The second request, the one for betrag, is refused after the one for name has passed. The
    // half-sent record must not stay, so Anna, Bert and Carla remain.
    EXPECT_EQ(KORVAX_AddRecord(db, -2, "Neu", 0, "Dora", name, 0, &owner), -1);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorSqlInsert);
    EXPECT_EQ(Entries().size(), 3u);
    ASSERT_FALSE(messages.shown.empty());
    // The umlaut is a single byte, 0xFC, so the texts are compared in a one-byte encoding and not
    // in UTF-8. "abgelehnt" is the double's refusal text.
    EXPECT_EQ(messages.shown.back(), "Fehler beim Einf\xFCgen des Datensatzes:|abgelehnt");
    // The copy of a record is inserted the same way, without an owner.
    Reset(1);
    EXPECT_LT(KORVAX_DuplicateRecord(db, anna, -2, "Kopie"), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorSqlInsert);
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(LinkedTableTest, ChangingAValueUpdatesTheRowAndWarnsWhenCut)
{
    // The table claims to have kept only "Ann", 3 of the 8 characters of "Annabell"; these are the
    // numbers in the warning.
    Value("Ann");
    ASSERT_EQ(KORVAX_SetData(db, name, "Annabell", anna, 0, nullptr, &owner), 1);
    // A change is a row of one column, first and last at once, hence "11". The text is then read
    // back to compare its length.
    EXPECT_EQ(Log(), "UPDATE 77 kunden nr 1 [text] [Annabell] name 11\n"
                     "GETVALUE 77 kunden name nr 1\n");
    EXPECT_EQ(raw(name, anna), "Annabell");   // the engine keeps the whole text
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("Es konnten nur 3 von 8 Zeichen geschrieben werden"), std::string::npos);
    EXPECT_EQ(messages.shown[0].rfind("Warnung beim \xC4ndern des Datenfeldinhalts!|Datenbank: kunden\nTabelle: "
                                      "kunden\nDatenfeld: name", 0),
              0u);

    // A number goes without a value type and is not read back.
    Reset();
    // Typed with a decimal comma, sent in stored form with a point and two decimals.
    ASSERT_EQ(KORVAX_SetData(db, betrag, "3,5", anna, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Log(), "UPDATE 77 kunden nr 1 [] [3.50] betrag 11\n");
    // Refused: the value stays, error 24.
    Reset(1);
    EXPECT_EQ(KORVAX_SetData(db, betrag, "9", anna, 0, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorSqlUpdate);
    EXPECT_EQ(raw(betrag, anna), "3.50");
    // An entry without a row is inserted first.
    const int32_t category = KORVAX_AddCategory(db, -2, "Nord");
    Reset();
    Value(nullptr);
    // The category has no row yet. Three requests insert one with empty values and read it back,
    // and the fourth puts the value into the new row 100.
    ASSERT_EQ(KORVAX_SetData(db, betrag, "1", category, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Log(), "ADDNEW 77 kunden nr [text] [] name 10 1024\n"
                     "ADDNEW 77 kunden nr [] [] betrag 01 1024\n"
                     "GETVALUE 77 kunden betrag nr 100\n"
                     "UPDATE 77 kunden nr 100 [] [1.00] betrag 11\n");
}

TEST_F(LinkedTableTest, DeletingStopsWhereTheTableRefuses)
{
    const int32_t category = KORVAX_AddCategory(db, -2, "Nord");
    // Inserting this record takes key 100, which the delete requests below name.
    const int32_t inside = KORVAX_AddRecord(db, category, "Innen", 0, nullptr, -1, 0, nullptr);
    ASSERT_GE(inside, 0);
    Reset();
    ASSERT_EQ(KORVAX_DeleteRecord(db, anna, 0, 0, &owner, 1), 1);
    EXPECT_EQ(Log(), "DEL 77 kunden nr 1\n");
    // The category's record is deleted before the category (which has no
    // row: nothing is sent for it); refused, both stay.
    Reset(1);
    EXPECT_EQ(KORVAX_DeleteRecord(db, category, 6, 0, &owner, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorSqlDelete);
    EXPECT_EQ(Log(), "DEL 77 kunden nr 100\n");
    EXPECT_NE(manager().GetEntry(category), nullptr);
    EXPECT_NE(manager().GetEntry(inside), nullptr);
    EXPECT_EQ(messages.shown.back(), "Fehler beim L\xF6schen des Datensatzes:|abgelehnt");
    // Emptying sends a delete for every row, whatever the answers.
    Reset(1);
    // Anna is gone and the category has no row, which leaves Bert with key 2 and the inner record
    // with 100. The first request is refused and the second is sent all the same.
    KORVAX_EmptyData(db, 1);
    EXPECT_EQ(Log(), "DEL 77 kunden nr 2\nDEL 77 kunden nr 100\n");
}

TEST_F(LinkedTableTest, FieldChangesGoToTheTable)
{
    FieldDesc notiz = desc("notiz");
    ASSERT_EQ(KORVAX_AddField(db, &notiz, -1, 1), 1);
    EXPECT_EQ(Log(), "ADDFIELD 77 kunden notiz 12 255\n");
    Reset(1);
    FieldDesc datum = desc("datum", kTypeDate);
    EXPECT_EQ(KORVAX_AddField(db, &datum, -1, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorSqlAddField);
    // A refused column must not leave a field behind in the database either.
    EXPECT_EQ(KORVAX_GetFieldIndex(db, "datum"), -1);

    // A rename is one request; the values stay in the column.
    Reset();
    // A copy, so that the old and the new description can be handed over side by side.
    TDBFieldInfo renamed = *manager().Field(name);
    renamed.name = "kunde";
    EXPECT_TRUE(manager().SqlChangeField(nullptr, *manager().Field(name), renamed));
    EXPECT_EQ(Log(), "CHANGEFIELD 77 kunden name kunde 12 255\n");
    // Renaming the key column keeps the link on it.
    Reset();
    TDBFieldInfo key = *manager().Field(KORVAX_GetFieldIndex(db, "nr"));
    key.name = "nummer";
    EXPECT_TRUE(manager().SqlChangeField(nullptr, *manager().Field(KORVAX_GetFieldIndex(db, "nr")), key));
    // Later requests find their row by this column name, so it has to follow the rename.
    EXPECT_EQ(manager().SqlLink().keyColumn, "nummer");
    Reset();
    EXPECT_TRUE(manager().SqlDeleteField(nullptr, *manager().Field(betrag)));
    EXPECT_EQ(Log(), "DELETEFIELD 77 kunden betrag\n");
    Reset(1);
    EXPECT_FALSE(manager().SqlDeleteField(nullptr, *manager().Field(betrag)));
}

TEST_F(LinkedTableTest, ClosingSyncsTheTreeAndReleasesTheConnection)
{
    const int32_t category = KORVAX_AddCategory(db, -2, "Nord");
    const int32_t inside = KORVAX_AddRecord(db, category, "Innen", 0, "Ina", name, 0, nullptr);
    ASSERT_GE(inside, 0);
    Reset();
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    // The handle is no longer valid after closing.
    db = nullptr;
    const std::string log = Log();
    // The category gets its row first, then the columns are added, every
    // entry sent, and the connection let go last.
    EXPECT_EQ(log.rfind("ADDNEW 77 kunden nr [text] [] name 10 1024\n", 0), 0u) << log;
    const size_t columns = log.find("ADDFIELD 77 kunden CATEGORY_1 12 255\nADDFIELD 77 kunden CATEGORY_2 12 255\n"
                                    "ADDFIELD 77 kunden BALTRUNE_INFO 4 255\nADDFIELD 77 kunden BALTRUNE_ID 4 255\n");
    EXPECT_NE(columns, std::string::npos) << log;
    // The record "Ina" took key 100 earlier, so the category gets 101 during closing. It fills the
    // first category column with its own name and leaves the second one empty.
    EXPECT_NE(log.find("UPDATE 77 kunden nr 101 [text] [Nord] CATEGORY_1 11\nGETVALUE 77 kunden CATEGORY_1 nr 101\n"
                       "UPDATE 77 kunden nr 101 [text] [] CATEGORY_2 11\n"),
              std::string::npos)
        << log;
    // The products come to 131105 and 65570, which are the decimal texts looked for in the log.
    EXPECT_NE(log.find("[" + std::to_string(2 * 65536 + 33) + "] BALTRUNE_INFO"), std::string::npos) << log;
    EXPECT_NE(log.find("[" + std::to_string(65536 + 34) + "] BALTRUNE_INFO"), std::string::npos) << log;
    EXPECT_EQ(log.find("DELETEFIELD"), std::string::npos) << log;
    // "CLOSE 77" and the line end are 9 characters, so this compares the very last line.
    EXPECT_EQ(log.substr(log.size() - 9), "CLOSE 77\n");
}

TEST_F(LinkedTableTest, AnUnchangedOrPlainLinkOnlyReleases)
{
    Reset();
    // Without pending changes closing sends neither columns nor values, in contrast to the test
    // before.
    manager().ClearModified();
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    db = nullptr;
    EXPECT_EQ(Log(), "CLOSE 77\n");
}

TEST_F(LinkedTableTest, AMissingEntryFailsOnlyItsCalls)
{
    // The open link is let go through the full double before the path changes to the partial one.
    KORVAX_CloseAllDBs();
    SetMergeLibraryPath(FAKE_MERGE_PARTIAL_PATH);
    db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ImportExchangeFile file;
    file.connection = 78;
    file.tableName = "t";
    file.keyColumnName = "nr";
    file.mode = kImportLinked;
    file.columns = {{"nr", 4, 0}, {"name", 12, -1}};
    file.rows = {{"1", "Anna", "1"}};
    // The partial double is a library of its own with its own records. The fixture's helpers reach
    // only the full one, so this test needs a second handle.
    void* partial = dlopen(FAKE_MERGE_PARTIAL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(partial, nullptr);
    // Both temporary strings live until the whole call has ended, so the pointer stays valid while
    // the double copies the bytes.
    reinterpret_cast<void (*)(const char*, int32_t, int32_t)>(dlsym(partial, "FakeMerge_SetImport"))(
        WriteImportExchangeFile(file).data(), static_cast<int32_t>(WriteImportExchangeFile(file).size()), 1);
    ASSERT_EQ(Import(0, "t.imp"), 1);
    const int32_t id = Entries()[0]->id;
    EXPECT_EQ(KORVAX_SetData(db, 1, "Berta", id, 0, nullptr, nullptr), 1);   // bound: works
    // The absent entry is treated like a refusal: the same error, and the record stays.
    EXPECT_EQ(KORVAX_DeleteRecord(db, id, 0, 0, nullptr, 1), 0);             // ODBC_EXEC_DEL missing
    EXPECT_EQ(KORVAX_GetLastError(), kErrorSqlDelete);
    EXPECT_NE(manager().GetEntry(id), nullptr);
    KORVAX_CloseAllDBs();
    dlclose(partial);
}

TEST_F(LinkedTableTest, TheLibrariesGoOnlyWhenAsked)
{
    EXPECT_TRUE(OutsideLibraryLoaded(false));
    KORVAX_CloseAllDBs();
    UnloadOutsideLibraries();
    // This asks about the engine's own hold on the library; the fixture's handle is still open at
    // this point.
    EXPECT_FALSE(OutsideLibraryLoaded(false));
    EXPECT_FALSE(OutsideLibraryLoaded(true));
    // The next use loads it again.
    db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    EXPECT_NE(MergeLibrary(), nullptr);
    EXPECT_TRUE(OutsideLibraryLoaded(false));
}

} // namespace
} // namespace korvax::test
