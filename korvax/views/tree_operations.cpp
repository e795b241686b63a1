// The operations behind KORVAX_Seek, KORVAX_GetCategoryInfo,
// KORVAX_SetCategoryInfo and KORVAX_GetCategoryChildList.

#include "korvax/views/tree_operations.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "korvax/core/db_manager.h"
#include "korvax/core/notification.h"
#include "korvax/query/database_binding.h"
#include "korvax/query/query_cache.h"
#include "korvax/views/child_list_cache.h"

namespace korvax {

namespace {

bool OtherSort(const TDBManager& db, int32_t id, int32_t kind)
{
    const TDBCategoryData* entry = db.GetEntry(id);
    if (!entry)
        return false;
    return (kind == kKindRecords && entry->isCategory) || (kind == kKindCategories && !entry->isCategory);
}

// A child list's filter text, evaluated entry by entry in one query run.
class QueryFilter : public TEntryFilter {
public:
    explicit QueryFilter(query::QX_QueryCache& runtime) : runtime_(runtime) {}
    bool Holds(TDBCategoryData& entry) override { return runtime_.EvaluateEntry(entry.id); }

private:
    query::QX_QueryCache& runtime_;
};

} // namespace

ErrorCode Seek(TDBManager& db, const SeekRequest& request, int32_t& reached, int32_t* owner)
{
    const int32_t start = db.ResolveId(request.startId);
    const int32_t delta = request.delta;
    reached = start;
    if (start >= 0 && delta != 0) {
        reached = db.StepSibling(start, delta, request.wrap, request.tree);
        // Backward steps skip the contents of closed categories, so the
        // round need not pass the start again: the steps are bounded by
        // the number of entries, and running out counts as coming back.
        const int64_t limit = static_cast<int64_t>(db.EntryCount()) + 2;
        for (int64_t steps = 0; reached != kIdNone && reached != start && request.kind != kKindAll
                                && OtherSort(db, reached, request.kind); ++steps) {
            if (steps >= limit) {
                reached = start;
                break;
            }
            reached = db.StepSibling(reached, delta, request.wrap, request.tree);
        }
        if (reached == kIdNone) {
            reached = -1;
            return kErrorCursor;
        }
    } else if (start < 0 && delta != 0) {
        reached = db.ResolveId(delta > 0 ? kIdFirst : kIdLast);
    }
    if (!request.select) {
        const int32_t category = db.GetOwnerCategory(reached, nullptr);
        if (owner)
            *owner = category;
        return kErrorNone;
    }
    if (!db.Notify(kNotifyLeavingCurrent, db.CurrentEntry(), kNotifyNoValue)) {
        reached = db.CurrentEntry();
        return kErrorCancelled;
    }
    db.SetCurrentEntry(reached);
    if (owner)
        *owner = db.GetOwnerCategory(reached, nullptr);
    if (request.notify)
        db.Notify(kNotifyCurrentChanged, reached, kNotifyNoValue);
    reached = db.CurrentEntry();
    return kErrorNone;
}

ErrorCode GetCategoryInfo(TDBManager& db, int32_t id, CategoryInfo* info)
{
    const TDBCategoryData* entry = db.GetEntry(id);
    if (!entry)
        return kErrorCursor;
    if (!info)
        return kErrorNone;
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
    // Depth, running number and child count need the entry's node in the view.
    if ((info->depth || info->runningNumber || info->childCount) && !node)
        return kErrorView;
    if (info->depth)
        *info->depth = node->depth;
    if (info->runningNumber) {
        switch (node->ViewKind()) {
        case kKindAll: *info->runningNumber = node->overallNumber; break;
        case kKindCategories: *info->runningNumber = node->categoryNumber; break;
        case kKindRecords: *info->runningNumber = node->recordNumber; break;
        default: break;
        }
    }
    if (info->childCount)
        *info->childCount = node->CountShownChildren(info->countMode != 0);
    return kErrorNone;
}

ErrorCode SetCategoryInfo(TDBManager& db, int32_t id, const CategoryChange& change, int32_t* resultPosition)
{
    id = db.ResolveId(id);
    TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
    if (!entry)
        return kErrorCursor;
    if (change.name)
        db.SetEntryName(id, change.name, true);
    if (change.expanded) {
        TDBNodeManagerItem* view = db.View(change.viewIndex);
        if (!view)
            return kErrorView;
        TDBNode* node = db.FindNode(entry, change.viewIndex);
        TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
        if (!node || (node != &view->root && !def))
            return kErrorTargetData;
        node->expanded = *change.expanded != 0;
        if (node->RenumberFrom(false))
            node->RenumberTree();
        if (def)
            def->expanded = (*change.expanded & 0xFF) != 0;
        // The default root's state reaches the file through its header.
        if (node == &db.DefaultView().root)
            db.SetRootExpanded(node->expanded);
    }
    if (change.parent) {
        TDBNode* node = db.FindNode(entry, 0);
        if (!node)
            return kErrorTargetData;
        TDBNode* target = db.FindNode(db.GetEntry(*change.parent), 0);
        int32_t reached = change.position ? *change.position : -1;
        if (db.MoveNode(*node, target, change.moveType, reached, change.testOnly) != 1)
            return kErrorCategoryInfo;
        if (resultPosition)
            *resultPosition = reached;
    }
    db.MarkModified();
    if (change.name)
        db.Notify(kNotifyValueChanged, id, kNotifyNameChanged);
    if (change.expanded)
        db.Notify(kNotifyExpanded, id, kNotifyNoValue);
    if (change.parent && resultPosition)
        db.Notify(kNotifyTreeChanged, id, kNotifyNoValue);
    return kErrorNone;
}

ErrorCode GetChildList(TDBManager& db, int32_t id, const ChildListRequest& request, std::vector<int32_t>* ids)
{
    id = db.ResolveId(id);
    const TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
    if (!entry)
        return kErrorCursor;
    if (!ids)
        return kErrorNone;
    TDBNodeManagerItem* view = db.View(request.viewIndex);
    TDBNode* node = view ? db.FindNode(entry, request.viewIndex) : nullptr;
    if (!node)
        return kErrorView;
    std::unique_ptr<query::TDBManagerQueryDatabase> binding;
    std::unique_ptr<query::QX_QueryCache> runtime;
    std::unique_ptr<QueryFilter> test;
    if (request.filter && *request.filter) {
        binding = std::make_unique<query::TDBManagerQueryDatabase>(db);
        runtime = std::make_unique<query::QX_QueryCache>(*binding, request.filter, false);
        test = std::make_unique<QueryFilter>(*runtime);
    }
    const TChildListCache::WalkArgs walk{node,
                                         node->id,
                                         request.viewIndex,
                                         request.kind == KORVAX_KIND_VIEW ? view->kind : request.kind,
                                         request.recursive,
                                         request.onlyExpanded,
                                         request.includeSelf};
    std::vector<int32_t>& selected = *ids;
    selected.clear();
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
        const TChildListCache::Entries entries = keys.empty() ? cache.All(*binding) : cache.Candidates(*binding, keys);
        runtime->SelectEntries(entries.ids, entries.values, selected);
        // The selected entries are a part of the tested ones in the same
        // order; their values are known already.
        if (!runtime->firstError() && entries.values.size() == entries.ids.size()) {
            std::vector<const TValueList*> values;
            values.reserve(selected.size());
            size_t from = 0;
            for (int32_t chosen : selected) {
                while (from < entries.ids.size() && entries.ids[from] != chosen)
                    ++from;
                values.push_back(from < entries.ids.size() ? entries.values[from] : nullptr);
            }
            std::vector<int32_t> listed = selected;
            if (request.reverse) {
                std::reverse(listed.begin(), listed.end());
                std::reverse(values.begin(), values.end());
            }
            db.KeepListForReading(std::move(listed), std::move(values));
        }
    } else if (!test && TChildListCache::Keeps(walk)) {
        // Without a filter the list is the walk itself, kept for the next
        // call (a list shown again after a booking is not walked again).
        TChildListCache& cache = TChildListCache::Of(db);
        cache.Walk(db, walk);
        cache.Ids(selected);
    } else {
        db.CollectChildIds(*node, selected, walk.kind, walk.recursive, walk.onlyExpanded, test.get(), walk.includeSelf);
    }
    if (runtime && runtime->firstError())
        return kErrorQuery;
    if (request.reverse)
        std::reverse(selected.begin(), selected.end());
    return kErrorNone;
}

} // namespace korvax
