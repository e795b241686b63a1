// Exports that open and close databases.

#include <memory>

#include "korvax/base/us_strings.h"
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
    (void)password;
    (void)noSearch;
    (void)searchIfMissing;
    (void)searchFolder;
    (void)readOnly;
    (void)failIfNotWritable;
    return RunFramed("OpenDB", KORVAX_DB{nullptr}, [&]() -> KORVAX_DB {
        TDBPoolManager& pool = TDBPoolManager::Instance();
        if (!fileName)
            return reinterpret_cast<KORVAX_DB>(pool.AddUnnamed(std::make_unique<TDBManager>(sizeClass)));
        if (TDBManager* registered = pool.FindByName(fileName)) {
            if (registered->closing)
                return nullptr;
            return reinterpret_cast<KORVAX_DB>(registered);
        }
        // An empty name stands for an in-memory database (the first one is
        // found above). Attaching a database to a file arrives with the file
        // layer; until then a named file cannot be opened (error 0).
        if (!TrimBlanks(fileName).empty())
            return nullptr;
        return reinterpret_cast<KORVAX_DB>(pool.Add("", std::make_unique<TDBManager>(sizeClass)));
    });
}

KORVAX_API int32_t KORVAX_CloseDB(KORVAX_DB handle)
{
    return RunFramed("CloseDB", int32_t{0}, [&]() -> int32_t {
        std::unique_ptr<TDBManager> db = TDBPoolManager::Instance().Remove(reinterpret_cast<TDBManager*>(handle));
        if (!db) {
            SetLastError(kErrorHandle);
            return 0;
        }
        DestroyDatabase(std::move(db));
        return 1;
    });
}

KORVAX_API int32_t KORVAX_CloseDBByFileName(const char* fileName)
{
    return RunFramed("CloseDBByFileName", int32_t{0}, [&]() -> int32_t {
        TDBManager* db = TDBPoolManager::Instance().FindByName(fileName);
        if (!db) {
            SetLastError(kErrorHandle);
            return 0;
        }
        return KORVAX_CloseDB(reinterpret_cast<KORVAX_DB>(db));
    });
}

KORVAX_API void KORVAX_CloseAllDBs(void)
{
    try {
        TDBPoolManager::Instance().CloseAll();
    } catch (...) {
        // Closing cannot report a failure; every database is gone regardless.
    }
}

} // extern "C"
