/*
 * Opens one ODBC connection, runs SQL on it with bound parameters and returns results as text
 * cells; it also maps ODBC type codes to SQL column types. Open connects and reads the server's
 * dialect and quote character. Query and Execute both go through Run, which picks the statement
 * handle, and RunOn, which prepares, binds, executes and fetches. Handles for SELECT, INSERT,
 * UPDATE and DELETE are shared between calls through statements_, keyed by the SQL text; a
 * statement of another kind empties that map first. A failed call on a session returns false with
 * the driver's diagnostics in error.
 */
#include "korvax/odbc_merge/odbc_session.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/cp1252_literal.h"
#include "platform/keep_loaded.h"
#include "platform/text.h"

namespace odbc_merge {

namespace {

// unixODBC keeps its configuration caches for the life of the process and
// never frees them; were it unloaded with this library they would be lost,
// so the driver manager stays loaded once it has been used.
void KeepDriverManagerLoaded()
{
    zlv::keepLibraryLoaded(reinterpret_cast<const void*>(&SQLAllocHandle));
}

// Joins up to four diagnostic records of the handle, one per line as "state: message", with a
// fixed text when there are none. ODBC discards a handle's records at the next call on it and when
// it is freed, so callers must ask before doing either.
std::string Diagnostics(SQLSMALLINT kind, SQLHANDLE handle)
{
    std::string text;
    SQLCHAR state[8] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; i <= 4; ++i) {
        if (!SQL_SUCCEEDED(SQLGetDiagRec(kind, handle, i, state, &native, message, sizeof message, &length)))
            break;
        if (!text.empty())
            text += "\n";
        text += reinterpret_cast<const char*>(state);
        text += ": ";
        text += reinterpret_cast<const char*>(message);
    }
    return text.empty() ? std::string("ODBC-Fehler") : zlv::cp1252FromUtf8(text);
}

// The ODBC 2 codes the exchange files use.
int16_t ExchangeType(SQLSMALLINT type)
{
    // Under ODBC 3 a timestamp column is reported as 93 and leaves here as 11. Wide text types
    // fold into their narrow counterparts, and other codes pass through unchanged.
    switch (type) {
    case SQL_TYPE_DATE: return SQL_DATE;
    case SQL_TYPE_TIME: return SQL_TIME;
    case SQL_TYPE_TIMESTAMP: return SQL_TIMESTAMP;
    case SQL_WCHAR: return SQL_CHAR;
    case SQL_WVARCHAR: return SQL_VARCHAR;
    case SQL_WLONGVARCHAR: return SQL_LONGVARCHAR;
    default: return static_cast<int16_t>(type);
    }
}

} // namespace

OdbcSession::~OdbcSession()
{
    // Statements belong to the connection and the connection to the environment, so each is freed
    // before its owner, and a connection must be disconnected before its handle can be freed. Null
    // handles are skipped, which lets Open drop a half-built session.
    ForgetStatements();
    if (connection_) {
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    }
    if (environment_)
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

std::unique_ptr<OdbcSession> OdbcSession::Open(const std::string& dataSource, std::string& error)
{
    std::string text = dataSource;
    if (text.find('=') == std::string::npos) {
        // A bare name must not smuggle further keywords into the string.
        if (text.empty() || text.find_first_of(";{}") != std::string::npos) {
            error = "Ungültiger Datenquellenname."_cp1252;
            return nullptr;
        }
        // "Sales" becomes "DSN=Sales;", while a text that holds "=" is used as the caller wrote
        // it.
        text = "DSN=" + text + ";";
    }
    KeepDriverManagerLoaded();
    // From here on an early return destroys the session, and its destructor frees the handles
    // allocated so far.
    std::unique_ptr<OdbcSession> session(new OdbcSession());
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &session->environment_))) {
        error = "ODBC-Umgebung nicht verfügbar."_cp1252;
        return nullptr;
    }
    // The version must be set before a connection handle is allocated from this environment; ODBC
    // refuses the allocation otherwise.
    SQLSetEnvAttr(session->environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, session->environment_, &session->connection_))) {
        error = Diagnostics(SQL_HANDLE_ENV, session->environment_);
        return nullptr;
    }
    const std::string utf8 = zlv::utf8FromCp1252(text);
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    // SQL_DRIVER_NOPROMPT turns missing connection details into an error instead of a dialog.
    const SQLRETURN rc = SQLDriverConnect(session->connection_, nullptr,
                                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(utf8.c_str())), SQL_NTS,
                                          out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    // The completed string may hold the password: it is dropped at once.
    std::memset(out, 0, sizeof out);
    if (!SQL_SUCCEEDED(rc)) {
        // The message is read first because freeing the handle discards it. Clearing connection_
        // then keeps the destructor from disconnecting and freeing the same handle again.
        error = Diagnostics(SQL_HANDLE_DBC, session->connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, session->connection_);
        session->connection_ = nullptr;
        return nullptr;
    }
    char name[128] = {};
    SQLSMALLINT length = 0;
    // If the server gives no name, or one that matches none of these, dialect_ stays Generic.
    if (SQL_SUCCEEDED(SQLGetInfo(session->connection_, SQL_DBMS_NAME, name, sizeof name, &length))) {
        const std::string dbms = name;
        if (dbms.find("SQLite") != std::string::npos)
            session->dialect_ = Dialect::SQLite;
        else if (dbms.find("MySQL") != std::string::npos || dbms.find("MariaDB") != std::string::npos)
            session->dialect_ = Dialect::MySql;
    }
    char quote[8] = {};
    // ODBC reports a blank when the server does not support quoted identifiers; the default double
    // quote then stays. Just the first character is taken, as Quote works with a single one.
    if (SQL_SUCCEEDED(SQLGetInfo(session->connection_, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length))
        && quote[0] != ' ' && quote[0] != '\0')
        session->quote_ = quote[0];
    return session;
}

bool OdbcSession::ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 128)
        return false;
    // The loop variable is unsigned so that 1252 letters pass: "ü" is 0xFC, or 252, but as a
    // signed char it would be negative and count as a control character.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Doubling an inner quote keeps it part of the name instead of ending it: with ` as quote_, a`b
// becomes `a``b`. The name is not checked here; that is the separate job of ValidName.
std::string OdbcSession::Quote(const std::string& name) const
{
    std::string quoted(1, quote_);
    for (char c : name) {
        quoted += c;
        if (c == quote_)
            quoted += c;
    }
    quoted += quote_;
    return quoted;
}

bool OdbcSession::Query(const std::string& sql, const std::vector<Value>& parameters, ResultTable& out,
                        std::string& error)
{
    // Emptied here as well as in RunOn, because Run can fail before it gets that far and old rows
    // must not pass for a new result.
    out = ResultTable();
    return Run(sql, parameters, &out, error);
}

bool OdbcSession::Execute(const std::string& sql, const std::vector<Value>& parameters, std::string& error)
{
    return Run(sql, parameters, nullptr, error);
}

bool OdbcSession::Columns(const std::string& table, std::vector<ResultColumn>& columns, std::string& error)
{
    ResultTable result;
    // The condition holds for no row, so the server describes the columns without sending data. As
    // the text starts with SELECT, Run keeps the prepared statement for the next call on the same
    // table.
    if (!Query("SELECT * FROM " + Quote(table) + " WHERE 1 = 0", {}, result, error))
        return false;
    columns = result.columns;
    return true;
}

// Works on a handle of its own, so the kept statements are left alone. The list is complete only
// when the call returns true.
bool OdbcSession::Tables(std::vector<std::string>& tables, std::string& error)
{
    tables.clear();
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) {
        error = Diagnostics(SQL_HANDLE_DBC, connection_);
        return false;
    }
    // Frees the handle on each way out, including the error returns, where Diagnostics has already
    // read it by then.
    struct Guard {
        SQLHSTMT handle;
        ~Guard() { SQLFreeHandle(SQL_HANDLE_STMT, handle); }
    } guard{statement};
    SQLCHAR pattern[] = "%";
    SQLCHAR types[] = "TABLE,VIEW";
    if (!SQL_SUCCEEDED(SQLTables(statement, nullptr, 0, nullptr, 0, pattern, SQL_NTS, types, SQL_NTS))) {
        error = Diagnostics(SQL_HANDLE_STMT, statement);
        return false;
    }
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(fetched)) {
            error = Diagnostics(SQL_HANDLE_STMT, statement);
            return false;
        }
        char name[512] = {};
        SQLLEN length = 0;
        // Column 3 of an SQLTables result is the table name. A NULL name has a negative length, so
        // the length test skips it along with empty ones.
        if (SQL_SUCCEEDED(SQLGetData(statement, 3, SQL_C_CHAR, name, sizeof name, &length)) && length > 0)
            tables.push_back(zlv::cp1252FromUtf8(name));
    }
    std::sort(tables.begin(), tables.end());
    return true;
}

// Needs no open session: it lists through a temporary environment of its own. If that cannot be
// allocated, the list is simply empty.
std::vector<std::string> OdbcSession::DataSourceNames()
{
    std::vector<std::string> names;
    SQLHENV environment = nullptr;
    KeepDriverManagerLoaded();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return names;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
    SQLCHAR description[256] = {};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDataSources(environment, direction, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength));
         direction = SQL_FETCH_NEXT)
        names.push_back(zlv::cp1252FromUtf8(reinterpret_cast<const char*>(name)));
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    std::sort(names.begin(), names.end());
    // std::unique drops only equal neighbours, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void OdbcSession::ForgetStatements()
{
    for (auto& [sql, statement] : statements_) SQLFreeHandle(SQL_HANDLE_STMT, statement);
    statements_.clear();
}

bool OdbcSession::Run(const std::string& sql, const std::vector<Value>& parameters, ResultTable* out,
                      std::string& error)
{
    // The word includes its trailing blank and the comparison ignores case, so "select * from t"
    // counts as a row statement. A text that begins with a blank does not, and takes the unkept
    // path below.
    const auto startsWith = [&](std::string_view word) {
        return sql.size() > word.size() && zlv::equalsNoCase(std::string_view(sql).substr(0, word.size()), word);
    };
    const bool rowStatement = startsWith("SELECT ") || startsWith("INSERT ") || startsWith("UPDATE ")
                              || startsWith("DELETE ");
    if (!rowStatement) {
        // The kept handles go before the new statement runs, not after it. The handle allocated
        // here serves this one call and is not entered in the map.
        ForgetStatements();
        SQLHSTMT statement = nullptr;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) {
            error = Diagnostics(SQL_HANDLE_DBC, connection_);
            return false;
        }
        const bool done = RunOn(statement, sql, parameters, out, error, true);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return done;
    }
    // A kept statement that fails is prepared anew once: the table may have
    // changed under it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // When a kept handle fails it is freed and erased, so the second round finds none and
        // prepares a new one. A failure on a new handle ends the call at once, without a second
        // try.
        auto found = statements_.find(sql);
        const bool reused = found != statements_.end();
        SQLHSTMT statement = reused ? found->second : nullptr;
        if (!reused) {
            // A full map is emptied as a whole rather than by its oldest entry: the 65th text, if
            // it succeeds, is then the only one kept.
            if (statements_.size() >= 64)
                ForgetStatements();
            if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) {
                error = Diagnostics(SQL_HANDLE_DBC, connection_);
                return false;
            }
        }
        if (RunOn(statement, sql, parameters, out, error, !reused)) {
            // Closing the cursor makes the handle ready to execute again. The parameters were
            // bound to buffers local to RunOn, which are gone by now, so the bindings must be
            // dropped before the handle is used again.
            SQLFreeStmt(statement, SQL_CLOSE);
            SQLFreeStmt(statement, SQL_RESET_PARAMS);
            if (!reused)
                statements_.emplace(sql, statement);
            return true;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        if (reused)
            statements_.erase(sql);
        else
            return false;
    }
    return false;
}

// Does one complete run on a handle that the caller owns and frees. With prepare false the handle
// must already hold this same SQL, and only the parameters are bound anew. A null out means that
// no result is read.
bool OdbcSession::RunOn(void* statement, const std::string& sql, const std::vector<Value>& parameters,
                        ResultTable* out, std::string& error, bool prepare)
{
    const auto fail = [&] {
        error = Diagnostics(SQL_HANDLE_STMT, statement);
        return false;
    };
    // Also clears rows that a failed first attempt may have collected before Run tries again.
    if (out)
        *out = ResultTable();
    if (prepare) {
        const std::string utf8 = zlv::utf8FromCp1252(sql);
        if (!SQL_SUCCEEDED(SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(utf8.c_str())), SQL_NTS)))
            return fail();
    }
    // Both vectors get their full size before the loop. ODBC stores the bound addresses and reads
    // them only in SQLExecute, so growing a vector in between would leave it with stale pointers.
    std::vector<std::string> values(parameters.size());
    std::vector<SQLLEN> lengths(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i])
            values[i] = zlv::utf8FromCp1252(*parameters[i]);
        // The length tells NULL from an empty text: SQL_NULL_DATA for the one, 0 for the other.
        lengths[i] = parameters[i] ? static_cast<SQLLEN>(values[i].size()) : SQL_NULL_DATA;
        // Drivers may reject a column size of 0, so NULL and empty values are declared with size
        // 1. A value of 5000 bytes is bound as SQL_LONGVARCHAR, one of 12 as SQL_VARCHAR.
        const SQLULEN size = std::max<SQLULEN>(values[i].size(), 1);
        if (!SQL_SUCCEEDED(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                            size > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR, size, 0,
                                            values[i].data(), static_cast<SQLLEN>(values[i].size()), &lengths[i])))
            return fail();
    }
    const SQLRETURN rc = SQLExecute(statement);
    // SQL_NO_DATA is what ODBC 3 returns for an UPDATE or DELETE that matched no row, which is a
    // success here.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        return fail();
    if (!out)
        return true;

    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count)))
        return fail();
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength,
                                          &type, &size, &digits, &nullable)))
            return fail();
        ResultColumn column;
        column.name = zlv::cp1252FromUtf8(reinterpret_cast<const char*>(name));
        column.sqlType = ExchangeType(type);
        column.size = static_cast<int64_t>(std::min<SQLULEN>(size, INT64_MAX));
        SQLCHAR typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        if (SQL_SUCCEEDED(SQLColAttribute(statement, static_cast<SQLUSMALLINT>(c), SQL_DESC_TYPE_NAME, typeName,
                                          sizeof typeName, &typeNameLength, nullptr)))
            column.typeName = reinterpret_cast<const char*>(typeName);
        // Tested on the driver's own type code. Types outside both lists, such as text and
        // floating point, keep the default of -1.
        if (type == SQL_DECIMAL || type == SQL_NUMERIC)
            column.decimals = digits;
        else if (type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT)
            column.decimals = 0;
        out->columns.push_back(column);
    }
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement);
        if (fetched == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(fetched))
            return fail();
        std::vector<Value> row;
        for (SQLSMALLINT c = 1; c <= count; ++c) {
            std::string cell;
            bool isNull = false;
            char chunk[4096];
            // Each call delivers at most 4095 bytes plus a NUL and reports the length that was
            // left before it. A cell of 10000 bytes reports 10000, 5905 and 1810, and gives pieces
            // of 4095, 4095 and 1810; the last returns SQL_SUCCESS and ends the loop.
            for (;;) {
                SQLLEN length = 0;
                const SQLRETURN got = SQLGetData(statement, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, chunk,
                                                 sizeof chunk, &length);
                if (got == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(got))
                    return fail();
                if (length == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                const size_t piece = (length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof chunk))
                                         ? sizeof chunk - 1
                                         : static_cast<size_t>(length);
                cell.append(chunk, piece);
                if (got == SQL_SUCCESS)
                    break;
            }
            // Converted only once the cell is whole, since a UTF-8 character may be split between
            // two pieces. An empty text stays an empty string and does not become NULL.
            if (isNull)
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(zlv::cp1252FromUtf8(cell));
        }
        out->rows.push_back(std::move(row));
    }
    return true;
}

std::string ColumnTypeFor(Dialect dialect, int16_t sqlType, int32_t size)
{
    // Sizes outside 1 to 65535 fall back to 255: 40 gives VARCHAR(40), while 0 or 70000 gives
    // VARCHAR(255).
    const int32_t length = size > 0 && size <= 65535 ? size : 255;
    switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT: return "INTEGER";
    case SQL_BIGINT: return "BIGINT";
    case SQL_NUMERIC:
    case SQL_DECIMAL: return "DECIMAL(19,4)";
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: return dialect == Dialect::SQLite ? "REAL" : "DOUBLE PRECISION";
    case SQL_DATE:
    case SQL_TYPE_DATE: return "DATE";
    case SQL_TIME:
    case SQL_TYPE_TIME: return "TIME";
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return dialect == Dialect::MySql ? "DATETIME" : "TIMESTAMP";
    // SQLite's driver reports a column declared BIT as SQL_BIT, so a yes/no
    // field comes back as one; elsewhere a text "1" may not go into a BIT.
    case SQL_BIT: return dialect == Dialect::SQLite ? "BIT" : "SMALLINT";
    case SQL_LONGVARCHAR: return "TEXT";
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return dialect == Dialect::MySql ? "LONGBLOB" : "BLOB";
    case SQL_CHAR: return "CHAR(" + std::to_string(length) + ")";
    // Takes SQL_VARCHAR as well as codes not listed above, so an unknown type becomes a text
    // column.
    default: return "VARCHAR(" + std::to_string(length) + ")";
    }
}

} // namespace odbc_merge
