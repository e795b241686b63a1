// Deleting entries and emptying a database.

#include "korvax/core/db_manager.h"
#include "korvax/core/identity_table.h"
#include "korvax/core/notification.h"

namespace korvax {

TDBRecordData* TDBManager::UnrefRecordData(int32_t key)
{
    TDBRecordData* data = recordData_.Find(key);
    if (data)
        --data->referenceCount;
    return data;
}

void TDBManager::FreeRecordData(int32_t key, bool onlyIfUnreferenced)
{
    const TDBRecordData* data = recordData_.Find(key);
    if (!data || (onlyIfUnreferenced && data->referenceCount > 0))
        return;
    recordData_.Take(key);
}

bool TDBManager::DeleteEntry(int32_t id, void* messageWindow, bool& structureChanged,
                             std::vector<TDBNode*>& touched)
{
    TDBCategoryData* entry = entries_.Find(id);
    if (!entry)
        return true;
    if (!SqlDeleteRecord(messageWindow, *entry))
        return false;
    uint64_t before = ChangeCount();
    const std::vector<TDBNode*> nodes = NodesInViews(*entry);
    if (UnrefRecordData(entry->dataKey))
        FreeRecordData(entry->dataKey, true);
    if (entry->isCategory) {
        const int32_t key = entry->categoryKey;
        categories_.Take(key);
        // A deleted category no longer stands in any view.
        for (auto& view : views_)
            view->searchTree.erase(key);
        structureChanged = true;
    }
    const bool record = !entry->isCategory;
    entries_.Take(id);
    if (record)
        KeepListsPastRemoval(before, id);
    Notify(kNotifyDeleted, id, kNotifyNoValue);
    // Walks skip a node without an entry already: marking it changes none.
    before = ChangeCount();
    for (size_t i = 0; i < nodes.size(); ++i) {
        TDBNode* node = nodes[i];
        if (!node || node == &views_[i]->root)
            continue;
        node->removed = true;
        NoteDataChange();
        if (node->parent)
            touched.push_back(node);
    }
    if (record)
        KeepListsPastLayout(before);
    return true;
}

void TDBManager::TakeOutRemoved(std::vector<TDBNode*>& touched)
{
    // Only nodes whose entries are gone leave the links: no walk changes.
    const uint64_t before = ChangeCount();
    for (TDBNode* node : touched)
        if (node->view)
            node->view->TakeOutLater(*node);
    touched.clear();
    for (auto& view : views_)
        view->renumberPending = true;
    settlePending_ = true;
    KeepListsPastLayout(before);
}

void TDBManager::SettlePendingViews()
{
    settlePending_ = false;
    TChangingDatabase changing(&ownChanges_);
    // Only slots of deleted entries (which hold nothing kept) go, and
    // numbers change: every walk stays as it was.
    const uint64_t before = ChangeCount();
    if (tidyPending_ && ViewsTidyAt(before)) {
        tidyPending_ = false;
        for (size_t i = 0; i < views_.size(); ++i)
            views_[i]->SettleTidy(*this, i == 0 ? &stalePositions_ : nullptr);
        stalePositions_.clear();
        tidyCount_ = ChangeCount();
        KeepListsPastLayout(before);
        return;
    }
    for (auto& view : views_) {
        // The tidying pass renumbers every view anyway.
        if (tidyPending_)
            view->renumberPending = false;
        if (!view->parentsHoldingTakenOut.empty() || view->renumberPending)   // mostly nothing to do
            view->Settle();
    }
    if (tidyPending_) {
        tidyPending_ = false;
        TidyViews();
    }
    KeepListsPastLayout(before);
}

void TDBManager::Clear(bool keepStructure, bool sql)
{
    if (!keepStructure) {
        fields_.clear();
        // An empty list of views and sorts is made on next use; until then
        // the empty block is stored.
        listAndSortSettings_.reset();
        blocks.printSetups.clear();
        blocks.settings.Clear();
        // Named filters stay.
    }
    ClearIdentityTable();
    if (sql)
        for (TDBCategoryData* entry : entries_.All())
            SqlDeleteRecord(nullptr, *entry);
    categories_.Clear();
    recordData_.Clear();
    entries_.Clear();
    for (auto& view : views_)
        view->ClearNodes();
    ForgetViewsTidy();
}

bool TDBManager::NotifyDeleting(int32_t id, int32_t& deleteMode)
{
    // The callback may change the delete mode in value 2 of the record;
    // when no callback runs the record is not written and the mode stays.
    const bool heard = NotificationReachesHost();
    const int32_t result = Notify(kNotifyDeleting, id, kNotifyNoValue, deleteMode, 0);
    if (heard)
        deleteMode = CurrentNotifyEvent().value2;
    return (result & 0xFF) != 0;
}

} // namespace korvax
