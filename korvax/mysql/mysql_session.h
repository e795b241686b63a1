#pragma once
// One connection of the MySQL access library over MariaDB's client library.
// Values travel as bound parameters of prepared statements; names are
// checked and quoted with back-ticks. Texts are the engine's 1252 bytes,
// utf8mb4 on the wire. The password is never ours: it comes from the
// option file the definition names (or the client's default files).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvax/odbc_merge/linked_rows.h"

struct st_mysql;
struct st_mysql_stmt;

namespace mysql_helper {

using Value = std::optional<std::string>;

struct Column {
    std::string name;
    int16_t sqlType = 12;   // ODBC type code
    int16_t decimals = -1;
};

struct Result {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

struct Where {
    std::string host, user, database, socket, optionFile, group;
    unsigned port = 0;
};

class MySqlSession {
public:
    ~MySqlSession();
    MySqlSession(const MySqlSession&) = delete;
    MySqlSession& operator=(const MySqlSession&) = delete;

    static std::unique_ptr<MySqlSession> Open(const Where& where, std::string& error);

    static bool ValidName(const std::string& name);
    static std::string Quote(const std::string& name);
    const std::string& Database() const { return database_; }

    bool Execute(const std::string& sql, const std::vector<Value>& parameters, std::string& error,
                 uint64_t* affected = nullptr);
    bool Query(const std::string& sql, const std::vector<Value>& parameters, Result& out, std::string& error);
    // A statement given whole (KORVAX_ExecSQL): the result, if any, as texts.
    bool Direct(const std::string& sql, Result& out, bool& hasResult, uint64_t& affected, std::string& error);
    // The ODBC type code of a table's column (0 when unknown).
    int16_t ColumnType(const std::string& table, const std::string& column);
    // After a statement that may have changed tables.
    void ForgetColumns()
    {
        columnCache_.clear();
        triggerFree_.clear();
        ForgetStatements();
    }
    // The warnings of the last statement (a cut or an unstorable value).
    unsigned LastWarningCount() const;
    // True when the table has no trigger (asked once per table).
    bool WithoutTriggers(const std::string& table);

    // The text the last update stored whole, for the read-back that
    // follows it; any other call of the library forgets it.
    using StoredText = odbc_merge::StoredText;
    StoredText justStored;

    // The columns of the row being added, one call each.
    std::vector<std::pair<std::string, Value>> pendingRow;
    std::string lastValue;

private:
    MySqlSession() = default;
    st_mysql_stmt* Prepared(const std::string& sql, bool& reused, std::string& error);
    bool Run(const std::string& sql, const std::vector<Value>& parameters, Result* out, std::string& error,
             uint64_t* affected);
    void ForgetStatements();
    st_mysql* handle_ = nullptr;
    std::map<std::string, st_mysql_stmt*> statements_;
    std::string database_;
    std::vector<std::pair<std::string, std::vector<Column>>> columnCache_;
    std::map<std::string, bool> triggerFree_;
};

} // namespace mysql_helper
