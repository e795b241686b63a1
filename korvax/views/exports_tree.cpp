// Exports that read the category tree: entry descriptions, child lists,
// counts and the tree display walk.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/query/database_binding.h"
#include "korvax/views/child_list_cache.h"
#include "korvax/query/query_cache.h"

using namespace korvax;

namespace {

// A child list's filter text, evaluated entry by entry in one query run.
class QueryFilter : public TEntryFilter {
public:
    explicit QueryFilter(query::QX_QueryCache& runtime) : runtime_(runtime) {}
    bool Holds(TDBCategoryData& entry) override { return runtime_.EvaluateEntry(entry.id); }

private:
    query::QX_QueryCache& runtime_;
};

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_GetCategoryInfo(KORVAX_DB handle, int32_t id, CategoryInfo* info)
{
    return RunFramedDb("GetCategoryInfo", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBCategoryData* entry = db.GetEntry(id);
        if (!entry) {
            SetLastError(kErrorCursor);
            return 0;
        }
        if (!info)
            return 1;
        TDBNode* node = db.FindNode(entry, info->viewIndex);
        if (info->isCategory)
            *info->isCategory = entry->isCategory ? 1 : 0;
        if (info->name) {
            const char* name = db.GetEntryName(id, false);
            const size_t length = std::strlen(name);
            if (info->nameSize == 0) {
                std::memcpy(info->name, name, length + 1);
            } else if (info->nameSize > 0) {
                const size_t copied = std::min(length, static_cast<size_t>(info->nameSize) - 1);
                std::memcpy(info->name, name, copied);
                info->name[copied] = '\0';
            }
        }
        if (info->expanded)
            *info->expanded = node && node->expanded ? 1 : 0;
        if (info->parent) {
            const TDBNode* inDefault = db.FindNode(entry, 0);
            const TDBNode* parent = inDefault ? inDefault->parent : nullptr;
            *info->parent = parent && parent->parent ? parent->id : kIdNone;
        }
        if (info->depth) {
            if (!node) {
                SetLastError(kErrorView);
                return 0;
            }
            *info->depth = node->depth;
        }
        if (info->runningNumber) {
            if (!node) {
                SetLastError(kErrorView);
                return 0;
            }
            switch (node->ViewKind()) {
            case kKindAll: *info->runningNumber = node->overallNumber; break;
            case kKindCategories: *info->runningNumber = node->categoryNumber; break;
            case kKindRecords: *info->runningNumber = node->recordNumber; break;
            default: break;
            }
        }
        if (info->childCount) {
            if (!node) {
                SetLastError(kErrorView);
                return 0;
            }
            *info->childCount = node->CountShownChildren(info->countMode != 0);
        }
        return 1;
    });
}

KORVAX_API int32_t KORVAX_GetCategoryChildList(KORVAX_DB handle, int32_t id, int32_t viewIndex, int32_t reverse,
                                               int32_t recursive, int32_t onlyExpanded, int32_t* count,
                                               int32_t** ids, int32_t kind, const char* filter,
                                               int32_t includeSelf)
{
    return RunFramedDb("GetCategoryChildList", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        id = db.ResolveId(id);
        const TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
        if (!entry) {
            SetLastError(kErrorCursor);
            return 0;
        }
        if (!count)
            return 1;
        TDBNodeManagerItem* view = db.View(viewIndex);
        TDBNode* node = view ? db.FindNode(entry, viewIndex) : nullptr;
        if (!node) {
            SetLastError(kErrorView);
            return 0;
        }
        std::unique_ptr<query::TDBManagerQueryDatabase> binding;
        std::unique_ptr<query::QX_QueryCache> runtime;
        std::unique_ptr<QueryFilter> test;
        if (filter && *filter) {
            binding = std::make_unique<query::TDBManagerQueryDatabase>(db);
            runtime = std::make_unique<query::QX_QueryCache>(*binding, filter, false);
            test = std::make_unique<QueryFilter>(*runtime);
        }
        const TChildListCache::WalkArgs walk{node, node->id, viewIndex, kind == -1 ? view->kind : kind,
                                             recursive != 0, onlyExpanded != 0, includeSelf != 0};
        std::vector<int32_t> selected;
        if (runtime && runtime->filterCompiled() && TChildListCache::Keeps(walk)) {
            // A compiled filter changes nothing and reads only the entry it
            // tests, so the entries may be walked first and tested after, in
            // the same order: up to and after the first error, that selects
            // what testing them during the walk selects. The walk is kept for
            // the next call, which evaluates only the entries a first key test
            // lets through.
            TChildListCache& cache = TChildListCache::Of(db);
            const bool kept = cache.Walk(db, walk);
            const std::vector<query::QX_KeyTest> keys = kept ? runtime->keyTests() : std::vector<query::QX_KeyTest>();
            const TChildListCache::Entries entries =
                keys.empty() ? cache.All(*binding) : cache.Candidates(*binding, keys);
            runtime->SelectEntries(entries.ids, entries.values, selected);
        } else {
            std::vector<TDBCategoryData*> found;
            db.CollectChildren(*node, found, walk.kind, walk.recursive, walk.onlyExpanded, test.get(),
                               walk.includeSelf);
            selected.reserve(found.size());
            for (const TDBCategoryData* entry : found)
                selected.push_back(entry->id);
        }
        if (runtime && runtime->firstError()) {
            SetLastError(kErrorQuery);
            return 0;
        }
        *count = static_cast<int32_t>(selected.size());
        if (!ids)
            return 1;
        auto* list = static_cast<int32_t*>(std::malloc((selected.size() + 1) * sizeof(int32_t)));
        if (!list)
            throw std::bad_alloc();
        for (size_t i = 0; i < selected.size(); ++i)
            list[i] = selected[reverse ? selected.size() - 1 - i : i];
        list[selected.size()] = kIdNone;
        *ids = list;
        return 1;
    });
}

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
    return RunPlainDb(handle, int32_t{-1}, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        TDBNodeManagerItem* view = db.View(viewIndex);
        if (!view)
            return -3;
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
