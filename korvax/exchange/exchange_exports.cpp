// The exports of data exchange: frames over the import and export of
// exchange_operations.h (a ready exchange file, flag 0x100000, needs no
// library and stays the caller's), the directory import, and SQL requests
// to the MySQL access library behind a database linked to a MySQL table.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/directory_import.h"
#include "korvax/exchange/exchange_operations.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/korvax.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_Import(KORVAX_DB handle, const char* source, const void* libraryContext,
                                 KORVAX_PathMapper mapper, KORVAX_ProgressCallback progress, int32_t libraryValue,
                                 int32_t flags, int32_t* count, int32_t** ids, int32_t columnCount,
                                 const char* const* captions, const char* const* names,
                                 KORVAX_MergeCallback fieldCallback)
{
    return RunFramedDb("Import", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const ImportRequest request{source, libraryContext, mapper,   progress, libraryValue,
                                    flags,  columnCount,    captions, names,    fieldCallback};
        return Succeeded(ImportEntries(db, request, count, ids)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_Export(KORVAX_DB handle, const char* target, const void* libraryContext,
                                 KORVAX_PathMapper mapper, int32_t /*spare*/, int32_t flags, int32_t count,
                                 const int32_t* ids, int32_t columnCount, const char* const* captions,
                                 const char* const* names, KORVAX_MergeCallback callback)
{
    return RunFramedDb("Export", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        ExportRequest request{target, libraryContext, mapper, flags, {}, columnCount, captions, names, callback};
        if (count > 0 && ids)
            request.ids.assign(ids, ids + count);
        return Succeeded(ExportEntries(db, request)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_ImportDir(KORVAX_DB handle, const char* folder, int32_t sorted, int32_t recursive,
                                    int32_t patternCount, const char* const* patterns)
{
    return RunFramedDb("ImportDir", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        std::vector<std::string> wanted;
        for (int32_t i = 0; patterns && i < patternCount; ++i)
            if (patterns[i])
                wanted.emplace_back(patterns[i]);
        return Succeeded(ImportDirectory(db, folder ? folder : "", sorted != 0, recursive != 0, wanted)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_ExecSQL(KORVAX_DB handle, intptr_t statement, intptr_t buffer, intptr_t bufferSize,
                                  intptr_t rowCount, intptr_t spare1, intptr_t spare2)
{
    return RunFramedDb("ExecSQL", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Only a database linked to a MySQL table has somewhere to send SQL;
        // the library takes only the connection it gave that table.
        if (!db.SqlLink().mySql || db.SqlLink().connection == 0)
            return 0;
        const TMySQLHelperLib* library = MySqlLibrary();
        if (!library || !library->MySQLExecuteSQL)
            return 0;
        return library->MySQLExecuteSQL(static_cast<int32_t>(db.SqlLink().connection), statement, buffer, bufferSize,
                                        rowCount, spare1, spare2);
    });
}

} // extern "C"
