// Exports of the views: making views, counting categories, and seeking in
// the default view's tree order.

#include <cstdlib>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"

using namespace korvax;

namespace {


bool OtherSort(const TDBManager& db, int32_t id, int32_t kind)
{
    const TDBCategoryData* entry = db.GetEntry(id);
    if (!entry)
        return false;
    return (kind == kKindRecords && entry->isCategory) || (kind == kKindCategories && !entry->isCategory);
}

} // namespace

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
        const int32_t start = db.ResolveId(startId);
        int32_t reached = start;
        if (start >= 0 && delta != 0) {
            reached = db.StepSibling(start, delta, wrap != 0, tree != 0);
            // Backward steps skip the contents of closed categories, so the
            // round need not pass the start again: the steps are bounded by
            // the number of entries, and running out counts as coming back.
            const int64_t limit = static_cast<int64_t>(db.EntryCount()) + 2;
            for (int64_t steps = 0; reached != kIdNone && reached != start && kind != kKindAll
                                    && OtherSort(db, reached, kind); ++steps) {
                if (steps >= limit) {
                    reached = start;
                    break;
                }
                reached = db.StepSibling(reached, delta, wrap != 0, tree != 0);
            }
            if (reached == kIdNone) {
                SetLastError(kErrorCursor);
                return -1;
            }
        } else if (start < 0 && delta != 0) {
            reached = db.ResolveId(delta > 0 ? kIdFirst : kIdLast);
        }
        if (noSelect) {
            const int32_t category = db.GetOwnerCategory(reached, nullptr);
            if (owner)
                *owner = category;
            return reached;
        }
        if (!db.Notify(kNotifyLeavingCurrent, db.CurrentEntry(), kNotifyNoValue)) {
            SetLastError(kErrorCancelled);
            return db.CurrentEntry();
        }
        db.SetCurrentEntry(reached);
        if (owner)
            *owner = db.GetOwnerCategory(reached, nullptr);
        if (!noNotify)
            db.Notify(kNotifyCurrentChanged, reached, kNotifyNoValue);
        return db.CurrentEntry();
    });
}

} // extern "C"
