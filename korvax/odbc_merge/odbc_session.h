#pragma once
// One ODBC connection of the merge library (unixODBC). Values always travel
// as bound parameters; names of tables and columns are checked and quoted
// as identifiers in the server's dialect before they go into a statement.
// Texts cross as the engine's 1252 bytes; the driver sees UTF-8.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvax/odbc_merge/value_forms.h"

namespace odbc_merge {

using Value = std::optional<std::string>;   // nullopt: SQL NULL

struct ResultColumn {
    std::string name;
    int16_t sqlType = 0;      // ODBC type code (the ODBC 2 codes for dates)
    int16_t decimals = -1;
    int64_t size = 0;         // the driver's column size (characters of a text column)
    std::string typeName;     // the type as the table declares it
};

struct ResultTable {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<Value>> rows;
};

enum class Dialect { Generic, SQLite, MySql };

class OdbcSession {
public:
    ~OdbcSession();
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    // A data source name, or a whole connection string when it holds "=".
    // The password comes from the data source's definition, never from us.
    static std::unique_ptr<OdbcSession> Open(const std::string& dataSource, std::string& error);

    Dialect GetDialect() const { return dialect_; }
    // A name fit for a statement: not empty, no control characters, no NUL;
    // quoted with the driver's quote character, inner quotes doubled.
    static bool ValidName(const std::string& name);
    std::string Quote(const std::string& name) const;

    bool Query(const std::string& sql, const std::vector<Value>& parameters, ResultTable& out, std::string& error);
    bool Execute(const std::string& sql, const std::vector<Value>& parameters, std::string& error);
    // The names of the tables and views.
    bool Tables(std::vector<std::string>& tables, std::string& error);
    // The data sources of the user's and the system's ODBC set-up, sorted.
    static std::vector<std::string> DataSourceNames();
    // The column list of a table (no rows).
    bool Columns(const std::string& table, std::vector<ResultColumn>& columns, std::string& error);

private:
    OdbcSession() = default;
    bool Run(const std::string& sql, const std::vector<Value>& parameters, ResultTable* out, std::string& error);
    bool RunOn(void* statement, const std::string& sql, const std::vector<Value>& parameters, ResultTable* out,
               std::string& error, bool prepare);
    void ForgetStatements();

    void* environment_ = nullptr;
    void* connection_ = nullptr;
    Dialect dialect_ = Dialect::Generic;
    char quote_ = '"';
    // Row statements prepared once per text and kept (at most 64); any
    // other statement may change the tables, so it lets them all go.
    std::map<std::string, void*> statements_;
};

// The SQL column type for an ODBC type code in the dialect (size: text length).
std::string ColumnTypeFor(Dialect dialect, int16_t sqlType, int32_t size);


} // namespace odbc_merge
