// Exports that delete entries with what lies below them and empty a
// database.

#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"
#include "korvax/views/tree_moves.h"

using namespace korvax;

namespace {


constexpr int32_t kDeleteCategories = KORVAX_DELETE_CATEGORIES;
constexpr int32_t kDeleteRecords = KORVAX_DELETE_RECORDS;

// Deletes the entries still standing below the deleted categories under
// start (the removed nodes that have not been taken out yet).
bool DeleteLeftBelow(TDBManager& db, TDBNode* start, void* messageWindow, bool& structureChanged,
                     std::vector<TDBNode*>& touched)
{
    if (!start)
        return true;
    std::vector<int32_t> left;
    const auto collect = [&](TDBNode& top) {
        WalkBelow(top, [&](TDBNode& node) {
            if (!node.removed && db.GetEntry(node.id))
                left.push_back(node.id);
            return true;
        });
    };
    if (start->removed)
        collect(*start);
    WalkBelow(*start, [&](TDBNode& node) {
        if (node.removed && node.isCategory)
            collect(node);
        return !node.removed;
    });
    for (int32_t id : left)
        if (db.GetEntry(id) && !db.DeleteEntry(id, messageWindow, structureChanged, touched))
            return false;
    return true;
}

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_DeleteRecord(KORVAX_DB handle, int32_t id, int32_t mode, int32_t ask,
                                       void* messageWindow, int32_t tidy)
{
    // Records deleted one after another leave the views to settle on the
    // next look (TDBManager::SettleViews), so the handle is checked without
    // settling; this call settles only before it reads what waits.
    return RunFramedDb("DeleteRecord", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        Trace("KORVAX_DeleteRecordEx: " + std::to_string(id));
        if (id < 0)
            db.SettleViews();
        id = db.ResolveId(id);
        TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
        if (!entry) {
            SetLastError(kErrorCursor);
            return 0;
        }
        // A category takes what lies below it along, which walks its lists;
        // a record has nothing below it.
        const bool recordOnly = !entry->isCategory;
        if (!recordOnly)
            db.SettleViews();
        TDBNode* node = db.FindNode(entry, 0);
        if (node && node->PreviousNodeMeetsTakenOut())
            db.SettleViews();
        const int32_t before = node ? db.StepSibling(id, -1, true, true) : kIdNone;

        bool structureChanged = false;
        bool movedAny = false;
        std::vector<TDBNode*> touched;
        // Whatever happened before a failed SQL deletion stays done, with
        // the views tidy.
        const auto stop = [&]() -> int32_t {
            db.TakeOutRemoved(touched);
            db.SettleViews();
            db.TidyViews();
            db.MarkModified();
            if (structureChanged || movedAny)
                db.Notify(kNotifyTreeChanged, id, kNotifyNoValue);
            SetLastError(kErrorSqlDelete);
            return 0;
        };
        if (node) {
            if (ask && !db.NotifyDeleting(id, mode)) {
                SetLastError(kErrorCancelled);
                return 0;
            }
            std::vector<TDBCategoryData*> below;
            db.CollectChildren(*node, below, kKindAll, (mode & kDeleteCategories) != 0, false, nullptr, false);
            std::vector<int32_t> ids;
            ids.reserve(below.size());
            for (const TDBCategoryData* child : below)
                ids.push_back(child->id);
            for (int32_t childId : ids) {
                const TDBCategoryData* child = db.GetEntry(childId);
                if (!child)
                    continue;
                const bool remove = child->isCategory ? (mode & kDeleteCategories) != 0
                                                      : (mode & kDeleteRecords) != 0;
                if (remove) {
                    if (!db.DeleteEntry(childId, messageWindow, structureChanged, touched))
                        return stop();
                } else if (MoveOnto(db, childId, kIdRoot, MovePlacement::Onto, false) == 1) {
                    movedAny = true;
                }
            }
            structureChanged = structureChanged || movedAny;
        }
        bool deletedSelf = false;
        if (id >= 0) {
            if (!db.DeleteEntry(id, messageWindow, structureChanged, touched))
                return stop();
            deletedSelf = true;
        }
        // Temporary entries are never collected; those still standing below
        // a deleted category would hang in no tree, so they go with it.
        if (!DeleteLeftBelow(db, node, messageWindow, structureChanged, touched))
            return stop();
        db.TakeOutRemoved(touched);
        if (tidy || movedAny) {
            db.SettleViews();
            db.TidyViews();
        } else if (!recordOnly) {
            db.SettleViews();
        }

        if (structureChanged)
            db.Notify(kNotifyTreeChanged, id, kNotifyNoValue);
        else if (deletedSelf)
            db.Notify(kNotifyDeleted, id, kNotifyNoValue);
        // The entry before the deleted one may have gone with it.
        db.SetCurrentEntry(before >= 0 && !db.GetEntry(before) ? kIdNone : before);
        db.MarkModified();
        db.Notify(kNotifyCurrentChanged, db.CurrentEntry(), kNotifyNoValue);
        return 1;
    }, /*settle=*/false);
}

KORVAX_API int32_t KORVAX_EmptyData(KORVAX_DB handle, int32_t keepStructure)
{
    return RunFramedDb("EmptyData", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        db.Clear(keepStructure != 0, true);
        db.MarkModified();
        db.SetCurrentEntry(db.ResolveId(kIdFirst));
        db.Notify(kNotifyTreeChanged, db.CurrentEntry(), kNotifyNoValue);
        db.Notify(kNotifyCurrentChanged, db.CurrentEntry(), kNotifyNoValue);
        return 1;
    });
}

} // extern "C"
