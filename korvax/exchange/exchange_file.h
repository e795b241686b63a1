#pragma once
// The two exchange files that carry tables between the engine and the
// outside merge library. Little-endian; a string is an int32 byte count and
// that many 1252 bytes without terminator; SQL types are ODBC codes (int16).
//
// Import exchange file (read by the import, written by the library and by
// the directory import):
//   int32  row count
//   int32  connection handle (import mode 3)
//   int32  highest entry id the id cells may ask for (-1: none)
//   int32  reserved
//   int16  MySQL flag
//   string database name, string table name, string key column name
//   int16  column count
//   int16  category column count (the first columns)
//   int16  import mode (0 replace, 1 update, 2 append, 3 linked table)
//   column count times: string name, int16 SQL type, int16 decimals (<0: none)
//   row count times: column count strings (cells), in mode 3 one more string
//   (the row's key in the source, decimal text)
//
// Export exchange file (written by the export, read by the library):
//   int32  row count
//   int16  column count
//   column count times: string name, string caption, int16 SQL type,
//          int32 width (greatest length of the column's texts, at least 1)
//   row count times, per column: string stored form, string display form
//
// Special columns of both: the category columns ("CATEGORY_%d" in the
// export), BALTRUNE_ID (the entry's id) and BALTRUNE_INFO (33 + is-category
// in bits 0-7, expanded in bits 8-15, path length in bits 16-31).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvax {

class TDBManager;
struct TDBCategoryData;

constexpr const char* kIdColumnName = "BALTRUNE_ID";
constexpr const char* kInfoColumnName = "BALTRUNE_INFO";

enum ImportMode : int16_t { kImportReplace = 0, kImportUpdate = 1, kImportAppend = 2, kImportLinked = 3 };

struct ImportColumn {
    std::string name;
    int16_t sqlType = 0;
    int16_t decimals = -1;
};

struct ImportExchangeFile {
    int32_t connection = 0;
    int32_t highestEntryId = -1;
    int32_t reserved = 0;
    int16_t mySql = 0;
    std::string databaseName;
    std::string tableName;
    std::string keyColumnName;
    int16_t categoryColumnCount = 0;
    int16_t mode = kImportReplace;
    std::vector<ImportColumn> columns;
    // One cell per column; in mode 3 the row key follows as the last cell.
    std::vector<std::vector<std::string>> rows;
};

// Reads and checks a whole import exchange file: every count and length
// against what the bytes still hold before anything is allocated, the mode
// (0 to 3), the category column count (0 to the column count), the highest
// entry id (-1 up to below INT32_MAX - 1). False, with the reason, for a
// file that is cut off, too long or out of range.
bool ReadImportExchangeFile(std::string_view bytes, ImportExchangeFile& file, std::string* reason = nullptr);

// The same file read in place, without a copy of its cells: Open reads the
// header and the columns into `header` (its rows stay empty) and checks the
// whole file as ReadImportExchangeFile does; Next then hands out one row at a
// time as views into the bytes, which must outlive the reader.
class ImportExchangeRows {
public:
    bool Open(std::string_view bytes, ImportExchangeFile& header, std::string* reason = nullptr);
    size_t RowCount() const { return rowCount_; }
    // The next row's cells (the row key last in mode 3); false after the last.
    bool Next(std::vector<std::string_view>& cells);

private:
    std::string_view bytes_;
    size_t at_ = 0;
    size_t rowCount_ = 0;
    size_t cellsPerRow_ = 0;
    size_t rowsRead_ = 0;
};

// The little-endian pieces both files are made of (a string stops at its
// first NUL byte).
void PutExchangeInt32(std::string& out, int32_t value);
void PutExchangeInt16(std::string& out, int16_t value);
void PutExchangeString(std::string& out, std::string_view text);

// The separator of a text file that a definition (".imp") reads or writes,
// by its TXT_IMPORT_SEPTYPE: 0 tab, 1 ';', 2 ',', 3 blank, 4 the first
// character of the user's separator (';' without one); another type stands
// for its own character when that is printable, else ';'. The engine's
// write-back and the merge library read definitions alike.
char DefinitionSeparator(int type, const std::string& userSeparator);
// True for the names a definition reads as a text file: ".txt", ".csv",
// ".tab" or ".asc" at the end, case ignored.
bool IsTextFileName(const std::string& path);

// The bytes of an import exchange file (the library, the directory import).
std::string WriteImportExchangeFile(const ImportExchangeFile& file);

struct ExportColumn {
    std::string name;
    std::string caption;
    int16_t sqlType = 0;
    int32_t width = 1;
};

struct ExportExchangeFile {
    std::vector<ExportColumn> columns;
    // Per row and column: stored form, display form.
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;
};

// The entries of the default view in tree order (running numbers renewed
// first), each with its path: the ids from the top level down to the entry
// itself (its own id alone when it has no node). deepest is the longest
// path's length less one.
struct EntryPaths {
    std::vector<TDBCategoryData*> entries;
    std::vector<std::vector<int32_t>> paths;
    size_t deepest = 0;
};
EntryPaths DefaultViewPaths(TDBManager& db);

// The BALTRUNE_INFO value of an entry whose path has that length.
int32_t EntryInfo(TDBManager& db, const TDBCategoryData& entry, size_t pathLength);

// What the export writes for the entries (all of the default view in tree
// order when ids is empty; ids that name nothing are skipped); with
// categories the category, id and info columns come first.
std::string WriteExportExchangeBytes(TDBManager& db, const std::vector<int32_t>& ids, bool categories);
// The same bytes handed to the sink in pieces of about a megabyte, so that a
// large table is never held in memory as a whole file; false as soon as the
// sink refuses a piece.
bool WriteExportExchange(TDBManager& db, const std::vector<int32_t>& ids, bool categories,
                         const std::function<bool(std::string_view)>& sink);
// The same, as columns and rows (tests).
ExportExchangeFile BuildExportExchangeFile(TDBManager& db, const std::vector<int32_t>& ids, bool categories);
std::string WriteExportExchangeFile(const ExportExchangeFile& file);
// Reads the bytes the export wrote (tests and the library double).
bool ReadExportExchangeFile(std::string_view bytes, ExportExchangeFile& file);

} // namespace korvax
