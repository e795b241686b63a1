// Exports that delete entries with what lies below them and empty a
// database.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/views/entry_operations.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_DeleteRecord(KORVAX_DB handle, int32_t id, int32_t mode, int32_t ask,
                                       void* messageWindow, int32_t tidy)
{
    // Records deleted one after another leave the views to settle on the
    // next look (TDBManager::SettleViews), so the handle is checked without
    // settling; the operation settles only before it reads what waits.
    return RunFramedDb("DeleteRecord", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Deleting never touches other databases.
        TChangingDatabase changing(db.OwnChangeCount());
        return Succeeded(DeleteRecord(db, id, mode, ask != 0, messageWindow, tidy != 0)) ? 1 : 0;
    }, /*settle=*/false);
}

KORVAX_API int32_t KORVAX_EmptyData(KORVAX_DB handle, int32_t keepStructure)
{
    return RunFramedDb("EmptyData", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(EmptyData(db, keepStructure != 0)) ? 1 : 0;
    });
}

} // extern "C"
