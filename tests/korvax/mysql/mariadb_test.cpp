// Linked tables on a MariaDB server the test starts itself: once through the
// merge library and MariaDB's ODBC driver, once through the MySQL access
// library; after each step the server's rows, read with MariaDB's client
// library, equal the engine's. KORVAX_ExecSQL runs on the MySQL link.

#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/linked_table.h"
#include "korvax/exchange/merge_library.h"
#include "mysql/mariadb_server.h"
#include "odbc_merge/odbc_test_support.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax::test {
namespace {

using Row = std::map<std::string, std::string>;

// The messages the engine shows, recorded.
class RecordedMessages : public zlv::HeadlessUiServices {
public:
    // Holds one entry per message box in the order shown, so a test can check both how many
    // warnings a change gave and their wording.
    std::vector<std::string> texts;
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                  void*) override
    {
        // The view is copied into a string because the engine's text need not outlive this call.
        texts.emplace_back(text);
        return zlv::MessageAnswer::Ok;
    }
};

// The server and the ODBC files are shared by the whole suite, while each test gets a table of its
// own. The engine under test works through its link and the fixture's client asks the server
// directly, so a value that merely sits in the engine cannot pass for a stored one.
class MariaDbTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        // If the server does not start, the database is not created here and nothing is asserted
        // yet. SetUp then fails each test with the server's log.
        server = new MariaDbServer();
        // The ODBC files are given the server's folder, so the server object is made first and
        // deleted last.
        odbc = new PrivateOdbcFiles(server->Folder());
        if (server->Ready())
            server->Sql("CREATE DATABASE zlv CHARACTER SET utf8mb4");
    }
    static void TearDownTestSuite()
    {
        delete odbc;
        delete server;
    }

    // The order matters: the driver must be known before the ODBC files name it, the table must
    // exist before a test imports it, and the client connects last. A failed ASSERT leaves SetUp
    // early, but TearDown still runs.
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(server->Ready()) << server->ErrorLog();
        ASSERT_FALSE(MariaDbOdbcDriver().empty()) << "the MariaDB ODBC driver (odbc-mariadb) is missing";
        KeepOdbcModulesResident(ODBC_MERGE_PATH, MariaDbOdbcDriver());
        InstallExchangeHooks();
        SetMergeLibraryPath(ODBC_MERGE_PATH);
        SetMySqlLibraryPath(MYSQL_HELPER_PATH);
        // The first text names the driver, the second a data source that refers to it by that
        // name. Tests then reach the server with DATASOURCE=zlvmaria over its socket.
        odbc->Write("[MariaDB]\nDriver=" + MariaDbOdbcDriver() + "\n",
                    "[zlvmaria]\nDriver=MariaDB\nSOCKET=" + server->Socket()
                        + "\nUSER=root\nDATABASE=zlv\nCHARSET=utf8mb4\n");
        // The server outlives a test, so the table name must be new each time. Definition() draws
        // on the same counter: after table kunden1 the first definition is def2.imp.
        table = "kunden" + std::to_string(++counter);
        // The keys 3 and 5 leave a gap, so a new row with key 6 shows that the highest key counts
        // and not the first free one. The umlaut arrives as two UTF-8 bytes, the second date is
        // NULL, and menge has a default that only an added row can show.
        ASSERT_TRUE(server->Sql("USE zlv; CREATE TABLE " + table
                                + " (nr INT PRIMARY KEY, name VARCHAR(60), betrag DOUBLE, menge INT DEFAULT 7, "
                                  "seit DATE) CHARACTER SET utf8mb4;"
                                  "INSERT INTO "
                                + table + " VALUES (3, 'Meier', 12.5, 2, '2024-01-31'), (5, 'M\xC3\xBCller', 0.25, 1, NULL)"));
        client = mysql_init(nullptr);
        // The character set has to be chosen between mysql_init and the connect. Rows() relies on
        // it when it converts each text from UTF-8.
        mysql_optionsv(client, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        ASSERT_NE(mysql_real_connect(client, nullptr, "root", nullptr, "zlv", 0, server->Socket().c_str(), 0), nullptr)
            << mysql_error(client);
    }
    void TearDown() override
    {
        // The base fixture finishes while the outside libraries are still loaded and their paths
        // still set, in case it has a linked database to deal with.
        EngineTest::TearDown();
        // The pointer is still null when SetUp stopped before mysql_init.
        if (client)
            mysql_close(client);
        UnloadOutsideLibraries();
        SetMergeLibraryPath("");
        SetMySqlLibraryPath("");
    }

    // The table's rows by key, as the server holds them (1252 texts).
    std::map<int64_t, Row> Rows()
    {
        std::map<int64_t, Row> rows;
        EXPECT_EQ(mysql_query(client, ("SELECT * FROM " + table).c_str()), 0) << mysql_error(client);
        // The whole result is fetched to the client, which leaves the connection free for the next
        // query. A failed query gives null, and the caller gets an empty map besides the failure
        // noted above.
        MYSQL_RES* result = mysql_store_result(client);
        if (!result)
            return rows;
        const unsigned count = mysql_num_fields(result);
        MYSQL_FIELD* fields = mysql_fetch_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            Row r;
            int64_t key = -1;
            for (unsigned c = 0; c < count; ++c) {
                // Both NULL and an empty text become "", because the engine's value for a NULL
                // column is empty too. The bytes C3 BC of an umlaut become the single byte FC.
                r[fields[c].name] = row[c] ? zlv::cp1252FromUtf8(row[c]) : "";
                // The column nr is the primary key and so cannot be NULL, which lets atoll take
                // the cell unchecked.
                if (std::string(fields[c].name) == "nr")
                    key = std::atoll(row[c]);
            }
            rows[key] = r;
        }
        mysql_free_result(result);
        return rows;
    }
    std::string Definition(const std::string& body)
    {
        const std::string path = server->Folder() + "/def" + std::to_string(++counter) + ".imp";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the engine is given its path.
        std::ofstream(path) << "[ODBC_IMPORT]\n" << body;
        return path;
    }
    // Imports with no offered fields, no callback and flags 0, so the definition alone decides
    // what comes in and whether it stays linked.
    int32_t Import(const std::string& source)
    {
        return KORVAX_Import(db, source.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, nullptr,
                             nullptr, nullptr);
    }
    // Looked up on every call because tests close db and open another. The handle must belong to
    // an open database, since the result is dereferenced unchecked.
    TDBManager& manager() { return *FindDatabase(db); }
    int32_t Field(const char* name) { return KORVAX_GetFieldIndex(db, name); }
    // Collects the records below the root of the default view, leaving categories out. After an
    // import of the fixture's table, entry 0 is the row with key 3 and entry 1 the row with key 5.
    std::vector<TDBCategoryData*> Records()
    {
        std::vector<TDBCategoryData*> entries;
        manager().CollectChildren(manager().DefaultView().root, entries, kKindRecords, true, false, nullptr, false);
        return entries;
    }
    // Two checks in one: as many rows as tree entries of all kinds, then every listed field of
    // each record. Without the first, a row left behind on the server would go unnoticed.
    void ExpectSameRows(const std::vector<std::string>& fields)
    {
        // This local map hides the static member of the same name for the rest of the function.
        const auto server = Rows();
        const auto records = Records();
        // Categories have rows too (for the tree); their values are empty.
        std::vector<TDBCategoryData*> all;
        manager().CollectChildren(manager().DefaultView().root, all, kKindAll, true, false, nullptr, false);
        ASSERT_EQ(all.size(), server.size());
        for (TDBCategoryData* entry : records) {
            // A missing key must end the check here, because the at() below would throw.
            ASSERT_TRUE(server.count(entry->sqlRowKey)) << entry->sqlRowKey;
            for (const std::string& field : fields) {
                const std::string mine = raw(Field(field.c_str()), entry->id);
                const std::string& theirs = server.at(entry->sqlRowKey).at(field);
                char* end = nullptr;
                // A text that strtod reads to its very end is compared as a number, so 12.5 and
                // 12.50 are equal. The empty text is kept out, since strtod also ends at its end
                // and would make it 0.
                const double number = std::strtod(mine.c_str(), &end);
                if (!mine.empty() && end && *end == '\0')
                    EXPECT_DOUBLE_EQ(number, std::strtod(theirs.c_str(), nullptr)) << field;
                else
                    EXPECT_EQ(mine, theirs) << field;
            }
        }
    }
    // The steps both ways share: add, change (an injection text stays a
    // text), delete; the server equal to the engine after each.
    int32_t ChangeRecords()
    {
        const std::vector<std::string> fields{"name", "betrag", "menge"};
        ExpectSameRows(fields);
        // The call names a value for the name column alone. The rest of the row must come from the
        // server, which is what the next checks look at.
        const int32_t added = KORVAX_AddRecord(db, -2, "Neu", 0, "Schulz", Field("name"), 0, nullptr);
        EXPECT_GE(added, 0) << KORVAX_GetLastError();
        EXPECT_EQ(manager().GetEntry(added)->sqlRowKey, 6);
        EXPECT_EQ(raw(Field("menge"), added), "7");   // the table's default came back
        ExpectSameRows(fields);
        // The quote and parenthesis would end the value if it were pasted into the statement.
        // Found unchanged in the row below, it was handled as data.
        const char* injection = "x'); DROP TABLE kunden; --";
        EXPECT_EQ(KORVAX_SetData(db, Field("name"), injection, added, 0, nullptr, nullptr), 1);
        // The engine takes the decimal comma and the German date order, while the server must end
        // up with 3.75 and 2024-02-01.
        EXPECT_EQ(KORVAX_SetData(db, Field("betrag"), "3,75", added, 0, nullptr, nullptr), 1);
        EXPECT_EQ(KORVAX_SetData(db, Field("seit"), "01.02.2024", added, 0, nullptr, nullptr), 1);
        EXPECT_EQ(Rows().at(6).at("name"), injection);
        EXPECT_EQ(Rows().at(6).at("seit"), "2024-02-01");
        ExpectSameRows(fields);
        // The first record is key 3. After this the table holds the keys 5 and 6, a state the
        // tests go on counting with.
        EXPECT_EQ(KORVAX_DeleteRecord(db, Records()[0]->id, 0, 0, nullptr, 1), 1);
        EXPECT_EQ(Rows().count(3), 0u);
        ExpectSameRows(fields);
        // The id goes back to the caller so that it can keep working on the row with key 6.
        return added;
    }

    static MariaDbServer* server;
    static PrivateOdbcFiles* odbc;
    // Numbers both tables and definition files across the suite, which is why it is static and
    // never set back.
    static int counter;
    std::string table;
    MYSQL* client = nullptr;
};

MariaDbServer* MariaDbTest::server = nullptr;
PrivateOdbcFiles* MariaDbTest::odbc = nullptr;
int MariaDbTest::counter = 0;

// Takes the ODBC way through the shared record steps, then column changes, then the category tree
// across a close and a second import.
TEST_F(MariaDbTest, LinkedThroughOdbc)
{
    // IMPORT_TYPE=3 together with KEY_COLUMN makes the import a lasting link, where later changes
    // are written to the row named by its key.
    const std::string definition =
        Definition("DATASOURCE=zlvmaria\nTABLE=" + table + "\nKEY_COLUMN=nr\nIMPORT_TYPE=3\n");
    ASSERT_EQ(Import(definition), 1) << KORVAX_GetLastError();
    ASSERT_FALSE(manager().SqlLink().mySql);
    EXPECT_EQ(raw(Field("name"), Records()[1]->id), "M\xFCller");
    const int32_t added = ChangeRecords();

    // Fields: add, rename with the values kept, drop.
    FieldDesc notiz = desc("notiz");
    ASSERT_EQ(KORVAX_AddField(db, &notiz, -1, 1), 1);
    ASSERT_EQ(KORVAX_SetData(db, Field("notiz"), "eilig", added, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Rows().at(6).at("notiz"), "eilig");
    // Works on a copy so that the old and the new description can both be passed to
    // SqlChangeField. The engine's own entry is overwritten afterwards, because until then it is
    // found under the name betrag.
    TDBFieldInfo renamed = *manager().Field(Field("betrag"));
    renamed.name = renamed.caption = "summe";
    ASSERT_TRUE(manager().SqlChangeField(nullptr, *manager().Field(Field("betrag")), renamed));
    *manager().Field(Field("betrag")) = renamed;
    EXPECT_EQ(Rows().at(6).at("summe"), "3.75");
    // The column goes before the engine's field, as both calls look the field up by a name that is
    // unknown once RemoveField has run.
    ASSERT_TRUE(manager().SqlDeleteField(nullptr, *manager().Field(Field("notiz"))));
    ASSERT_TRUE(manager().RemoveField(static_cast<int16_t>(Field("notiz"))));
    EXPECT_EQ(Rows().at(6).count("notiz"), 0u);

    // A category: the close writes the tree into the table; opened again,
    // the tree is back.
    const int32_t category = KORVAX_AddCategory(db, -2, "Nord");
    ASSERT_GE(category, 0) << KORVAX_GetLastError();
    // This record lies one level deeper than the others, so its path Nord, Kunde needs two
    // category columns.
    const int32_t inside = KORVAX_AddRecord(db, category, "Kunde", 0, "Lehmann", Field("name"), 0, nullptr);
    ASSERT_GE(inside, 0);
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    const auto rows = Rows();
    EXPECT_EQ(rows.at(6).at("CATEGORY_1"), "Neu");
    // Without this flag the loop would pass silently if the row were missing. The row is searched
    // by name because its key is not fixed by the test.
    bool found = false;
    for (const auto& [key, row] : rows)
        if (row.at("name") == "Lehmann") {
            found = true;
            EXPECT_EQ(row.at("CATEGORY_1"), "Nord");
            EXPECT_EQ(row.at("CATEGORY_2"), "Kunde");
            EXPECT_EQ(row.at("BALTRUNE_INFO"), std::to_string(2 * 65536 + 33));
        }
    EXPECT_TRUE(found);
    // The old handle ended with the close. The helpers work through db, so it must be replaced
    // before they are used again.
    db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    ASSERT_EQ(Import(definition), 1);
    EXPECT_EQ(manager().SqlLink().categoryColumnCount, 2);
    // The keys 5 and 6 and the record below Nord make three. With the category itself the tree has
    // the four entries checked next.
    ASSERT_EQ(Records().size(), 3u);
    std::vector<TDBCategoryData*> all;
    manager().CollectChildren(manager().DefaultView().root, all, kKindAll, true, false, nullptr, false);
    EXPECT_EQ(all.size(), 4u);   // the category came back with its record
    ExpectSameRows({"name", "summe", "menge"});
}

// Runs the same record steps through the MySQL access library, then checks what differs on this
// way: columns stay as they are, and SQL can be run on the link.
TEST_F(MariaDbTest, LinkedThroughTheMySqlLibrary)
{
    const std::string definition = Definition("MYSQL_USE=1\nMYSQL_SOCKET=" + server->Socket()
                                              + "\nMYSQL_USER=root\nMYSQL_DATABASE=zlv\nTABLE=" + table
                                              + "\nKEY_COLUMN=nr\nIMPORT_TYPE=3\n");
    ASSERT_EQ(Import(definition), 1) << KORVAX_GetLastError();
    ASSERT_TRUE(manager().SqlLink().mySql);
    EXPECT_EQ(manager().SqlLink().databaseName, "zlv");
    ChangeRecords();

    // Column changes are not sent to MySQL tables.
    FieldDesc notiz = desc("notiz");
    // The engine accepts the new field all the same. The check below asks the server, whose rows
    // must not have the column.
    ASSERT_EQ(KORVAX_AddField(db, &notiz, -1, 1), 1);
    EXPECT_EQ(Rows().begin()->second.count("notiz"), 0u);

    // SQL on the link: results and errors come back as text.
    char buffer[256] = {};
    // Starts at -1, a value no row count has, so the check shows that the call wrote it.
    int32_t rows = -1;
    const std::string count = "SELECT COUNT(*) AS anzahl FROM " + table;
    // The texts, the buffer and the address of the row count travel as integers of pointer size,
    // hence the casts.
    ASSERT_EQ(KORVAX_ExecSQL(db, reinterpret_cast<intptr_t>(count.c_str()), reinterpret_cast<intptr_t>(buffer),
                             sizeof buffer, reinterpret_cast<intptr_t>(&rows), 0, 0),
              1);
    // The column name comes first, then the value, parted by a line break. Two rows imported, one
    // added and one deleted leave 2, and that is a single result row.
    EXPECT_STREQ(buffer, "anzahl\r\n2");
    EXPECT_EQ(rows, 1);
    const std::string update = "UPDATE " + table + " SET menge = menge + 1";
    ASSERT_EQ(KORVAX_ExecSQL(db, reinterpret_cast<intptr_t>(update.c_str()), reinterpret_cast<intptr_t>(buffer),
                             sizeof buffer, reinterpret_cast<intptr_t>(&rows), 0, 0),
              1);
    // For a statement without a result the count is the number of rows changed, here the keys 5
    // and 6.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(KORVAX_ExecSQL(db, reinterpret_cast<intptr_t>("SELEKT 1"), reinterpret_cast<intptr_t>(buffer),
                             sizeof buffer, 0, 0, 0),
              0);
    // The server's complaint lands in the buffer where a result would be, and the engine's error
    // code stays 0.
    EXPECT_NE(std::string(buffer).find("syntax"), std::string::npos) << buffer;
    EXPECT_EQ(KORVAX_GetLastError(), 0);

    // A database without a MySQL link: 0 and no error code.
    KORVAX_DB plain = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    EXPECT_EQ(KORVAX_ExecSQL(plain, reinterpret_cast<intptr_t>(count.c_str()), reinterpret_cast<intptr_t>(buffer),
                             sizeof buffer, 0, 0, 0),
              0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    // Closing lets the connection go: the library refuses its number now.
    const int32_t connection = static_cast<int32_t>(manager().SqlLink().connection);
    ASSERT_EQ(KORVAX_CloseDB(db), 1);
    db = plain;
    const TMySQLHelperLib* library = MySqlLibrary();
    ASSERT_NE(library, nullptr);
    char error[1024] = {};
    // The row with key 5 still exists, so the refusal can only concern the connection number and
    // not a missing row.
    EXPECT_EQ(library->MySQLDelRec(connection, "zlv", table.c_str(), "nr", 5, error, sizeof error), 0);
    EXPECT_STREQ(error, "Unbekannte Verbindung.");
}

// The read-back after a text change, through ODBC and through the MySQL
// library: a text the column holds whole gives no warning; one the column
// cut (a server without strict mode), trailing blanks a CHAR column drops,
// and a trigger that shortens the value each give the warning.
TEST_F(MariaDbTest, TextsTheTableDoesNotHoldWholeAreReported)
{
    // A global mode reaches sessions opened later. The links below are opened after this line and
    // so work under it.
    ASSERT_TRUE(server->Sql("SET GLOBAL sql_mode = ''"));
    // The server is shared with other tests, so the mode is put back by a destructor, which also
    // runs when an ASSERT leaves the test.
    struct Restore {
        ~Restore() { server->Sql("SET GLOBAL sql_mode = DEFAULT"); }
    } restore;
    const std::string shortened = table + "t";
    // Each addition loses text in its own way: kurz holds 5 characters, fest is a CHAR whose
    // trailing blanks are dropped on reading, and the trigger cuts every updated name to 2.
    ASSERT_TRUE(server->Sql("USE zlv; ALTER TABLE " + table + " ADD kurz VARCHAR(5), ADD fest CHAR(10); CREATE TABLE "
                            + shortened + " (nr INT PRIMARY KEY, name VARCHAR(60)); INSERT INTO " + shortened
                            + " VALUES (1, 'x'); CREATE TRIGGER " + shortened + "k BEFORE UPDATE ON " + shortened
                            + " FOR EACH ROW SET NEW.name = LEFT(NEW.name, 2)"));
    RecordedMessages messages;
    zlv::installUiServices(&messages);
    // Declared after messages and therefore destroyed before it, so the installed pointer never
    // outlives the object.
    struct Uninstall {
        ~Uninstall() { zlv::installUiServices(nullptr); }
    } uninstall;
    int owner = 0;   // any window: the warning needs one

    // The expected warning counts stored against given characters. "Abcdefgh" has 8 and kurz keeps
    // 5; "ab" with three blanks has 5 and reads back as 2.
    struct Case {
        const char* table;   // "" for the fixture's table
        const char* field;
        const char* value;
        const char* warning;   // "" for none
        const char* stored;
    } cases[] = {
        {"", "name", "Anna", "", "Anna"},
        {"", "kurz", "Abcdefgh", "Es konnten nur 5 von 8 Zeichen", "Abcde"},
        {"", "fest", "ab   ", "Es konnten nur 2 von 5 Zeichen", "ab"},
        {"t", "name", "Hallo", "Es konnten nur 2 von 5 Zeichen", "Ha"},
    };
    // The second pass finds the rows as the first left them, for example "Ha" behind the trigger,
    // and writes the same values through the other library.
    for (const bool viaMySql : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = table + c.table;
            const std::string where = viaMySql ? "MYSQL_USE=1\nMYSQL_SOCKET=" + server->Socket()
                                                     + "\nMYSQL_USER=root\nMYSQL_DATABASE=zlv\n"
                                               : std::string("DATASOURCE=zlvmaria\n");
            // Every case gets a new database and link, because the table and the way to it change
            // with the case.
            KORVAX_CloseDB(db);
            db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
            ASSERT_EQ(Import(Definition(where + "TABLE=" + name + "\nKEY_COLUMN=nr\nIMPORT_TYPE=3\n")), 1);
            // Cleared after the import so that the count below covers the change alone.
            messages.texts.clear();
            const TDBCategoryData* first = Records()[0];
            // A shortened text still counts as a successful change: the call returns 1 and the
            // loss is told by the message.
            ASSERT_EQ(KORVAX_SetData(db, Field(c.field), c.value, first->id, 0, nullptr, &owner), 1);
            const std::string context = std::string(viaMySql ? "MySQL " : "ODBC ") + name + "." + c.field;
            if (*c.warning) {
                ASSERT_EQ(messages.texts.size(), 1u) << context;
                EXPECT_NE(messages.texts[0].find(c.warning), std::string::npos) << context << messages.texts[0];
            } else {
                EXPECT_TRUE(messages.texts.empty()) << context;
            }
            EXPECT_EQ(raw(Field(c.field), first->id), c.value) << context;   // the engine keeps the whole text
            MYSQL_RES* result = nullptr;
            // Read with the fixture's own client, since the engine keeps the long text and could
            // not show what the table holds.
            ASSERT_EQ(mysql_query(client, ("SELECT " + std::string(c.field) + " FROM " + name + " WHERE nr = "
                                           + std::to_string(first->sqlRowKey))
                                              .c_str()),
                      0);
            result = mysql_store_result(client);
            MYSQL_ROW row = mysql_fetch_row(result);
            ASSERT_NE(row, nullptr);
            EXPECT_STREQ(row[0], c.stored) << context;
            mysql_free_result(result);
        }
    }
}

} // namespace
} // namespace korvax::test
