// Deleting entries and emptying a database, and reading a link's choice of
// values: the operations behind KORVAX_DeleteRecord, KORVAX_EmptyData and
// KORVAX_GetCrossData.

#include "korvax/views/entry_operations.h"

#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"
#include "korvax/core/links.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"
#include "korvax/query/database_binding.h"
#include "korvax/views/tree_moves.h"

namespace korvax {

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

// Entries below a node in tree order (each before its children), whatever
// is expanded, temporary ones left out.
void CollectBelow(TDBManager& db, const TDBNode& node, bool withCategories, std::vector<int32_t>& ids)
{
    for (const TDBNode* child : node.children) {
        if (!child || child->removed)
            continue;
        const TDBCategoryData* entry = db.GetEntry(child->id);
        if (entry && !entry->temporary && (withCategories || !entry->isCategory))
            ids.push_back(child->id);
        CollectBelow(db, *child, withCategories, ids);
    }
}

// The entries a start id chooses; false (error 5) when it chooses none.
bool ChooseEntries(TDBManager& db, int32_t startId, bool includeCategories, std::vector<int32_t>& ids,
                   bool& filterApplies)
{
    filterApplies = true;
    if (startId == kIdRoot) {
        CollectBelow(db, db.DefaultView().root, includeCategories, ids);
        return true;
    }
    const TDBCategoryData* entry = startId >= 0 ? db.GetEntry(startId) : nullptr;
    if (!entry)
        return false;
    if (entry->isCategory) {
        const TDBNode* node = db.FindNode(entry, 0);
        if (!node)
            return false;
        CollectBelow(db, *node, false, ids);
        return true;
    }
    filterApplies = false;
    ids.push_back(startId);
    return true;
}

} // namespace

ErrorCode DeleteRecord(TDBManager& db, int32_t id, int32_t mode, bool ask, void* messageWindow, bool tidy)
{
    Trace("KORVAX_DeleteRecordEx: " + std::to_string(id));
    // A delete without the tidy flag leaves the stored positions as they
    // stand, so a tidying pass still waiting runs before it.
    if (id < 0 || (!tidy && db.TidyPending()))
        db.SettleViews();
    id = db.ResolveId(id);
    TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
    if (!entry) {
        return kErrorCursor;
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
    // A record deleted with the tidy flag keeps the views tidy for the
    // settling to come, when nothing but this delete changes the database
    // (no host hears of it, no linked table takes part).
    const uint64_t start = db.ChangeCount();
    const bool keepsTidy = tidy && recordOnly && db.ViewsTidyAt(start) && !NotificationReachesHost()
                           && db.SqlLink().connection == 0;

    bool structureChanged = false;
    bool movedAny = false;
    std::vector<TDBNode*> touched;
    // Whatever happened before a failed SQL deletion stays done, with
    // the views tidy.
    const auto stop = [&]() -> ErrorCode {
        db.TakeOutRemoved(touched);
        db.SettleViews();
        db.TidyViews();
        db.MarkModified();
        if (structureChanged || movedAny)
            db.Notify(kNotifyTreeChanged, id, kNotifyNoValue);
        return kErrorSqlDelete;
    };
    if (node) {
        if (ask && !db.NotifyDeleting(id, mode)) {
            return kErrorCancelled;
        }
        std::vector<TDBCategoryData*> below;
        db.CollectChildren(*node, below, kKindAll, (mode & kDeleteCategories) != 0, false, nullptr, false);
        std::vector<int32_t> ids;
        ids.reserve(below.size());
        for (const TDBCategoryData* child : below)
            ids.push_back(child->id);
        std::vector<int32_t> removals;
        for (int32_t childId : ids) {
            const TDBCategoryData* child = db.GetEntry(childId);
            if (!child)
                continue;
            const bool remove = child->isCategory ? (mode & kDeleteCategories) != 0
                                                  : (mode & kDeleteRecords) != 0;
            if (remove)
                removals.push_back(childId);
            else if (MoveOnto(db, childId, kIdRoot, MovePlacement::Onto, false).done)
                movedAny = true;
        }
        // Children go before the category holding them, so a deletion the
        // linked table refuses never leaves an entry without its category.
        for (auto childId = removals.rbegin(); childId != removals.rend(); ++childId)
            if (db.GetEntry(*childId) && !db.DeleteEntry(*childId, messageWindow, structureChanged, touched))
                return stop();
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
    if (movedAny || (tidy && !recordOnly)) {
        db.SettleViews();
        db.TidyViews();
    } else if (tidy) {
        // Records deleted in a row tidy once, at the next look.
        db.TidyViewsLater();
    } else if (!recordOnly) {
        db.SettleViews();
    }

    if (structureChanged)
        db.Notify(kNotifyTreeChanged, id, kNotifyNoValue);
    else if (deletedSelf)
        db.Notify(kNotifyDeleted, id, kNotifyNoValue);
    // The entry before the deleted one may have gone with it.
    db.SetCurrentEntry(before >= 0 && !db.GetEntry(before) ? kIdNone : before);
    const uint64_t unchanged = db.ChangeCount();
    db.MarkModified();
    db.KeepListsPastLayout(unchanged);
    if (keepsTidy && !movedAny && !structureChanged)
        db.KeepViewsTidyPast(start);
    db.Notify(kNotifyCurrentChanged, db.CurrentEntry(), kNotifyNoValue);
    return kErrorNone;
}

ErrorCode EmptyData(TDBManager& db, bool keepStructure)
{
    // Emptying what holds no entry (the evaluation tables at every opening)
    // leaves the stored database as it was.
    const bool empty = keepStructure && db.EntryCount() == 0 && db.CategoryCount() == 0 && db.RecordDataCount() == 0;
    const int32_t current = db.CurrentEntry();
    db.Clear(keepStructure, true);
    db.SetCurrentEntry(db.ResolveId(kIdFirst));
    if (empty && db.CurrentEntry() == current)
        db.MarkModifiedAsItWas();
    else
        db.MarkModified();
    db.Notify(kNotifyTreeChanged, db.CurrentEntry(), kNotifyNoValue);
    db.Notify(kNotifyCurrentChanged, db.CurrentEntry(), kNotifyNoValue);
    return kErrorNone;
}

ErrorCode GetCrossData(TDBManager& db, int32_t fieldIndex, int32_t startId, const char* filter,
                       bool includeCategories, CrossData& result)
{
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    TDBManager* target = &db;
    const TDBFieldInfo* targetField = field;
    TDBChainList chains;
    if (field->Type() == kTypeLink) {
        const TDBRecursChecker* chain = ResolveCrossField(db, fieldIndex, chains, "KORVAX_GetCrossData()");
        if (!chain)
            return kErrorCrossTable;
        target = chain->databases.back();
        targetField = target->Field(chain->fieldIndexes.back());
    }
    result.target = target;
    result.targetField = targetField;

    std::vector<int32_t> chosen;
    bool filterApplies = true;
    if (!ChooseEntries(*target, startId, includeCategories, chosen, filterApplies))
        return kErrorCursor;
    if (filterApplies && filter && *filter) {
        std::vector<int32_t> selected;
        if (!query::QX_SelectByFilter(*target, filter, chosen, selected))
            return kErrorQuery;
        chosen = std::move(selected);
    }

    result.texts.clear();
    result.texts.reserve(chosen.size());
    std::string shown;
    for (int32_t id : chosen) {
        const std::optional<std::string_view> value = target->GetValue(id, *targetField);
        shown.clear();
        if (value)
            TDataTypeInfo::CreateDisplayString(targetField, std::string(*value), shown, true, false, target);
        result.texts.push_back(shown);
    }
    result.ids = std::move(chosen);
    return kErrorNone;
}

} // namespace korvax
