// The views of a database: making named views, collecting children, taking
// nodes out and putting them back, and the tidying pass that brings stored
// positions, running numbers and depths up to date.

#include <algorithm>

#include "korvax/core/db_manager.h"
#include "platform/text.h"

namespace korvax {

namespace {

// A kind outside the three known ones fits no node, so a walk given one takes nothing.
bool NodeKindFits(const TDBNode& node, int32_t kind)
{
    switch (kind) {
    case kKindCategories: return node.isCategory;
    case kKindRecords: return !node.isCategory;
    case kKindAll: return true;
    default: return false;
    }
}

// Unlike NodeKindFits, this gives the overall number for an unknown kind. WalkCategoryTree calls
// it only after NodeKindFits has accepted the node, so there the default case means kKindAll.
int32_t RunningNumber(const TDBNode& node, int32_t kind)
{
    switch (kind) {
    case kKindCategories: return node.categoryNumber;
    case kKindRecords: return node.recordNumber;
    default: return node.overallNumber;
    }
}

} // namespace

TDBNodeManagerItem* TDBManager::View(int32_t index) const
{
    if (index < 0 || index >= ViewCount())
        return nullptr;
    return views_[static_cast<size_t>(index)].get();
}

// Returns the index of the view to use. A null or empty name means the default view at index 0,
// which is renumbered only when its kind changes. A name already in use, compared without regard
// to case, gives the existing view, which keeps its own kind.
int32_t TDBManager::CreateView(const char* name, int32_t kind)
{
    if (!name || !*name) {
        TDBNodeManagerItem& view = DefaultView();
        if (view.kind != kind) {
            view.kind = kind;
            view.RenumberAll();
        }
        return 0;
    }
    for (int32_t i = 0; i < ViewCount(); ++i) {
        TDBNodeManagerItem& view = *views_[static_cast<size_t>(i)];
        if (!view.name.empty() && zlv::equalsNoCase(view.name, name)) {
            view.RenumberAll();
            return i;
        }
    }
    ForgetViewsTidy();
    auto view = std::make_unique<TDBNodeManagerItem>();
    view->name = name;
    view->kind = kind;
    views_.push_back(std::move(view));
    // Taken after the push: with only the default view present the count is now 2 and the new
    // index 1.
    const int32_t index = ViewCount() - 1;
    std::vector<TDBCategoryData*> pending = entries_.All();
    views_.back()->InsertEntries(pending, *this, false, index);
    views_.back()->RenumberAll();
    return index;
}

namespace {

// The walk of CollectChildren: sink(entry, node) for every entry taken.
template <class Sink>
void WalkChildren(TDBManager& db, TDBNode& node, int32_t kind, bool recursive, bool onlyExpanded,
                  TEntryFilter* filter, bool includeSelf, Sink&& sink)
{
    // Records are looked for below collapsed categories too, even with onlyExpanded set.
    const auto opened = [&](const TDBNode& at) { return !onlyExpanded || at.expanded || kind == kKindRecords; };
    const auto take = [&](TDBNode& at) {
        // A node is a category exactly when its entry is, and knows when its
        // entry cannot be temporary: without a filter the entry itself is
        // read only when it may be temporary.
        if (!NodeKindFits(at, kind))
            return;
        TDBCategoryData* entry = db.GetEntry(at.id);
        if (!entry)
            return;
        if (at.mayBeTemporary) {
            if (entry->temporary)
                return;
            // Remembered in the node, so later walks skip the test. An entry that turns temporary
            // again needs this flag set again, or it would be taken.
            at.mayBeTemporary = false;
        }
        if (!filter || filter->Holds(*entry))
            sink(*entry, at);
    };
    // A collapsed start node yields nothing at all, not even itself when includeSelf is set.
    if (!opened(node))
        return;
    if (includeSelf && node.id >= 0)
        take(node);
    // Taking a child and going below it are separate decisions. With kKindAll and onlyExpanded, a
    // collapsed category is taken but its contents are not, while a category refused by the filter
    // is still searched.
    WalkBelow(node, [&](TDBNode& child) {
        take(child);
        return recursive && opened(child);
    });
}

} // namespace

// Appends to the list without clearing it, so several calls can gather into one list.
void TDBManager::CollectChildren(TDBNode& node, std::vector<TDBCategoryData*>& list, int32_t kind,
                                 bool recursive, bool onlyExpanded, TEntryFilter* filter, bool includeSelf)
{
    WalkChildren(*this, node, kind, recursive, onlyExpanded, filter, includeSelf,
                 [&](TDBCategoryData& entry, const TDBNode&) { list.push_back(&entry); });
}

void TDBManager::CollectChildIds(TDBNode& node, std::vector<int32_t>& ids, int32_t kind, bool recursive,
                                 bool onlyExpanded, TEntryFilter* filter, bool includeSelf)
{
    // The node's own children are the least there will be.
    ids.reserve(ids.size() + node.children.size());
    WalkChildren(*this, node, kind, recursive, onlyExpanded, filter, includeSelf,
                 [&](const TDBCategoryData&, const TDBNode& at) { ids.push_back(at.id); });
}

void TDBManager::CollectAll(std::vector<TDBCategoryData*>& list)
{
    CollectChildren(DefaultView().root, list, kKindAll, true, false, nullptr, false);
}

// Returns false for a node without a parent or one its parent no longer lists. The node's own
// parent pointer stays set; DetachFromViews clears it afterwards.
bool TDBManager::RemoveNode(TDBNode& node, bool renumber)
{
    TDBNode* parent = node.parent;
    const int32_t slot = parent ? parent->SlotOf(&node) : -1;
    if (slot < 0)
        return false;
    parent->TakeOutSlot(slot);
    if (renumber && parent->RenumberFrom(false))
        parent->RenumberTree();
    return true;
}

void TDBManager::PurgeDeletedNodes(TDBNode& start, bool storePositions)
{
    const auto compact = [&](TDBNode& node) {
        // The slot advances only past a live child, because taking out an empty slot moves the
        // next child into it. From a, null, b, child a gets position 0, slot 1 is closed, and b
        // then gets position 1.
        for (int32_t slot = 0; slot < node.ChildCount();) {
            TDBNode* child = node.children[static_cast<size_t>(slot)];
            if (!child) {
                node.TakeOutSlot(slot);
                continue;
            }
            if (storePositions)
                if (TDBCategoryData* entry = GetEntry(child->id); entry && child->id >= 0)
                    entry->siblingPosition = slot;
            ++slot;
        }
    };
    // WalkBelow does not hand over the start node itself, so its list is compacted here.
    compact(start);
    WalkBelow(start, [&](TDBNode& node) {
        compact(node);
        return true;
    });
}

void TDBManager::TidyViews()
{
    for (size_t i = 0; i < views_.size(); ++i) {
        TDBNodeManagerItem& view = *views_[i];
        // Only the default view's order is the entries' stored order.
        PurgeDeletedNodes(view.root, i == 0);
        // Numbering follows the purge, so that it runs over lists without empty slots.
        view.RenumberAll();
    }
    // Nodes taken out but not settled are still in their lists.
    bool waiting = false;
    for (const auto& view : views_)
        waiting = waiting || !view->parentsHoldingTakenOut.empty();
    tidyKnown_ = !waiting;
    tidyCount_ = ChangeCount();
    // The purge of the default view has just stored every position, so none is stale any more.
    stalePositions_.clear();
}

// Spares a full tidying pass after a record was appended. It applies only if the views were tidy
// at the change count before the addition, and only if the record's node is the last child of its
// parent in the default view; in another place it would shift its siblings, so the tidy state is
// given up.
void TDBManager::KeepViewsTidyPastNewRecord(uint64_t before, const TDBCategoryData& entry)
{
    if (!ViewsTidyAt(before))
        return;
    TDBNode* parent = entry.node ? entry.node->parent : nullptr;
    if (!parent || parent->children.empty() || parent->children.back() != entry.node) {
        tidyKnown_ = false;
        return;
    }
    const int32_t slot = parent->ChildCount() - 1;
    // Each parent keeps the lowest slot whose stored position may be out of date. After records at
    // slots 4 and 5 the value stays 4, which covers both.
    auto [at, made] = stalePositions_.emplace(parent, slot);
    if (!made)
        at->second = std::min(at->second, slot);
    tidyCount_ = ChangeCount();
}

// The result has one element per view, at the view's index, and nullptr where the entry has no
// node. DetachFromViews and AttachInViews rely on that order.
std::vector<TDBNode*> TDBManager::NodesInViews(const TDBCategoryData& entry)
{
    std::vector<TDBNode*> nodes(views_.size(), nullptr);
    for (int32_t i = 0; i < ViewCount(); ++i) {
        TDBNode* node = FindNode(&entry, i);
        // A named view keeps top-level records directly below its root,
        // where the search by category key does not look.
        if (!node && !entry.isCategory)
            node = views_[static_cast<size_t>(i)]->root.FindChild(entry.id);
        nodes[static_cast<size_t>(i)] = node;
    }
    return nodes;
}

// Takes the nodes out but leaves the vector as it is, so the same one can be passed to
// AttachInViews. The result speaks for the default view alone.
bool TDBManager::DetachFromViews(const std::vector<TDBNode*>& nodes, bool renumber)
{
    bool inDefault = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        TDBNode* node = nodes[i];
        if (!node || node == &views_[i]->root)
            continue;
        const bool removed = RemoveNode(*node, renumber);
        if (i == 0)
            inDefault = removed;
        node->parent = nullptr;
    }
    return inDefault;
}

// A negative parentId means the root of each view. A view that lacks the parent or the node is
// passed over, and the result is the slot in the default view, or -1 if nothing was inserted
// there.
int32_t TDBManager::AttachInViews(int32_t parentId, const std::vector<TDBNode*>& nodes, int32_t position,
                                  bool renumber)
{
    int32_t result = -1;
    const TDBCategoryData* parentEntry = GetEntry(parentId);
    for (size_t i = 0; i < nodes.size() && i < views_.size(); ++i) {
        TDBNodeManagerItem& view = *views_[i];
        TDBNode* parent = parentId < 0 ? &view.root : FindNode(parentEntry, static_cast<int32_t>(i));
        TDBNode* node = nodes[i];
        if (!parent || !node)
            continue;
        const int32_t slot = parent->InsertChild(node, position, renumber);
        if (slot >= 0)
            parent->RelinkSiblings(node, slot);
        if (i == 0)
            result = slot;
    }
    return result;
}

void TDBManager::RenumberInViews(int32_t id)
{
    const TDBCategoryData* entry = GetEntry(id);
    if (!entry)
        return;
    const std::vector<TDBNode*> nodes = NodesInViews(*entry);
    for (size_t i = 0; i < nodes.size(); ++i) {
        TDBNode* node = nodes[i];
        if (!node)
            continue;
        // When RenumberFrom reports true, numbering the node's surroundings is not enough and the
        // view is renumbered from its root.
        if (node->RenumberFrom(false))
            views_[i]->root.RenumberTree();
        node->UpdateDepth();
    }
}

// Visits parents before their children with a stack of its own, so a deep tree does not use up the
// call stack. The handle returned by the callback becomes the parent handle for the nodes below.
void TDBManager::WalkCategoryTree(TDBNode& start, intptr_t parentHandle, NodeCallback callback,
                                  intptr_t userValue, int32_t kind)
{
    if (!start.expanded && kind != kKindRecords)
        return;
    struct Frame {
        TDBNode* node;
        size_t slot;
        intptr_t handle;
    };
    std::vector<Frame> stack{{&start, 0, parentHandle}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.slot >= frame.node->children.size()) {
            stack.pop_back();
            continue;
        }
        // The slot moves on before anything is pushed, so the walk resumes at the next sibling.
        // The push below may move the stack's storage, so frame must not be used after it.
        TDBNode* child = frame.node->children[frame.slot++];
        if (!child)
            continue;
        // A child that is not reported passes its parent's handle on. With kKindRecords, the
        // records in a category under handle 7 are reported with 7 as well.
        intptr_t handle = frame.handle;
        const TDBCategoryData* entry = GetEntry(child->id);
        if (NodeKindFits(*child, kind) && !(entry && entry->temporary)) {
            if (callback)
                handle = callback(handle, child->id, child->depth, RunningNumber(*child, kind), userValue);
        }
        if ((child->expanded || kind == kKindRecords) && !child->children.empty())
            stack.push_back({child, 0, handle});
    }
}

void TDBManager::RebuildViews()
{
    ForgetViewsTidy();
    for (auto& view : views_)
        view->ClearNodes();
    std::vector<TDBCategoryData*> all = entries_.All();
    // These pointers lead to the nodes just cleared and must be reset before the entries are
    // inserted again.
    for (TDBCategoryData* entry : all)
        entry->node = nullptr;
    InsertIntoViews(all, false);
    for (auto& view : views_)
        view->RenumberAll();
}

} // namespace korvax
