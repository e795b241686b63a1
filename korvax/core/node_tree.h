#pragma once
// The tree of one view: one node per entry below the view's root, siblings in
// child slots (a slot may be empty). The default view (index 0) gives the
// order in which entries are walked and in which the position ids (first,
// last, next, previous) are resolved. Running numbers and renumbering, named
// views and compaction are added with the view functions.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvax {

class TDBManager;
struct TDBCategoryData;
struct TDBNodeManagerItem;

struct TDBNode {
    std::vector<TDBNode*> children;   // slots; nullptr = empty slot; not owned
    TDBNode* parent = nullptr;
    TDBNode* nextSibling = nullptr;
    TDBNode* previousSibling = nullptr;
    TDBNodeManagerItem* view = nullptr;
    int32_t id = -1;
    int32_t categoryKey = -1;
    bool isCategory = false;
    bool expanded = false;
    int32_t depth = 0;
    int32_t recordNumber = -1;
    int32_t categoryNumber = -1;
    int32_t overallNumber = -1;
    bool removed = false;

    int32_t ChildCount() const { return static_cast<int32_t>(children.size()); }
    // First occupied slot at or after index + abs(offset).
    TDBNode* ChildFrom(int32_t index, int32_t offset) const;
    TDBNode* FirstChild() const { return ChildFrom(0, 0); }
    TDBNode* LastChild() const;
    bool HasChildren() const { return FirstChild() != nullptr; }

    // Places a child at a slot (-1 appends; empty slots fill the gap; an
    // occupied slot makes room). Gives the slot, or -1.
    int32_t InsertChild(TDBNode* child, int32_t position);
    // Links the node in the given slot with its nearest occupied neighbours.
    void RelinkSiblings(TDBNode* node, int32_t position);

    TDBNode* LastShownDescendant();
    TDBNode* NextNode(bool tree, bool wrap);
    TDBNode* PreviousNode(bool tree, bool wrap);
    // True when this node or one below it has the id.
    bool HasDescendant(int32_t id) const;
};

// One view of the database.
struct TDBNodeManagerItem {
    TDBNodeManagerItem();
    TDBNodeManagerItem(const TDBNodeManagerItem&) = delete;
    TDBNodeManagerItem& operator=(const TDBNodeManagerItem&) = delete;

    int32_t startId = -2;
    std::string name;
    int32_t kind = 3;   // 3 all, 1 categories, 2 records
    std::map<int32_t, TDBNode*> searchTree;   // category nodes by category key
    TDBNode root;
    std::vector<std::unique_ptr<TDBNode>> nodes;

    // Places pending entries into this view; the list is emptied. Entries
    // whose category is pending wait for a later pass.
    void InsertEntries(std::vector<TDBCategoryData*>& pending, TDBManager& db, int32_t viewIndex);

private:
    TDBNode* MakeNode(int32_t id, int32_t categoryKey, bool isCategory, bool expanded);
    void Place(TDBNode* parent, TDBNode* node, int32_t position);
};

} // namespace korvax
