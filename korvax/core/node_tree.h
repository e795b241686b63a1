#pragma once
// The tree of one view: one node per entry below the view's root, siblings in
// child slots (a slot may be empty). The default view (index 0) gives the
// order in which entries are walked and in which the position ids (first,
// last, next, previous) are resolved. Each node carries three running
// numbers that hosts show as row numbers; they count only what is shown.
//
// Trees come from stored parent keys, so nothing here recurses: every walk
// keeps its own stack.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvax/base/small_block_heap.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;
struct TDBCategoryData;
struct TDBNodeManagerItem;

// What a view shows: categories, records or both.
constexpr int32_t kKindCategories = KORVAX_KIND_CATEGORIES;
constexpr int32_t kKindRecords = KORVAX_KIND_RECORDS;
constexpr int32_t kKindAll = KORVAX_KIND_ALL;

// The three running counters of a renumbering pass.
struct TRunningCounters {
    int32_t record = -1;
    int32_t category = -1;
    int32_t overall = -1;
};

struct TDBNode : TSmallBlockObject {
    // What a walk over the children reads comes first, in one cache line.
    std::vector<TDBNode*> children;   // slots; nullptr = empty slot; not owned
    int32_t id = -1;
    bool isCategory = false;          // always that of the entry
    // False once the entry is known to be kept: an entry is temporary only
    // from its making until its first value, so a node made for a kept
    // entry never looks at the entry's flag (walks clear it on the way).
    bool mayBeTemporary = false;
    bool expanded = false;
    TDBNode* parent = nullptr;
    TDBNode* nextSibling = nullptr;
    TDBNode* previousSibling = nullptr;
    TDBNodeManagerItem* view = nullptr;
    int32_t categoryKey = -1;
    int32_t depth = 0;
    int32_t recordNumber = -1;
    int32_t categoryNumber = -1;
    int32_t overallNumber = -1;
    bool removed = false;
    // Some children are removed and out of the sibling links but still fill
    // their slots until the view settles (TDBNodeManagerItem::Settle).
    bool holdsTakenOut = false;

    int32_t ChildCount() const { return static_cast<int32_t>(children.size()); }
    // First occupied slot at or after index + abs(offset).
    TDBNode* ChildFrom(int32_t index, int32_t offset) const;
    TDBNode* FirstChild() const { return ChildFrom(0, 0); }
    TDBNode* LastChild() const;
    bool HasChildren() const { return FirstChild() != nullptr; }
    // First child with the id, its slot in position (when given); nullptr
    // when none.
    TDBNode* FindChild(int32_t id, int32_t* position = nullptr) const;
    // Slot of a child node, -1 when this node does not hold it.
    int32_t SlotOf(const TDBNode* child) const;
    TDBNode* Root();
    // The ancestor (or this node) whose parent is a view's root; nullptr for
    // the root and for a node that hangs in no view.
    TDBNode* TopLevelAncestor();
    // Children are walked and numbered only below an open category, except
    // in a view of records.
    bool ShowsChildren() const;
    int32_t ViewKind() const;

    // Places a child at a slot (-1 appends; empty slots fill the gap; an
    // occupied slot makes room). With renumber the depths below the child
    // and the running numbers follow. Gives the slot, or -1.
    int32_t InsertChild(TDBNode* child, int32_t position, bool renumber = false);
    // Links the node in the given slot with its nearest occupied neighbours;
    // a nullptr node only links the two neighbours with each other.
    void RelinkSiblings(TDBNode* node, int32_t position);
    // Takes a slot out of the list (later slots move down) and relinks.
    void TakeOutSlot(int32_t position);
    // Links every occupied slot from the given one on with its nearest
    // occupied neighbours, in one pass over that part of the list.
    void RelinkChildren(int32_t from = 0);

    // Depth of every node below = parent depth + 1.
    void UpdateDepth();
    // Numbers the shown nodes below this one with the counters; nodes marked
    // removed are taken out of their lists on the way.
    void Renumber(TRunningCounters& counters);
    // Numbers the whole tree this node stands in, counters from -1.
    void RenumberTree();
    // Renumbers from the top-level node before this node's top-level
    // ancestor onwards; true when only a full renumbering will do.
    bool RenumberFrom(bool atTop);
    // Occupied child slots of the view's kind; 0 for a closed category when
    // visibleOnly (except in a view of records).
    int32_t CountShownChildren(bool visibleOnly) const;

    TDBNode* LastShownDescendant();
    TDBNode* NextNode(bool tree, bool wrap);
    TDBNode* PreviousNode(bool tree, bool wrap);
    // True when PreviousNode(true, true) would look into a child list that
    // still holds taken-out nodes, so that its answer needs a settled view.
    bool PreviousNodeMeetsTakenOut() const;
    // True when this node or one below it has the id.
    bool HasDescendant(int32_t id) const;
    // True when the node lies below this one (not this node itself).
    bool IsAncestorOf(const TDBNode* node) const;
};

// Calls visit(node) for every node below start (not start itself) in
// pre-order; visit answers whether to go into that node's children.
template <class Visit>
void WalkBelow(TDBNode& start, Visit&& visit)
{
    struct Frame {
        TDBNode* node;
        size_t slot;
    };
    std::vector<Frame> stack{{&start, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.slot >= frame.node->children.size()) {
            stack.pop_back();
            continue;
        }
        // Sibling nodes lie apart in memory: the one sixteen slots on is
        // fetched while this one is visited (a long list of records costs
        // what reading its nodes from memory costs).
        if (frame.slot + 16 < frame.node->children.size())
            __builtin_prefetch(frame.node->children[frame.slot + 16]);
        TDBNode* child = frame.node->children[frame.slot++];
        if (child && visit(*child) && !child->children.empty())
            stack.push_back({child, 0});
    }
}

// One view of the database.
struct TDBNodeManagerItem {
    TDBNodeManagerItem();
    TDBNodeManagerItem(const TDBNodeManagerItem&) = delete;
    TDBNodeManagerItem& operator=(const TDBNodeManagerItem&) = delete;

    int32_t startId = -2;
    std::string name;
    int32_t kind = kKindAll;
    std::map<int32_t, TDBNode*> searchTree;   // category nodes by category key
    TDBNode root;
    std::vector<std::unique_ptr<TDBNode>> nodes;

    // Deleting one entry after another would cost the size of its category
    // each time if every delete compacted the child list and renumbered the
    // view; instead the node leaves the sibling links at once and the rest
    // waits for the next look at the view (TDBManager::SettleViews).
    std::vector<TDBNode*> parentsHoldingTakenOut;
    // How many taken-out nodes each of those lists holds.
    std::unordered_map<TDBNode*, int32_t> takenOutCounts;
    bool renumberPending = false;

    // Places pending entries into this view; the list is emptied. Entries
    // whose category is pending wait for a later pass.
    void InsertEntries(std::vector<TDBCategoryData*>& pending, TDBManager& db, bool renumber,
                       int32_t viewIndex);
    // Full renumbering and depths from the root.
    void RenumberAll();
    // A removed node leaves its neighbours' sibling links; its slot stays
    // until Settle.
    void TakeOutLater(TDBNode& node);
    // Removed nodes out of the lists that hold them (their parent cleared,
    // every sibling link there renewed), then the full renumbering when one
    // is pending: the view as if each delete had done this at once.
    void Settle();
    // Settle and the tidying pass together, for a view that was tidy (as
    // TDBManager::TidyViews leaves it) before record nodes were taken out:
    // each list is compacted and relinked from its first taken-out slot on,
    // the default view's stored positions are given from there on and from
    // each noted slot of stalePositions on, and the running numbers follow
    // from the first top-level node that can have changed. The view is then
    // the one both full passes give, for the cost of what changed.
    void SettleTidy(TDBManager& db, const std::unordered_map<TDBNode*, int32_t>* stalePositions);
    // Numbers the top-level nodes from the slot on (with what they show),
    // going on from the numbers of the last node shown before it.
    void RenumberFromTopLevel(int32_t slot);
    // Every node freed, the root without children.
    void ClearNodes();

private:
    TDBNode* MakeNode(int32_t id, int32_t categoryKey, bool isCategory, bool expanded);
    void Place(TDBNode* parent, TDBNode* node, int32_t position, bool renumber);
};

} // namespace korvax
