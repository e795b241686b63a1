/*
 * Wraps one MySQL connection and turns its results into rows of optional texts, in which an empty
 * optional is NULL. Callers pass and receive Windows-1252 text; it is converted to UTF-8 on the
 * way to the server and back on the way in. Execute and Query go through Run, which takes a kept
 * prepared statement from Prepared and hands it to RunPrepared, while Direct sends the text
 * unprepared. Open must succeed before anything else is called, since the statements hang on its
 * handle. What is learned about columns and triggers is kept in the session to save queries.
 */
#include "korvax/mysql/mysql_session.h"

#include <mysql.h>

#include <cstring>

#include "platform/cp1252_literal.h"
#include "platform/text.h"

namespace mysql_helper {

namespace {

// The number of MySQL's binary character set. The server reports BLOB and TEXT columns under the
// same type codes, and only this number tells them apart.
constexpr unsigned kBinaryCharset = 63;

// Maps a column to its ODBC type code, such as 4 for INTEGER, 3 for DECIMAL or 12 for VARCHAR.
// decimals stays -1 where no fixed scale applies; a DECIMAL(10,2) column gives 3 with decimals 2.
int16_t OdbcType(const MYSQL_FIELD& field, int16_t& decimals)
{
    decimals = -1;
    const bool binary = field.charsetnr == kBinaryCharset;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR: decimals = 0; return 4;
    case MYSQL_TYPE_LONGLONG: decimals = 0; return -5;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: decimals = static_cast<int16_t>(field.decimals); return 3;
    case MYSQL_TYPE_FLOAT: return 7;
    case MYSQL_TYPE_DOUBLE: return 8;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return 9;
    case MYSQL_TYPE_TIME: return 10;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return 11;
    case MYSQL_TYPE_BIT: return -7;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return binary ? -4 : -1;
    case MYSQL_TYPE_STRING: return binary ? -2 : 1;
    default: return binary ? -3 : 12;
    }
}

// Appends to out and accepts null metadata, which adds nothing; RunPrepared relies on that for
// statements without a result set. Names are copied, so the metadata may be freed afterwards.
void Columns(MYSQL_RES* metadata, std::vector<Column>& out)
{
    const unsigned count = metadata ? mysql_num_fields(metadata) : 0;
    MYSQL_FIELD* fields = metadata ? mysql_fetch_fields(metadata) : nullptr;
    for (unsigned i = 0; i < count; ++i) {
        Column column;
        column.name = zlv::cp1252FromUtf8(fields[i].name ? fields[i].name : "");
        column.sqlType = OdbcType(fields[i], column.decimals);
        out.push_back(column);
    }
}

// Runs a prepared statement with its values bound as texts; with out the
// rows come back as texts too.
bool RunPrepared(MYSQL_STMT* statement, const std::vector<Value>& parameters, Result* out, std::string& error,
                 uint64_t* affected)
{
    // Copies the message out of the statement at once, because Run closes the statement after a
    // failure.
    const auto fail = [&] {
        error = zlv::cp1252FromUtf8(mysql_stmt_error(statement));
        return false;
    };
    // The binds hold pointers into these vectors, so they get their full size first and must live
    // unchanged until the statement has been executed.
    std::vector<std::string> texts(parameters.size());
    std::vector<MYSQL_BIND> binds(parameters.size());
    std::vector<my_bool> nulls(parameters.size());
    std::vector<unsigned long> lengths(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        std::memset(&binds[i], 0, sizeof binds[i]);
        nulls[i] = parameters[i] ? 0 : 1;
        if (parameters[i])
            texts[i] = zlv::utf8FromCp1252(*parameters[i]);
        // Counted after conversion, in UTF-8 bytes: the single Windows-1252 byte of "ä" becomes 2.
        lengths[i] = texts[i].size();
        // Numbers and dates are sent as strings too; the server converts them to the column's
        // type.
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = texts[i].data();
        binds[i].buffer_length = texts[i].size();
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    if (!binds.empty() && mysql_stmt_bind_param(statement, binds.data()))
        return fail();
    if (mysql_stmt_execute(statement))
        return fail();
    if (affected)
        *affected = mysql_stmt_affected_rows(statement);
    if (!out)
        return true;

    MYSQL_RES* metadata = mysql_stmt_result_metadata(statement);
    Columns(metadata, out->columns);
    if (metadata)
        mysql_free_result(metadata);
    const size_t count = out->columns.size();
    if (count == 0)
        return true;
    // Fetches all rows to the client, which leaves the connection free for other statements and
    // lets a long cell be fetched again below.
    if (mysql_stmt_store_result(statement))
        return fail();
    // Each column starts with 256 bytes. Longer cells are not lost: their real length arrives in
    // sizes, and they are fetched a second time.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(256));
    std::vector<MYSQL_BIND> results(count);
    std::vector<unsigned long> sizes(count);
    std::vector<my_bool> isNull(count), truncated(count);
    for (size_t c = 0; c < count; ++c) {
        std::memset(&results[c], 0, sizeof results[c]);
        results[c].buffer_type = MYSQL_TYPE_STRING;
        results[c].buffer = buffers[c].data();
        results[c].buffer_length = buffers[c].size();
        results[c].length = &sizes[c];
        results[c].is_null = &isNull[c];
        results[c].error = &truncated[c];
    }
    if (mysql_stmt_bind_result(statement, results.data()))
        return fail();
    for (;;) {
        const int fetched = mysql_stmt_fetch(statement);
        if (fetched == MYSQL_NO_DATA)
            break;
        // 1 is an error. The code for truncated data passes on purpose, since too long cells are
        // dealt with one by one below.
        if (fetched == 1)
            return fail();
        std::vector<Value> row;
        for (size_t c = 0; c < count; ++c) {
            if (isNull[c]) {
                row.emplace_back(std::nullopt);
                continue;
            }
            std::string text;
            // A cell of 1000 bytes reports 1000 against 256 and is fetched again from offset 0
            // into a buffer of its own. One of exactly 256 bytes fits, as no terminating zero is
            // needed.
            if (sizes[c] > buffers[c].size()) {
                std::vector<char> whole(sizes[c]);
                MYSQL_BIND again{};
                again.buffer_type = MYSQL_TYPE_STRING;
                again.buffer = whole.data();
                again.buffer_length = whole.size();
                if (mysql_stmt_fetch_column(statement, &again, static_cast<unsigned>(c), 0))
                    return fail();
                text.assign(whole.data(), whole.size());
            } else {
                text.assign(buffers[c].data(), sizes[c]);
            }
            // Converted only once the cell is complete, so a UTF-8 character is not cut at the
            // buffer's end.
            row.emplace_back(zlv::cp1252FromUtf8(text));
        }
        out->rows.push_back(std::move(row));
    }
    // Releases the rows but not the statement, which stays prepared for its next use.
    mysql_stmt_free_result(statement);
    return true;
}

} // namespace

// Statements are closed while their connection still exists, then the connection itself. The
// handle is null if mysql_init failed.
MySqlSession::~MySqlSession()
{
    ForgetStatements();
    if (handle_)
        mysql_close(handle_);
}

void MySqlSession::ForgetStatements()
{
    for (auto& [sql, statement] : statements_) mysql_stmt_close(statement);
    statements_.clear();
}

// Returns a statement owned by the session; the caller must not keep it, because a later call may
// close it. reused tells Run whether a failure may come from a statement prepared before the table
// changed.
MYSQL_STMT* MySqlSession::Prepared(const std::string& sql, bool& reused, std::string& error)
{
    reused = false;
    if (auto found = statements_.find(sql); found != statements_.end()) {
        reused = true;
        return found->second;
    }
    // Bounds the statements held open on the server: when a 65th different text arrives, all 64
    // are closed and collecting starts again.
    if (statements_.size() >= 64)
        ForgetStatements();
    MYSQL_STMT* statement = mysql_stmt_init(handle_);
    if (!statement) {
        error = "Kein Speicher für die Anweisung."_cp1252;
        return nullptr;
    }
    const std::string utf8 = zlv::utf8FromCp1252(sql);
    if (mysql_stmt_prepare(statement, utf8.data(), utf8.size())) {
        error = zlv::cp1252FromUtf8(mysql_stmt_error(statement));
        // Not in the map yet, so nobody else would close it.
        mysql_stmt_close(statement);
        return nullptr;
    }
    statements_[sql] = statement;
    return statement;
}

bool MySqlSession::Run(const std::string& sql, const std::vector<Value>& parameters, Result* out,
                       std::string& error, uint64_t* affected)
{
    // Prepared once per text and kept; one that no longer fits the table
    // is prepared anew once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool reused = false;
        MYSQL_STMT* statement = Prepared(sql, reused, error);
        if (!statement)
            return false;
        // Drops columns and rows a failed first attempt may have left, which would otherwise
        // appear twice.
        if (out)
            *out = Result();
        if (RunPrepared(statement, parameters, out, error, affected))
            return true;
        // Closed and taken out of the map together; an entry left behind would hand out a dead
        // pointer next time.
        mysql_stmt_close(statement);
        statements_.erase(sql);
        // A statement prepared just now failed for a reason of its own, so trying again would not
        // help. A kept one gets a second round, where Prepared finds no entry and makes a new one.
        if (!reused)
            return false;
    }
    return false;
}

// Returns null with the error text set on failure; the half-built session then frees its handle
// through the destructor.
std::unique_ptr<MySqlSession> MySqlSession::Open(const Where& where, std::string& error)
{
    std::unique_ptr<MySqlSession> session(new MySqlSession());
    session->handle_ = mysql_init(nullptr);
    if (!session->handle_) {
        error = "Kein Speicher für die Verbindung."_cp1252;
        return nullptr;
    }
    MYSQL* handle = session->handle_;
    if (!where.optionFile.empty())
        mysql_optionsv(handle, MYSQL_READ_DEFAULT_FILE, where.optionFile.c_str());
    // Options take effect only if set before the connect. Without a named group the usual "client"
    // section of the option files applies.
    mysql_optionsv(handle, MYSQL_READ_DEFAULT_GROUP, where.group.empty() ? "client" : where.group.c_str());
    // The conversions in this class expect UTF-8 from the server, so the connection's character
    // set must stay in step with them.
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const auto text = [](const std::string& value) { return value.empty() ? nullptr : value.c_str(); };
    // Empty settings go in as null so that the option file can supply them. The password is always
    // null here and can come only from there.
    if (!mysql_real_connect(handle, text(where.host), text(where.user), nullptr, text(where.database), where.port,
                            text(where.socket), 0)) {
        error = zlv::cp1252FromUtf8(mysql_error(handle));
        return nullptr;
    }
    Result current;
    std::string ignored;
    // Asks the server, because the option file may have chosen the database. A failure does not
    // spoil the connection; the name just stays empty.
    if (session->Query("SELECT DATABASE()", {}, current, ignored) && !current.rows.empty()
        && current.rows[0][0])
        session->database_ = *current.rows[0][0];
    return session;
}

// Allows 1 to 64 characters, MySQL's limit for table and column names. Backticks may pass because
// Quote doubles them. The unsigned char matters: as a signed one, a byte such as "ä" would be
// negative and be refused as a control character.
bool MySqlSession::ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Doubles each backtick inside the name so that it cannot end the quoting early: a`b becomes
// `a``b`.
std::string MySqlSession::Quote(const std::string& name)
{
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        if (c == '`')
            quoted += c;
    }
    return quoted + "`";
}

bool MySqlSession::Execute(const std::string& sql, const std::vector<Value>& parameters, std::string& error,
                           uint64_t* affected)
{
    return Run(sql, parameters, nullptr, error, affected);
}

bool MySqlSession::Query(const std::string& sql, const std::vector<Value>& parameters, Result& out,
                         std::string& error)
{
    return Run(sql, parameters, &out, error, nullptr);
}

// Runs a statement as plain text, without parameters and without keeping it. On success, hasResult
// tells whether out holds a result set; affected is then its row count, otherwise the number of
// rows changed.
bool MySqlSession::Direct(const std::string& sql, Result& out, bool& hasResult, uint64_t& affected,
                          std::string& error)
{
    out = Result();
    hasResult = false;
    affected = 0;
    const std::string utf8 = zlv::utf8FromCp1252(sql);
    if (mysql_real_query(handle_, utf8.data(), utf8.size())) {
        error = zlv::cp1252FromUtf8(mysql_error(handle_));
        return false;
    }
    MYSQL_RES* result = mysql_store_result(handle_);
    if (!result) {
        // No result can mean two things: a statement that returns none, with a field count of 0,
        // or a result set that could not be fetched, which is an error.
        if (mysql_field_count(handle_) != 0) {
            error = zlv::cp1252FromUtf8(mysql_error(handle_));
            return false;
        }
        affected = mysql_affected_rows(handle_);
        return true;
    }
    hasResult = true;
    Columns(result, out.columns);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        // The lengths belong to the current row and must be read anew for each. They also keep
        // cells whole that contain zero bytes.
        const unsigned long* lengths = mysql_fetch_lengths(result);
        std::vector<Value> cells;
        for (size_t c = 0; c < out.columns.size(); ++c)
            cells.emplace_back(row[c] ? Value(zlv::cp1252FromUtf8(std::string(row[c], lengths[c]))) : std::nullopt);
        out.rows.push_back(std::move(cells));
    }
    affected = out.rows.size();
    mysql_free_result(result);
    // Further results of a multi-statement are not ours to read.
    while (mysql_next_result(handle_) == 0)
        if (MYSQL_RES* more = mysql_store_result(handle_))
            mysql_free_result(more);
    return true;
}

// Concerns the latest statement on the connection, so read it before sending another. Without a
// handle it returns 1, which callers take as "there were warnings".
unsigned MySqlSession::LastWarningCount() const { return handle_ ? mysql_warning_count(handle_) : 1; }

// True only if the server counted exactly 0 triggers. A failed query counts as having some, so the
// caller falls back to a real read-back.
bool MySqlSession::WithoutTriggers(const std::string& table)
{
    if (auto known = triggerFree_.find(table); known != triggerFree_.end())
        return known->second;
    Result result;
    std::string ignored;
    const bool none = Query("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE() "
                            "AND EVENT_OBJECT_TABLE = ?",
                            {table}, result, ignored)
                      && !result.rows.empty() && result.rows[0][0] && *result.rows[0][0] == "0";
    // Both answers are kept, so repeated updates of a table do not repeat the query.
    triggerFree_[table] = none;
    return none;
}

int16_t MySqlSession::ColumnType(const std::string& table, const std::string& column)
{
    auto cached = columnCache_.begin();
    while (cached != columnCache_.end() && cached->first != table) ++cached;
    if (cached == columnCache_.end()) {
        Result result;
        std::string ignored;
        // The condition is never true, so the server describes the columns without sending a row.
        Query("SELECT * FROM " + Quote(table) + " WHERE 1 = 0", {}, result, ignored);
        columnCache_.emplace_back(table, result.columns);
        // Adding an entry may move the others in memory, so the position is taken anew.
        cached = columnCache_.end() - 1;
    }
    for (const Column& c : cached->second)
        if (zlv::equalsNoCase(c.name, column))
            return c.sqlType;
    // 0 stands for a column not found; it matches neither text type that MySQLUpdateRec looks for.
    return 0;
}

} // namespace mysql_helper
