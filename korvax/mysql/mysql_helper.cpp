// libmysqlhelper.so: the MySQL access library. It opens the MySQL or
// MariaDB table an ".imp" definition names (the merge library hands such
// definitions over), writes the import exchange file, and carries the row
// changes of tables linked that way, the values read back and the SQL
// statements of KORVAX_ExecSQL. Connections are numbers this library issued
// in this process; any other number is refused.

#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "korvax/exchange/exchange_file.h"
#include "korvax/exchange/merge_entries.h"
#include "korvax/mysql/mysql_session.h"
#include "korvax/odbc_merge/linked_rows.h"
#include "korvax/odbc_merge/value_forms.h"
#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/ini_file.h"
#include "platform/text.h"

// Gives an entry point C linkage and default visibility, so it can be looked up in the library by
// its plain name even if other symbols are hidden.
#define MYSQL_HELPER_API extern "C" __attribute__((visibility("default")))

using namespace mysql_helper;
using odbc_merge::Report;
using odbc_merge::Run;

namespace {

// Each session is owned here under the number its caller knows. The counter only moves forward, so
// the number of a deleted connection, or of one whose exchange file could not be written, is not
// handed to the next connection.
struct State {
    std::map<int32_t, std::unique_ptr<MySqlSession>> connections;
    int32_t nextHandle = 0x4D590001;
};

// The state is built at the first call, not at load time, and is shared by all entry points of the
// library.
State& Global()
{
    static State state;
    return state;
}

// The session of a connection this library issued. Every call but the
// read-back of a value forgets the text an update just stored.
MySqlSession* Find(int32_t connection, char* buffer, int32_t size, bool keepStoredText = false)
{
    auto found = Global().connections.find(connection);
    if (found == Global().connections.end()) {
        Report(buffer, size, "Unbekannte Verbindung.");
        return nullptr;
    }
    if (!keepStoredText)
        found->second->justStored.valid = false;
    return found->second.get();
}

// Names of tables and columns cannot be bound as statement parameters; they go into the SQL text
// through Quote. Each entry point that takes names therefore checks them here before it builds a
// statement.
bool Names(std::initializer_list<const char*> names, char* buffer, int32_t size)
{
    return odbc_merge::CheckNames(names, &MySqlSession::ValidName, buffer, size);
}

// The database argument names the connection's database or nothing.
bool SameDatabase(const MySqlSession& session, const char* database, char* buffer, int32_t size)
{
    // The comparison is exact, upper and lower case included, against the name the server reported
    // when the session was opened. A session without a current database has an empty name and so
    // refuses every named one.
    if (!database || !*database || session.Database() == database)
        return true;
    Report(buffer, size, std::string("Die Verbindung gehört nicht zur Datenbank "_cp1252) + database + ".");
    return false;
}

// A date or time goes in the SQL form its kind names.
Value SqlValue(const char* valueType, const char* value)
{
    // Only "date" and "time" have forms of their own; any other kind that asks for a form gets the
    // timestamp one.
    return odbc_merge::StatementValue(valueType, value, [](const std::string& kind) {
        return kind == "date" ? odbc_merge::kSqlDate : kind == "time" ? odbc_merge::kSqlTime : odbc_merge::kSqlTimestamp;
    });
}

// Reads the whole table and writes it to the exchange file. Returns 1 on success; on 0 the error
// text says why. A linked import leaves its session open in the global map and passes the number
// on in the file, while the other import types close the connection on return.
int32_t SelectInfo(const std::string& definition, const char* exchangePath, std::string& error)
{
    const char* section = "ODBC_IMPORT";
    const auto text = [&](const char* key) { return zlv::readProfileString(definition, section, key, ""); };
    // A missing key reads as an empty text, which Open passes on as "not given", so the option
    // file or the client library's defaults can fill it. A negative port becomes 0, which also
    // means the default.
    Where where;
    where.host = text("MYSQL_HOST");
    where.user = text("MYSQL_USER");
    where.database = text("MYSQL_DATABASE");
    where.socket = text("MYSQL_SOCKET");
    where.optionFile = text("MYSQL_DEFAULTS_FILE");
    where.group = text("MYSQL_GROUP");
    where.port = static_cast<unsigned>(std::max(0, zlv::readProfileInt(definition, section, "MYSQL_PORT", 0)));
    const std::string table = text("TABLE"), key = text("KEY_COLUMN");
    const int mode = zlv::readProfileInt(definition, section, "IMPORT_TYPE", 0);
    if (mode < 0 || mode > 3) {
        error = "Die Importdefinition nennt eine unbekannte Importart.";
        return 0;
    }
    // Tested before connecting, because the name becomes part of the SELECT below.
    if (!MySqlSession::ValidName(table)) {
        error = "Die Importdefinition nennt keine gültige Tabelle."_cp1252;
        return 0;
    }
    // The session stays owned by this function until a linked import moves it into the map, so
    // each earlier return closes the connection.
    std::unique_ptr<MySqlSession> session = MySqlSession::Open(where, error);
    if (!session)
        return 0;
    Result result;
    if (!session->Query("SELECT * FROM " + MySqlSession::Quote(table), {}, result, error))
        return 0;

    korvax::ImportExchangeFile file;
    file.mode = static_cast<int16_t>(mode);
    // Category columns come first, sorted by their number, then the others in table order. With
    // the numbers 0, 2, 0, 1 for columns 0 to 3, the pairs (2,1) and (1,3) sort to (1,3), (2,1),
    // and order becomes 3, 1, 0, 2 with a category count of 2.
    std::vector<size_t> order;
    std::vector<std::pair<int, size_t>> categories;
    for (size_t c = 0; c < result.columns.size(); ++c)
        if (const int n = odbc_merge::CategoryNumber(result.columns[c].name))
            categories.emplace_back(n, c);
    std::sort(categories.begin(), categories.end());
    for (const auto& [n, c] : categories) order.push_back(c);
    file.categoryColumnCount = static_cast<int16_t>(categories.size());
    for (size_t c = 0; c < result.columns.size(); ++c)
        if (!odbc_merge::CategoryNumber(result.columns[c].name))
            order.push_back(c);
    // Headers and cells both follow this order; changing it for one alone would put values under
    // the wrong column.
    for (size_t c : order)
        file.columns.push_back({result.columns[c].name, result.columns[c].sqlType, result.columns[c].decimals});

    // Found without regard to case. The key is optional for a plain import but required for a
    // linked one, whose rows are later changed and read back by it.
    std::optional<size_t> keyColumn;
    for (size_t c = 0; c < result.columns.size(); ++c)
        if (!key.empty() && zlv::equalsNoCase(result.columns[c].name, key))
            keyColumn = c;
    if (mode == korvax::kImportLinked) {
        if (!keyColumn) {
            error = "Die verknüpfte Tabelle braucht ein Schlüsselfeld (KEY_COLUMN)."_cp1252;
            return 0;
        }
        file.mySql = 1;
        file.databaseName = session->Database();
        file.tableName = table;
        // Takes the server's spelling of the column, which may differ in case from the
        // definition's.
        file.keyColumnName = result.columns[*keyColumn].name;
    }
    for (const auto& row : result.rows) {
        std::vector<std::string> cells;
        for (size_t c : order) {
            // NULL becomes an empty cell and skips the date conversion, so only real dates and
            // times are rewritten to the stored form.
            std::string cell = row[c].value_or("");
            if (row[c] && odbc_merge::IsDateType(result.columns[c].sqlType))
                cell = odbc_merge::StoredDateFromSql(cell);
            cells.push_back(std::move(cell));
        }
        // A linked row carries one cell more than there are columns: its key at the end, or -1
        // where the key is NULL.
        if (mode == korvax::kImportLinked)
            cells.push_back(row[*keyColumn].value_or("-1"));
        file.rows.push_back(std::move(cells));
    }
    int32_t handle = 0;
    if (mode == korvax::kImportLinked) {
        // The number must exist before the file is written, since the file carries it. If the
        // write fails, the entry is erased again, which also closes the connection nobody would
        // learn of.
        handle = Global().nextHandle++;
        Global().connections[handle] = std::move(session);
        file.connection = handle;
    }
    if (!zlv::writeFileAtomically(exchangePath, korvax::WriteImportExchangeFile(file))) {
        if (handle)
            Global().connections.erase(handle);
        error = "Die Austauschdatei kann nicht geschrieben werden.";
        return 0;
    }
    // The result only tells success; the connection number itself travels in the exchange file.
    return 1;
}

} // namespace

// Like the other entry points that do real work, it turns any exception into 0, because none may
// cross the C boundary. In that case the buffer may hold no message.
MYSQL_HELPER_API int32_t MySQLSelectInfo(const char* definition, const char* exchangePath, char* buffer,
                                         int32_t bufferSize)
{
    try {
        std::string error;
        if (!definition || !exchangePath) {
            Report(buffer, bufferSize, "Keine Importdefinition angegeben.");
            return 0;
        }
        const int32_t done = SelectInfo(definition, exchangePath, error);
        if (!done)
            Report(buffer, bufferSize, error);
        return done;
    } catch (...) {
        return 0;
    }
}

// Called once per column of a new row; the values gather in the session and the INSERT runs at the
// last call. Three columns come with first/last as 1/0, 0/0, 0/1, a single one as 1/1. Rows of one
// connection must not be interleaved, since they share the one pending list.
MYSQL_HELPER_API int32_t MySQLNewRec(int32_t connection, const char* database, const char* table,
                                     const char* keyColumn, const char* valueType, const char* value,
                                     const char* column, int32_t first, int32_t last, char* buffer,
                                     int32_t bufferSize, int32_t* key)
{
    try {
        MySqlSession* session = Find(connection, buffer, bufferSize);
        if (!session || !SameDatabase(*session, database, buffer, bufferSize)
            || !Names({table, keyColumn, column}, buffer, bufferSize))
            return 0;
        if (first)
            session->pendingRow.clear();
        // A value that yields nothing is left out of the INSERT, so the column gets its default.
        // An empty text still counts as a value.
        if (Value cell = SqlValue(valueType, value))
            session->pendingRow.emplace_back(column, cell);
        if (!last)
            return 1;
        std::string error;
        Result highest;
        // MAX over an empty table still returns one row, holding NULL, so NextRowKey is then given
        // an empty value rather than a null pointer.
        if (!session->Query("SELECT MAX(" + MySqlSession::Quote(keyColumn) + ") FROM " + MySqlSession::Quote(table),
                            {}, highest, error)) {
            Report(buffer, bufferSize, error);
            return 0;
        }
        int32_t newKey = 0;
        if (!odbc_merge::NextRowKey(highest.rows.empty() ? nullptr : &highest.rows[0][0], newKey, buffer, bufferSize))
            return 0;
        const odbc_merge::RowInsert insert =
            odbc_merge::NewRowInsert(table, keyColumn, newKey, session->pendingRow, &MySqlSession::Quote);
        // Emptied before the INSERT runs, so a failed row leaves nothing behind for the next one.
        session->pendingRow.clear();
        if (!Run(*session, insert.statement, insert.values, buffer, bufferSize))
            return 0;
        // Written only after the INSERT succeeded; a caller that does not want the key passes
        // null.
        if (key)
            *key = newKey;
        return 1;
    } catch (...) {
        return 0;
    }
}

// Changes one cell per call, so the first and last flags have no effect here. Value and key are
// bound, and only the checked names are part of the SQL text.
MYSQL_HELPER_API int32_t MySQLUpdateRec(int32_t connection, const char* database, const char* table,
                                        const char* keyColumn, int32_t key, const char* valueType, const char* value,
                                        const char* column, int32_t /*first*/, int32_t /*last*/, char* buffer,
                                        int32_t bufferSize)
{
    try {
        MySqlSession* session = Find(connection, buffer, bufferSize);
        if (!session || !SameDatabase(*session, database, buffer, bufferSize)
            || !Names({table, keyColumn, column}, buffer, bufferSize))
            return 0;
        if (!Run(*session, "UPDATE " + MySqlSession::Quote(table) + " SET " + MySqlSession::Quote(column)
                               + " = ? WHERE " + MySqlSession::Quote(keyColumn) + " = ?",
                 {SqlValue(valueType, value), std::to_string(key)}, buffer, bufferSize))
            return 0;
        // The engine reads a text back at once to learn whether the column
        // cut it. A text column (not CHAR, which drops trailing blanks)
        // that no trigger of the table rewrites holds what was sent when the
        // server gave no warning (a cut or a lost character warns), so the
        // read-back needs no second statement.
        if (valueType && std::strcmp(valueType, "text") == 0 && value && session->LastWarningCount() == 0) {
            // The warning count has to be tested before this point: ColumnType and WithoutTriggers
            // may send queries of their own, after which the count would no longer belong to the
            // UPDATE.
            const int16_t type = session->ColumnType(table, column);
            // OdbcType gives 12 for VARCHAR and -1 for the non-binary TEXT types; CHAR is 1 and so
            // always takes the real read-back.
            if ((type == 12 || type == -1) && session->WithoutTriggers(table))
                session->justStored = {table, column, key, value, true};
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

MYSQL_HELPER_API int32_t MySQLDelRec(int32_t connection, const char* database, const char* table,
                                     const char* keyColumn, int32_t key, char* buffer, int32_t bufferSize)
{
    try {
        MySqlSession* session = Find(connection, buffer, bufferSize);
        if (!session || !SameDatabase(*session, database, buffer, bufferSize)
            || !Names({table, keyColumn}, buffer, bufferSize))
            return 0;
        // The key is sent as decimal text, 42 as "42", because parameters are bound as strings;
        // the server converts it for the comparison.
        return Run(*session,
                   "DELETE FROM " + MySqlSession::Quote(table) + " WHERE " + MySqlSession::Quote(keyColumn) + " = ?",
                   {std::to_string(key)}, buffer, bufferSize)
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

// Erasing the entry destroys the session, which closes its statements and the connection. A text
// pointer obtained from MySQLGetFieldValue dies with it. An unknown number gives 0.
MYSQL_HELPER_API int32_t MySQLDeleteCon(int32_t connection)
{
    return Global().connections.erase(connection) ? 1 : 0;
}

// The returned text belongs to the session, not to the caller: copy it before the next read on
// this connection and do not free it.
MYSQL_HELPER_API int32_t MySQLGetFieldValue(int32_t connection, const char* table, const char* column,
                                            const char* keyColumn, int32_t key, char** text)
{
    try {
        if (!text)
            return 0;
        *text = nullptr;
        // The one call that keeps the stored text, since it is the one that may use it. There is
        // no message buffer here, so errors show only as 0 and a null text.
        MySqlSession* session = Find(connection, nullptr, 0, true);
        if (!session || !Names({table, column, keyColumn}, nullptr, 0))
            return 0;
        // An update that has just stored this very cell answers without a statement to the server.
        if (odbc_merge::TakeStoredText(session->justStored, table, column, key, session->lastValue)) {
            *text = session->lastValue.data();
            return 1;
        }
        return odbc_merge::ReadBackValue<Result>(*session,
                                                 "SELECT " + MySqlSession::Quote(column) + " FROM "
                                                     + MySqlSession::Quote(table) + " WHERE "
                                                     + MySqlSession::Quote(keyColumn) + " = ?",
                                                 key, session->lastValue, text);
    } catch (...) {
        return 0;
    }
}

MYSQL_HELPER_API int32_t MySQLDeleteFieldValue(int32_t connection, const char* table, const char* column,
                                               const char* keyColumn, int32_t key, char* buffer, int32_t bufferSize)
{
    try {
        MySqlSession* session = Find(connection, buffer, bufferSize);
        if (!session || !Names({table, column, keyColumn}, buffer, bufferSize))
            return 0;
        // Clears the cell only; the row stays. It sets NULL, which is different from storing an
        // empty text.
        return Run(*session,
                   "UPDATE " + MySqlSession::Quote(table) + " SET " + MySqlSession::Quote(column)
                       + " = NULL WHERE " + MySqlSession::Quote(keyColumn) + " = ?",
                   {std::to_string(key)}, buffer, bufferSize)
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

MYSQL_HELPER_API int32_t MySQLListTable(int32_t connection, char* buffer, int32_t bufferSize)
{
    try {
        MySqlSession* session = Find(connection, buffer, bufferSize);
        if (!session)
            return 0;
        Result result;
        std::string error;
        if (!session->Query("SHOW TABLES", {}, result, error)) {
            Report(buffer, bufferSize, error);
            return 0;
        }
        // One name per line, each with a newline after it: tables a and b give "a\nb\n".
        std::string list;
        for (const auto& row : result.rows) list += row[0].value_or("") + "\n";
        Report(buffer, bufferSize, list);
        return 1;
    } catch (...) {
        return 0;
    }
}

MYSQL_HELPER_API int32_t MySQLExecuteSQL(int32_t connection, intptr_t statement, intptr_t buffer, intptr_t bufferSize,
                                         intptr_t rowCount, intptr_t spare1, intptr_t spare2)
{
    try {
        char* text = reinterpret_cast<char*>(buffer);
        // A size that is not positive or does not fit 32 bits counts as 0, so the buffer is not
        // touched below.
        const int32_t size = bufferSize > 0 && bufferSize <= INT32_MAX ? static_cast<int32_t>(bufferSize) : 0;
        // Clears old text first, so a statement without a result set leaves an empty buffer on
        // success.
        if (text && size > 0)
            text[0] = '\0';
        MySqlSession* session = Find(connection, text, size);
        if (!session)
            return 0;
        if (!statement || spare1 != 0 || spare2 != 0) {
            Report(text, size, "Ungültige Argumente."_cp1252);
            return 0;
        }
        Result result;
        bool hasResult = false;
        uint64_t affected = 0;
        std::string error;
        // The statement may alter a table, so column types remembered from before must not decide
        // about later updates.
        session->ForgetColumns();
        if (!session->Direct(reinterpret_cast<const char*>(statement), result, hasResult, affected, error)) {
            Report(text, size, error);
            return 0;
        }
        // Capped to the 32-bit range: 3000000000 rows are reported as 2147483647. For a statement
        // with a result set it is the number of rows returned.
        if (rowCount)
            *reinterpret_cast<int32_t*>(rowCount) = static_cast<int32_t>(std::min<uint64_t>(affected, INT32_MAX));
        if (hasResult) {
            // Column names, then the rows, with tabs between cells and a line break before each
            // row but none at the end. Columns a and b with a row 1, NULL give "a\tb\r\n1\t", so
            // NULL and an empty text look alike.
            std::string lines;
            for (size_t c = 0; c < result.columns.size(); ++c) lines += (c ? "\t" : "") + result.columns[c].name;
            for (const auto& row : result.rows) {
                lines += "\r\n";
                for (size_t c = 0; c < row.size(); ++c) lines += (c ? "\t" : "") + row[c].value_or("");
            }
            Report(text, size, lines);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

// Says only that this library is loaded and callable; no server is contacted.
MYSQL_HELPER_API int32_t CheckMySQLAvail(void) { return 1; }

// The server is the administrator's to start and stop; this library only
// connects to it.
MYSQL_HELPER_API int32_t MySQLShutDownServer(char* buffer, int32_t bufferSize)
{
    Report(buffer, bufferSize, "Der Server wird nicht von hier aus gesteuert.");
    return 0;
}

MYSQL_HELPER_API int32_t MySQLStartServer(char* buffer, int32_t bufferSize)
{
    Report(buffer, bufferSize, "Der Server wird nicht von hier aus gesteuert.");
    return 0;
}

// The buffer receives the refusal text here, not a path, so the 0 must be checked before it is
// used.
MYSQL_HELPER_API int32_t MySQLGetDataDir(char* buffer, int32_t bufferSize)
{
    Report(buffer, bufferSize, "Der Server wird nicht von hier aus gesteuert.");
    return 0;
}
