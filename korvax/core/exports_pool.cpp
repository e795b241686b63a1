// Exports that open and close databases.


#include "korvax/base/us_strings.h"
#include "korvax/core/database_open.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"

using namespace korvax;

extern "C" {

KORVAX_API KORVAX_DB KORVAX_OpenDB(const char* fileName, const char* password, int32_t noSearch,
                                   int32_t searchIfMissing, const char* searchFolder,
                                   int32_t sizeClass, int32_t readOnly, int32_t failIfNotWritable)
{
    // There is no database yet to resolve, so this uses the frame without a handle.
    return RunFramed("OpenDB", KORVAX_DB{nullptr}, [&]() -> KORVAX_DB {
        ErrorCode code = kErrorNone;
        TDBManager* db = OpenDatabaseAndLinks(fileName, password, noSearch, searchIfMissing, searchFolder,
                                              sizeClass, readOnly, failIfNotWritable, code);
        // The code decides, not the pointer: a manager returned along with a failing code is not
        // passed on to the host.
        return Succeeded(code) ? reinterpret_cast<KORVAX_DB>(db) : nullptr;
    });
}

KORVAX_API int32_t KORVAX_CloseDB(KORVAX_DB handle)
{
    return RunFramedDb("CloseDB", handle, int32_t{0},
                       [&](TDBManager& db) -> int32_t { return Succeeded(CloseDatabase(db)) ? 1 : 0; });
}

// Finds the open database by name and then closes it just as KORVAX_CloseDB does. A name that
// matches no open database is reported as a bad handle.
KORVAX_API int32_t KORVAX_CloseDBByFileName(const char* fileName)
{
    return RunFramed("CloseDBByFileName", int32_t{0}, [&]() -> int32_t {
        TDBManager* db = TDBPoolManager::Instance().FindByName(fileName);
        if (!db) {
            SetLastError(kErrorHandle);
            return 0;
        }
        return Succeeded(CloseDatabase(*db)) ? 1 : 0;
    });
}

// The false given to RunPlain is its result when the call cannot be completed, so that case also
// ends in 0 with kErrorFileWrite.
KORVAX_API int32_t KORVAX_CloseAllDBs(void)
{
    // The last error code is left alone unless a save fails: a modified
    // database whose save fails stays open, as with KORVAX_CloseDB.
    if (RunPlain(false, [] { return TDBPoolManager::Instance().CloseAll(); }))
        return 1;
    SetLastError(kErrorFileWrite);
    return 0;
}

} // extern "C"
