#pragma once
// Import and export definitions (".imp", profile format, section
// "ODBC_IMPORT") as the merge library reads them, and the text files it reads
// and writes. Keys of the section:
//   DATASOURCE               ODBC data source name or connection string; the
//                            file path with TXT_IMPORT_USE
//   TABLE                    source or target table
//   KEY_COLUMN               the table's key column (linked tables)
//   IMPORT_TYPE              0 replace, 1 update, 2 append, 3 linked table;
//                            without it 2 when the caller offers columns, else 0
//   TXT_IMPORT_USE           non-zero: DATASOURCE is a text file
//   TXT_IMPORT_USECOLUMNS    0: the first line holds the column names; else the
//                            names come from COLUMN_1, COLUMN_2 ... or are
//                            "FELD1", "FELD2" ... (default 1)
//   TXT_IMPORT_SEPTYPE       0 tab, 1 ";", 2 ",", 3 blank, 4 TXT_IMPORT_USER_SEP
//   TXT_IMPORT_USER_SEP, TXT_IMPORT_STRING_DELIM
//   MYSQL_USE                non-zero: a MySQL table through the MySQL access
//                            library; MYSQL_HOST, MYSQL_PORT, MYSQL_SOCKET,
//                            MYSQL_USER, MYSQL_DATABASE, MYSQL_DEFAULTS_FILE,
//                            MYSQL_GROUP say where (the password only ever
//                            comes from the option file)
// Section "FIELDS": <field name>=<source column> links a source column to an
// offered field; without the section a column links to the field of its
// name or caption (ignoring case).
// Export definitions use the same keys: DATASOURCE and TABLE name the target
// table (made when missing), or with TXT_IMPORT_USE the text file.
// No password is ever read from or written to a definition.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace odbc_merge {

struct MergeDefinition {
    std::string path;
    std::string dataSource;
    std::string table;
    std::string keyColumn;
    int32_t mode = -1;   // -1: not given
    bool textFile = false;
    bool firstLineNames = false;
    char separator = ';';
    char delimiter = '\0';
    std::vector<std::string> columnNames;                        // COLUMN_n
    std::vector<std::pair<std::string, std::string>> fieldLinks;   // field, source column
    bool mySql = false;
    // Set by the import dialog, never read from a file:
    std::vector<std::string> importedColumns;   // the columns to import; empty: every column
    bool linksJudged = false;                   // the caller's callback accepted fieldLinks
};

// False when the file does not exist or names no data source.
bool ReadMergeDefinition(const std::string& path, MergeDefinition& definition, std::string& error);
// A definition for a bare text file path (".txt", ".csv", ".tab", ".asc"):
// ";" separated, '"' as delimiter, names in the first line.
bool TextFileDefinition(const std::string& path, MergeDefinition& definition);

struct TextTable {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;   // every row as long as names
};

// Splits text into rows: the separator outside delimiters ends a cell, a
// doubled delimiter inside one is a delimiter; CR LF or LF end a row.
bool ReadTextTable(const std::string& bytes, const MergeDefinition& definition, TextTable& table);
std::string WriteTextTable(const TextTable& table, const MergeDefinition& definition, bool namesLine);

} // namespace odbc_merge
