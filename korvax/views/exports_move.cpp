// Exports that rename, open and close, and move entries in the tree.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"
#include "korvax/views/tree_moves.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_SetCategoryInfo(KORVAX_DB handle, int32_t id, const char* name, const int32_t* expanded,
                                          const int32_t* parent, const int32_t* position, int32_t moveType,
                                          int32_t* resultPosition, int32_t testOnly, int32_t viewIndex)
{
    return RunFramedDb("SetCategoryInfo", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        id = db.ResolveId(id);
        TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
        if (!entry) {
            SetLastError(kErrorCursor);
            return 0;
        }
        if (name)
            db.SetEntryName(id, name, true);
        if (expanded) {
            TDBNodeManagerItem* view = db.View(viewIndex);
            if (!view) {
                SetLastError(kErrorView);
                return 0;
            }
            TDBNode* node = db.FindNode(entry, viewIndex);
            TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
            if (!node || (node != &view->root && !def)) {
                SetLastError(kErrorTargetData);
                return 0;
            }
            node->expanded = *expanded != 0;
            if (node->RenumberFrom(false))
                node->RenumberTree();
            if (def)
                def->expanded = (*expanded & 0xFF) != 0;
            // The default root's state reaches the file through its header.
            if (node == &db.DefaultView().root)
                db.SetRootExpanded(node->expanded);
        }
        if (parent) {
            TDBNode* node = db.FindNode(entry, 0);
            if (!node) {
                SetLastError(kErrorTargetData);
                return 0;
            }
            TDBNode* target = db.FindNode(db.GetEntry(*parent), 0);
            int32_t reached = position ? *position : -1;
            if (db.MoveNode(*node, target, moveType, reached, testOnly != 0) != 1) {
                SetLastError(kErrorCategoryInfo);
                return 0;
            }
            if (resultPosition)
                *resultPosition = reached;
        }
        db.MarkModified();
        if (name)
            db.Notify(kNotifyValueChanged, id, kNotifyNameChanged);
        if (expanded)
            db.Notify(kNotifyExpanded, id, kNotifyNoValue);
        if (parent && resultPosition)
            db.Notify(kNotifyTreeChanged, id, kNotifyNoValue);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_MoveChild(KORVAX_DB handle, int32_t id, int32_t target, int32_t kind)
{
    return RunFramedDb("MoveChild", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        id = db.ResolveId(id);
        if (id == kIdNone) {
            SetLastError(kErrorCursor);
            return 0;
        }
        if (target == kIdNext || target == kIdPrevious)
            return MoveOneStep(db, id, target == kIdNext, kind);
        target = db.ResolveId(target);
        if (target == kIdNone) {
            SetLastError(kErrorCursor);
            return 0;
        }
        return MoveOnto(db, id, target, MovePlacement::Onto, true);
    });
}

} // extern "C"
