// Exports of the views: making views, counting categories, and seeking in
// the default view's tree order.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/views/tree_operations.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_CreateView(KORVAX_DB handle, const char* name, int32_t kind)
{
    return RunPlainDb(handle, int32_t{-1}, int32_t{-1},
                      [&](TDBManager& db) { return db.CreateView(name, kind); });
}

KORVAX_API int32_t KORVAX_GetItemCount(KORVAX_DB handle)
{
    TDBManager* db = FindDatabase(handle);
    return db ? static_cast<int32_t>(db->DefaultView().searchTree.size()) : -1;
}

KORVAX_API int32_t KORVAX_Seek(KORVAX_DB handle, int32_t startId, int32_t delta, int32_t wrap, int32_t tree,
                               int32_t noSelect, int32_t* owner, int32_t kind, int32_t noNotify)
{
    return RunFramedDb("Seek", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        const SeekRequest request{.startId = startId,
                                  .delta = delta,
                                  .wrap = wrap != 0,
                                  .tree = tree != 0,
                                  .kind = kind,
                                  .select = noSelect == 0,
                                  .notify = noNotify == 0};
        int32_t reached = -1;
        // A step the host refused still gives the entry the cursor stands on.
        const ErrorCode code = Seek(db, request, reached, owner);
        if (code != kErrorNone)
            SetLastError(code);
        return reached;
    });
}

} // extern "C"
