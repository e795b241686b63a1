#pragma once
// What the engine and its two outside data libraries share: the entries the
// engine binds by name, their flags and the call tables it binds them into,
// for libodbc_merge.so (ODBC data sources and text files) and
// libmysqlhelper.so (MySQL and MariaDB tables over MariaDB's client library).
// The libraries are clients of this header; it includes nothing of theirs.
// Every entry returns non-zero on success. An error buffer is zeroed by the
// caller and filled by the library (a warning may stand there on success).
// A connection is an int32 the library issued in this process; any other
// number is refused. Value types: "text", "date", "datetime", "time" or "".
// Values are the engine's stored forms (dates: seven numbers joined by ".").

#include <cstdint>

#include "korvax/korvax.h"

// Flags of an export (KORVAX_Export's, handed on to ODBC_EXPORT_DQV).
constexpr int32_t kMergeExportEditDefinition = 0x400;       // edit the definition in the target file, write nothing
constexpr int32_t kMergeExportWithCategories = 0x800;       // the engine adds the category columns
constexpr int32_t kMergeExportTargetIsDefinition = 0x4000;  // the target file holds a definition, whatever its name

extern "C" {

// --- libodbc_merge.so ---------------------------------------------------------
// Reads the source (an ".imp" definition, or a text file; without a source
// what the user chooses in the import dialog) and writes the import exchange
// file at exchangePath.
typedef int32_t (*ODBC_IMPORT_DQV_Entry)(const char* source, const char* exchangePath, void* parent,
                                          KORVAX_PathMapper mapper, int32_t value, int32_t flags, int32_t columnCount,
                                          const char* const* captions, const char* const* names,
                                          KORVAX_MergeCallback callback);
// Reads the export exchange file and writes the target it names: a
// definition (".imp", or any file with flag 0x4000), a text file, or without
// a target what the user chooses in the export dialog. Flag 0x400: the
// target file holds a definition to edit in that dialog; nothing is written
// but the definition, and Cancel gives 0 with the file unchanged.
typedef int32_t (*ODBC_EXPORT_DQV_Entry)(const char* target, const char* exchangePath, void* parent,
                                          KORVAX_PathMapper mapper, int32_t flags, int32_t columnCount,
                                          const char* const* captions, const char* const* names,
                                          KORVAX_MergeCallback callback);
typedef int32_t (*ODBC_CLOSE_DBHANDLE_Entry)(int32_t connection);
// One call per column of the new row; after the last, *key holds its key.
typedef int32_t (*ODBC_EXEC_ADDNEW_Entry)(int32_t connection, const char* table, const char* keyColumn,
                                           const char* valueType, const char* value, const char* column,
                                           int32_t first, int32_t last, char* buffer, int32_t bufferSize,
                                           int32_t* key);
typedef int32_t (*ODBC_EXEC_UPDATE_Entry)(int32_t connection, const char* table, const char* keyColumn, int32_t key,
                                           const char* valueType, const char* value, const char* column,
                                           int32_t first, int32_t last, char* buffer, int32_t bufferSize);
typedef int32_t (*ODBC_EXEC_DEL_Entry)(int32_t connection, const char* table, const char* keyColumn, int32_t key,
                                        char* buffer, int32_t bufferSize);
// *text: the stored text (the library's, valid until its next call) or NULL.
typedef int32_t (*ODBC_EXEC_GETVALUE_Entry)(int32_t connection, const char* table, const char* column,
                                             const char* keyColumn, int32_t key, char** text);
typedef int32_t (*ODBC_EXEC_ADDFIELD_Entry)(int32_t connection, const char* table, const char* column,
                                             int32_t sqlType, int32_t size, char* buffer, int32_t bufferSize);
typedef int32_t (*ODBC_EXEC_DELETEFIELD_Entry)(int32_t connection, const char* table, const char* column,
                                                char* buffer, int32_t bufferSize);
// Renames the column when the names differ and gives it the type.
typedef int32_t (*ODBC_EXEC_CHANGEFIELD_Entry)(int32_t connection, const char* table, const char* oldName,
                                                const char* newName, int32_t sqlType, int32_t size, char* buffer,
                                                int32_t bufferSize);
typedef int32_t (*ODBC_SETAPPNAME_Entry)(const char* name);
typedef int32_t (*ODBC_IMPORT_DQV_BATCH_Entry)(const char* source, const char* exchangePath);
typedef int32_t (*ODBC_IMPORT_TEXTFILE_Entry)(const char* source, const char* exchangePath);

// --- libmysqlhelper.so --------------------------------------------------------
typedef int32_t (*MySQLNewRec_Entry)(int32_t connection, const char* database, const char* table,
                                      const char* keyColumn, const char* valueType, const char* value,
                                      const char* column, int32_t first, int32_t last, char* buffer,
                                      int32_t bufferSize, int32_t* key);
typedef int32_t (*MySQLUpdateRec_Entry)(int32_t connection, const char* database, const char* table,
                                         const char* keyColumn, int32_t key, const char* valueType, const char* value,
                                         const char* column, int32_t first, int32_t last, char* buffer,
                                         int32_t bufferSize);
typedef int32_t (*MySQLDelRec_Entry)(int32_t connection, const char* database, const char* table,
                                      const char* keyColumn, int32_t key, char* buffer, int32_t bufferSize);
typedef int32_t (*MySQLDeleteCon_Entry)(int32_t connection);
// KORVAX_ExecSQL's six arguments: the statement (char*), a text buffer
// (char*) and its size, an int32_t* for the affected or returned row count
// (may be NULL), and two that must be 0. The buffer receives the error, or
// a result's rows as lines of tab-separated cells (names first).
typedef int32_t (*MySQLExecuteSQL_Entry)(int32_t connection, intptr_t statement, intptr_t buffer,
                                          intptr_t bufferSize, intptr_t rowCount, intptr_t spare1, intptr_t spare2);
typedef int32_t (*CheckMySQLAvail_Entry)(void);
typedef int32_t (*MySQLShutDownServer_Entry)(char* buffer, int32_t bufferSize);
typedef int32_t (*MySQLStartServer_Entry)(char* buffer, int32_t bufferSize);
typedef int32_t (*MySQLGetDataDir_Entry)(char* buffer, int32_t bufferSize);
// The tables of the connection's database, one name a line.
typedef int32_t (*MySQLListTable_Entry)(int32_t connection, char* buffer, int32_t bufferSize);
// Opens the table an ".imp" definition names and writes the import exchange
// file (a linked table keeps its connection).
typedef int32_t (*MySQLSelectInfo_Entry)(const char* definition, const char* exchangePath, char* buffer,
                                          int32_t bufferSize);
typedef int32_t (*MySQLGetFieldValue_Entry)(int32_t connection, const char* table, const char* column,
                                             const char* keyColumn, int32_t key, char** text);
typedef int32_t (*MySQLDeleteFieldValue_Entry)(int32_t connection, const char* table, const char* column,
                                                const char* keyColumn, int32_t key, char* buffer,
                                                int32_t bufferSize);

} // extern "C"

namespace korvax {

// The call tables: one entry each, null where the loaded library lacks it.
struct TODBCMergeLib {
    ODBC_IMPORT_DQV_Entry ODBC_IMPORT_DQV = nullptr;
    ODBC_EXPORT_DQV_Entry ODBC_EXPORT_DQV = nullptr;
    ODBC_CLOSE_DBHANDLE_Entry ODBC_CLOSE_DBHANDLE = nullptr;
    ODBC_EXEC_ADDNEW_Entry ODBC_EXEC_ADDNEW = nullptr;
    ODBC_EXEC_UPDATE_Entry ODBC_EXEC_UPDATE = nullptr;
    ODBC_EXEC_DEL_Entry ODBC_EXEC_DEL = nullptr;
    ODBC_EXEC_GETVALUE_Entry ODBC_EXEC_GETVALUE = nullptr;
    ODBC_EXEC_ADDFIELD_Entry ODBC_EXEC_ADDFIELD = nullptr;
    ODBC_EXEC_DELETEFIELD_Entry ODBC_EXEC_DELETEFIELD = nullptr;
    ODBC_EXEC_CHANGEFIELD_Entry ODBC_EXEC_CHANGEFIELD = nullptr;
    ODBC_SETAPPNAME_Entry ODBC_SETAPPNAME = nullptr;
    ODBC_IMPORT_DQV_BATCH_Entry ODBC_IMPORT_DQV_BATCH = nullptr;
    ODBC_IMPORT_TEXTFILE_Entry ODBC_IMPORT_TEXTFILE = nullptr;
};

struct TMySQLHelperLib {
    MySQLNewRec_Entry MySQLNewRec = nullptr;
    MySQLUpdateRec_Entry MySQLUpdateRec = nullptr;
    MySQLDelRec_Entry MySQLDelRec = nullptr;
    MySQLDeleteCon_Entry MySQLDeleteCon = nullptr;
    MySQLExecuteSQL_Entry MySQLExecuteSQL = nullptr;
    CheckMySQLAvail_Entry CheckMySQLAvail = nullptr;
    MySQLShutDownServer_Entry MySQLShutDownServer = nullptr;
    MySQLStartServer_Entry MySQLStartServer = nullptr;
    MySQLGetDataDir_Entry MySQLGetDataDir = nullptr;
    MySQLListTable_Entry MySQLListTable = nullptr;
    MySQLSelectInfo_Entry MySQLSelectInfo = nullptr;
    MySQLGetFieldValue_Entry MySQLGetFieldValue = nullptr;
    MySQLDeleteFieldValue_Entry MySQLDeleteFieldValue = nullptr;
};

} // namespace korvax
