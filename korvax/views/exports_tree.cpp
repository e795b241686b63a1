// Exports that read the category tree: entry descriptions, child lists,
// counts and the tree display walk.

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/views/tree_operations.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_GetCategoryInfo(KORVAX_DB handle, int32_t id, CategoryInfo* info)
{
    // info is handed on without a check here, so what happens to a null one is decided by the
    // operation.
    return RunFramedDb("GetCategoryInfo", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(GetCategoryInfo(db, id, info)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_GetCategoryChildList(KORVAX_DB handle, int32_t id, int32_t viewIndex, int32_t reverse,
                                               int32_t recursive, int32_t onlyExpanded, int32_t* count,
                                               int32_t** ids, int32_t kind, const char* filter,
                                               int32_t includeSelf)
{
    return RunFramedDb("GetCategoryChildList", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const ChildListRequest request{.viewIndex = viewIndex,
                                       .kind = kind,
                                       .recursive = recursive != 0,
                                       .onlyExpanded = onlyExpanded != 0,
                                       .includeSelf = includeSelf != 0,
                                       .reverse = reverse != 0,
                                       .filter = filter};
        // Without count there is nowhere to report a list, so GetChildList gets a null list and
        // the export answers with success or failure alone.
        std::vector<int32_t> selected;
        if (!Succeeded(GetChildList(db, id, request, count ? &selected : nullptr)))
            return 0;
        // ids is not written when count is null, even if ids itself was given, since the caller
        // could not know the length.
        if (!count)
            return 1;
        *count = static_cast<int32_t>(selected.size());
        // With count but no ids the caller gets the number alone and has nothing to free.
        if (!ids)
            return 1;
        // The extra element holds the end mark and keeps the allocation above zero bytes for an
        // empty list. Three ids take 4 * 4 = 16 bytes while count says 3.
        auto* list = static_cast<int32_t*>(std::malloc((selected.size() + 1) * sizeof(int32_t)));
        if (!list)
            throw std::bad_alloc();
        std::copy(selected.begin(), selected.end(), list);
        // The end mark is not part of count, so a caller may walk by count or stop at kIdNone.
        list[selected.size()] = kIdNone;
        *ids = list;
        return 1;
    });
}

// Counterpart of the malloc in KORVAX_GetCategoryChildList: the memory has to go back to the same
// C runtime that gave it. A null pointer is accepted, as free ignores it.
KORVAX_API void KORVAX_GetCategoryDeleteChildList(int32_t* ids)
{
    std::free(ids);
}

KORVAX_API int32_t KORVAX_HasCategories(KORVAX_DB handle)
{
    return RunFramedDb("HasCategories", handle, int32_t{0},
                       [&](TDBManager& db) -> int32_t { return db.HasCategoryData() ? 1 : 0; });
}

KORVAX_API int32_t KORVAX_CountEntries(KORVAX_DB handle, int32_t* categories, int32_t* records)
{
    // EntryCount includes the categories, so the records are the difference: 10 entries with 4
    // categories give 6 records. Either pointer may be null when that number is not wanted.
    return RunFramedDb("CountEntries", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (categories)
            *categories = db.CategoryCount();
        if (records)
            *records = db.EntryCount() - db.CategoryCount();
        return 1;
    });
}

KORVAX_API int32_t KORVAX_BuildCategoryTree(KORVAX_DB handle, intptr_t parentHandle, NodeCallback callback,
                                            intptr_t userValue, int32_t viewIndex, int32_t startId)
{
    // The codes keep the causes apart: -3 for an unknown view, -2 for a start entry without a node
    // in that view, and -1 for what RunPlainDb itself answers.
    return RunPlainDb(handle, int32_t{-1}, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        TDBNodeManagerItem* view = db.View(viewIndex);
        if (!view)
            return -3;
        // kIdNone starts at the root of the view. Another id is looked up as an entry first and
        // then as its node in this same view, because the nodes belong to a view.
        TDBNode* start = &view->root;
        if (startId != kIdNone) {
            start = db.FindNode(db.GetEntry(startId), viewIndex);
            if (!start)
                return -2;
        }
        db.WalkCategoryTree(*start, parentHandle, callback, userValue, view->kind);
        return 1;
    });
}

} // extern "C"
