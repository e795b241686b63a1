// The exports of data exchange. The outside merge library and the MySQL
// access library are not part of this build yet: an import from a ready
// exchange file (flag 0x100000) needs no library and works; every call that
// needs the library fails as without it (error 14), and no database is ever
// linked to a MySQL table.

#include <cstdint>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/exchange/exchange_import.h"
#include "korvax/korvax.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_Import(KORVAX_DB handle, const char* source, const void* /*libraryContext*/,
                                 KORVAX_PathMapper /*mapper*/, KORVAX_ProgressCallback progress,
                                 int32_t /*libraryValue*/, int32_t flags, int32_t* count, int32_t** ids,
                                 int32_t /*columnCount*/, const char* const* /*captions*/,
                                 const char* const* /*names*/, KORVAX_MergeCallback /*fieldCallback*/)
{
    return RunFramedDb("Import", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        flags |= kImportAlwaysAdded;
        // A ready exchange file needs no library; the caller's file is read
        // and left as it is.
        if (flags & kImportFromExchangeFile)
            return ImportExchangeFileAt(db, source ? source : "", flags, progress, count, ids);
        SetLastError(kErrorOdbcLibrary);
        return 0;
    });
}

KORVAX_API int32_t KORVAX_Export(KORVAX_DB handle, const char* /*target*/, const void* /*libraryContext*/,
                                 KORVAX_PathMapper /*mapper*/, int32_t /*spare*/, int32_t /*flags*/,
                                 int32_t /*count*/, const int32_t* /*ids*/, int32_t /*columnCount*/,
                                 const char* const* /*captions*/, const char* const* /*names*/,
                                 KORVAX_MergeCallback /*callback*/)
{
    return RunFramedDb("Export", handle, int32_t{0}, [&](TDBManager&) -> int32_t {
        SetLastError(kErrorOdbcLibrary);
        return 0;
    });
}

// The directory scan is not built yet: it fails as the import it would
// hand its exchange file to does without the merge library.
KORVAX_API int32_t KORVAX_ImportDir(KORVAX_DB handle, const char* /*folder*/, int32_t /*sorted*/,
                                    int32_t /*recursive*/, int32_t /*patternCount*/,
                                    const char* const* /*patterns*/)
{
    return RunFramedDb("Import", handle, int32_t{0}, [&](TDBManager&) -> int32_t {
        SetLastError(kErrorOdbcLibrary);
        return 0;
    });
}

KORVAX_API int32_t KORVAX_ExecSQL(KORVAX_DB handle, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    return RunFramedDb("ExecSQL", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Only a database linked to a MySQL table has somewhere to send SQL.
        if (!db.mySql || db.sqlConnection == 0)
            return 0;
        return 0;
    });
}

} // extern "C"
