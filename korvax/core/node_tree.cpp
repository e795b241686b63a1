/*
 * Builds and maintains the node tree of a view, its child slots, sibling links, depths and three
 * running numbers. Entries come in through InsertEntries, which makes a node, puts it in a slot
 * and then links it with its neighbours; child slots are the primary order, and the sibling links
 * repeat it without the gaps. Deletion has two steps: TakeOutLater unlinks a node and notes its
 * parent, and Settle or SettleTidy later compacts the noted lists and brings the numbers up to
 * date. Between those steps slots and sibling links disagree, so code that reads slots can still
 * meet removed nodes. The view owns the nodes, and the pointers among them are plain references.
 */
#include "korvax/core/node_tree.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "korvax/core/db_manager.h"

namespace korvax {

// --- Slots --------------------------------------------------------------------

TDBNode* TDBNode::ChildFrom(int32_t index, int32_t offset) const
{
    // The sum is made in 64 bits, so neither a large index nor the absolute value of INT32_MIN
    // overflows. A negative start ends the loop at once and gives nullptr.
    for (int64_t i = static_cast<int64_t>(index) + std::abs(static_cast<int64_t>(offset));
         i >= 0 && i < ChildCount(); ++i) {
        if (children[static_cast<size_t>(i)])
            return children[static_cast<size_t>(i)];
    }
    return nullptr;
}

TDBNode* TDBNode::LastChild() const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

// The position is written only on a hit; a caller that gets nullptr finds its variable unchanged.
TDBNode* TDBNode::FindChild(int32_t wanted, int32_t* position) const
{
    for (int32_t i = 0; i < ChildCount(); ++i) {
        TDBNode* child = children[static_cast<size_t>(i)];
        if (child && child->id == wanted) {
            if (position)
                *position = i;
            return child;
        }
    }
    return nullptr;
}

int32_t TDBNode::SlotOf(const TDBNode* child) const
{
    for (int32_t i = 0; i < ChildCount(); ++i)
        if (children[static_cast<size_t>(i)] == child)
            return i;
    return -1;
}

// For a subtree that was cut out of its view this is the topmost node of that subtree, not the
// view's root.
TDBNode* TDBNode::Root()
{
    TDBNode* node = this;
    while (node->parent)
        node = node->parent;
    return node;
}

TDBNode* TDBNode::TopLevelAncestor()
{
    // The root has no parent, and the loop below reads the parent's parent, so this test has to
    // come first.
    if (!parent)
        return nullptr;
    TDBNode* node = this;
    while (node->parent->parent)
        node = node->parent;
    // A subtree cut out of its view ends at a node that is not a view root.
    return node->parent->id == -2 && node->parent->view && node->parent == &node->parent->view->root
        ? node : nullptr;
}

int32_t TDBNode::ViewKind() const
{
    return view ? view->kind : kKindAll;
}

bool TDBNode::ShowsChildren() const
{
    return expanded || ViewKind() == kKindRecords;
}

// Sets slot, parent and depth but no sibling links; Place calls RelinkSiblings with the returned
// slot for that. Without renumber the depths below the child keep their old values until a later
// UpdateDepth.
int32_t TDBNode::InsertChild(TDBNode* child, int32_t position, bool renumber)
{
    NoteDataChange();
    if (!child || child == this || !isCategory)
        return -1;
    child->parent = this;
    child->depth = depth + 1;
    if (renumber)
        child->UpdateDepth();
    int32_t slot = position;
    if (position < 0) {
        children.push_back(child);
        slot = ChildCount() - 1;
    } else {
        // With three slots and position 5 the list grows to six: slots 3 and 4 stay empty and the
        // child takes 5. An occupied slot instead pushes its node and the later ones up by one.
        if (position >= ChildCount())
            children.resize(static_cast<size_t>(position) + 1, nullptr);
        if (children[static_cast<size_t>(position)])
            children.insert(children.begin() + position, child);
        else
            children[static_cast<size_t>(position)] = child;
    }
    if (renumber) {
        // Only a child put directly below a parentless node and into its last slot lets
        // RenumberFrom look at the last slot alone.
        const bool atTop = !parent && (position < 0 || slot == ChildCount() - 1);
        if (child->RenumberFrom(atTop))
            RenumberTree();
    }
    return slot;
}

void TDBNode::RelinkSiblings(TDBNode* node, int32_t position)
{
    NoteDataChange();
    TDBNode* before = nullptr;
    // The position may lie past the end of the list, so the search starts from the last slot at
    // the latest.
    for (int32_t i = std::min(position, ChildCount()) - 1; i >= 0 && !before; --i)
        before = children[static_cast<size_t>(i)];
    TDBNode* after = nullptr;
    for (int32_t i = position + 1; i < ChildCount() && !after; ++i)
        after = children[static_cast<size_t>(i)];
    if (node) {
        node->previousSibling = before;
        node->nextSibling = after;
    }
    // With no node in the slot the two neighbours are joined to each other; a missing neighbour on
    // one side leaves a nullptr link on the other.
    if (before)
        before->nextSibling = node ? node : after;
    if (after)
        after->previousSibling = node ? node : before;
}

void TDBNode::TakeOutSlot(int32_t position)
{
    NoteDataChange();
    if (position < 0 || position >= ChildCount())
        return;
    children.erase(children.begin() + position);
    // After the erase the next node stands at the same position, and linking it also repairs the
    // node before the gap. When the last slot went, nullptr is passed and the new last node loses
    // its next link.
    RelinkSiblings(position < ChildCount() ? children[static_cast<size_t>(position)] : nullptr, position);
}

void TDBNode::RelinkChildren(int32_t from)
{
    NoteDataChange();
    TDBNode* before = nullptr;
    // The nearest occupied slot before the start is picked up first, so the renewed part joins the
    // untouched part.
    for (int32_t i = std::min(from, ChildCount()) - 1; i >= 0 && !before; --i)
        before = children[static_cast<size_t>(i)];
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < children.size(); ++i) {
        TDBNode* child = children[i];
        if (!child)
            continue;
        child->previousSibling = before;
        if (before)
            before->nextSibling = child;
        before = child;
    }
    // The last occupied node may still point to a node that has left the list, so its next link is
    // ended here.
    if (before)
        before->nextSibling = nullptr;
}

// --- Depths and running numbers -----------------------------------------------

void TDBNode::UpdateDepth()
{
    // The walk visits a parent before its children, so the parent's depth is already the new one
    // when it is read.
    WalkBelow(*this, [](TDBNode& node) {
        node.depth = node.parent->depth + 1;
        return true;
    });
}

namespace {

// Each node stores all three counters, also the one it did not advance, so numbering can go on
// later from any numbered node. From the start values a first category gets category 0, overall 0,
// record -1, and a record below it record 0, overall 1, category 0. Overall therefore equals
// record plus category plus 1.
void NumberNode(TDBNode& node, TRunningCounters& counters)
{
    if (node.isCategory) {
        node.categoryNumber = ++counters.category;
        node.overallNumber = ++counters.overall;
        node.recordNumber = counters.record;
    } else {
        node.recordNumber = ++counters.record;
        node.overallNumber = ++counters.overall;
        node.categoryNumber = counters.category;
    }
}

} // namespace

void TDBNode::Renumber(TRunningCounters& counters)
{
    // A closed category leaves the counters as they are, so the node after it goes on directly
    // from the category's own numbers.
    if (!ShowsChildren())
        return;
    struct Frame {
        TDBNode* node;
        int32_t slot;
    };
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        TDBNode* node = stack.back().node;
        const int32_t slot = stack.back().slot;
        if (slot >= node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        TDBNode* child = node->children[static_cast<size_t>(slot)];
        if (!child) {
            ++stack.back().slot;
            continue;
        }
        // The slot is not advanced here: the erase moves the next child into it, and stepping on
        // would skip that child.
        if (child->removed) {
            node->TakeOutSlot(slot);
            continue;
        }
        // The step is taken before the push, because the push may move the stack's storage and the
        // frame must resume at the next child.
        ++stack.back().slot;
        NumberNode(*child, counters);
        if (child->ShowsChildren() && !child->children.empty())
            stack.push_back({child, 0});
    }
}

void TDBNode::RenumberTree()
{
    TRunningCounters counters;
    Root()->Renumber(counters);
}

// Goes on from the numbers of the top-level node just before the changed one, which must be
// current. It answers true when there is no such starting point: no top-level ancestor, a single
// slot, the first slot, or an empty slot before.
bool TDBNode::RenumberFrom(bool atTop)
{
    TDBNode* top = TopLevelAncestor();
    if (!top)
        return true;
    TDBNode* root = top->parent;
    if (root->ChildCount() <= 1)
        return true;
    int32_t found = -1;
    for (int32_t i = atTop ? root->ChildCount() - 1 : 1; i < root->ChildCount(); ++i) {
        if (root->children[static_cast<size_t>(i)] == top) {
            found = i;
            break;
        }
    }
    if (found < 1 || !root->children[static_cast<size_t>(found - 1)])
        return true;
    TDBNode* before = root->children[static_cast<size_t>(found - 1)];
    // If the node before is a closed category with record 4, category 1 and overall 6, a record
    // after it gets record 5, category 1 and overall 7. If it is open, its children are numbered
    // first and move the counters on.
    TRunningCounters counters{before->recordNumber, before->categoryNumber, before->overallNumber};
    before->Renumber(counters);
    for (int32_t i = found; i < root->ChildCount(); ++i) {
        TDBNode* node = root->children[static_cast<size_t>(i)];
        if (!node)
            continue;
        NumberNode(*node, counters);
        node->Renumber(counters);
    }
    return false;
}

int32_t TDBNode::CountShownChildren(bool visibleOnly) const
{
    if (visibleOnly && !ShowsChildren())
        return 0;
    const int32_t kind = ViewKind();
    int32_t count = 0;
    for (const TDBNode* child : children) {
        if (!child)
            continue;
        if (kind == kKindAll || (kind == kKindCategories && child->isCategory)
            || (kind == kKindRecords && !child->isCategory))
            ++count;
    }
    return count;
}

// --- Tree order ---------------------------------------------------------------

TDBNode* TDBNode::LastShownDescendant()
{
    // Goes down only through open nodes, by the expanded flag alone; a closed node is itself the
    // answer, even in a view of records.
    TDBNode* node = this;
    while (node->expanded && node->HasChildren())
        node = node->LastChild();
    return node;
}

TDBNode* TDBNode::NextNode(bool tree, bool wrap)
{
    if (tree) {
        // The expanded flag is not looked at, so the children of a closed category are walked too.
        if (isCategory && HasChildren())
            return FirstChild();
        // At the end of a child list the climb looks for the nearest ancestor with a next sibling,
        // which is where pre-order goes on.
        for (TDBNode* node = this; node; node = node->parent)
            if (node->nextSibling)
                return node->nextSibling;
        if (!wrap)
            return nullptr;
        return Root()->FirstChild();
    }
    if (nextSibling)
        return nextSibling;
    return wrap && parent ? parent->FirstChild() : nullptr;
}

TDBNode* TDBNode::PreviousNode(bool tree, bool wrap)
{
    if (previousSibling) {
        if (tree && previousSibling->isCategory && previousSibling->HasChildren())
            return previousSibling->LastShownDescendant();
        return previousSibling;
    }
    // A first child is preceded by its parent, but the root is never given as an answer; at the
    // top level only wrapping goes on.
    if (parent && parent->parent)
        return parent;
    if (!wrap || !parent)
        return nullptr;
    return tree ? parent->LastShownDescendant() : parent->LastChild();
}

bool TDBNode::PreviousNodeMeetsTakenOut() const
{
    // The same path as PreviousNode(true, true), looking only at whether a
    // child list it reads still holds taken-out nodes.
    const TDBNode* from = nullptr;
    if (previousSibling) {
        if (!previousSibling->isCategory)
            return false;
        // This is asked before HasChildren, because taken-out nodes still fill their slots and
        // would count as children.
        if (previousSibling->holdsTakenOut)
            return true;
        if (!previousSibling->HasChildren())
            return false;
        from = previousSibling;
    } else if (!parent || parent->parent) {
        // The answer is then the parent itself or nothing, and no child list is read.
        return false;
    } else {
        from = parent;
    }
    for (const TDBNode* node = from; node->expanded;) {
        if (node->holdsTakenOut)
            return true;
        if (!node->HasChildren())
            return false;
        node = node->LastChild();
    }
    return false;
}

bool TDBNode::HasDescendant(int32_t wanted) const
{
    if (id == wanted)
        return true;
    bool found = false;
    // The cast only serves the walk's signature; the visitor changes nothing. A hit stops further
    // descent, while the siblings still on the walk's stack are passed over.
    WalkBelow(const_cast<TDBNode&>(*this), [&](TDBNode& node) {
        found = found || node.id == wanted;
        return !found;
    });
    return found;
}

bool TDBNode::IsAncestorOf(const TDBNode* node) const
{
    for (const TDBNode* at = node ? node->parent : nullptr; at; at = at->parent)
        if (at == this)
            return true;
    return false;
}

// --- The view -----------------------------------------------------------------

TDBNodeManagerItem::TDBNodeManagerItem()
{
    // TopLevelAncestor recognises a view's root by this id together with its address. The depth of
    // -1 gives top-level nodes depth 0.
    root.id = -2;
    root.categoryKey = -2;
    root.isCategory = true;
    root.expanded = false;
    root.depth = -1;
    root.view = this;
    nodes.reserve(1001);
}

TDBNode* TDBNodeManagerItem::MakeNode(int32_t id, int32_t categoryKey, bool isCategory, bool expanded)
{
    NoteDataChange();
    auto node = std::make_unique<TDBNode>();
    node->id = id;
    node->categoryKey = categoryKey;
    node->isCategory = isCategory;
    node->expanded = expanded;
    node->view = this;
    // Growth of the list moves the owning pointers, not the nodes, so the plain pointer returned
    // stays good until ClearNodes.
    nodes.push_back(std::move(node));
    return nodes.back().get();
}

void TDBNodeManagerItem::Place(TDBNode* parent, TDBNode* node, int32_t position, bool renumber)
{
    NoteDataChange();
    const int32_t slot = parent->InsertChild(node, position, renumber);
    if (slot >= 0)
        parent->RelinkSiblings(node, slot);
}

void TDBNodeManagerItem::RenumberAll()
{
    TRunningCounters counters;
    root.Renumber(counters);
    // The depths need a pass of their own, since numbering does not enter closed categories.
    root.UpdateDepth();
}

// The caller has to mark the node removed as well, since the later compaction goes by that flag.
// With siblings A, B, C, taking out B links A and C with each other while B keeps its slot and its
// parent.
void TDBNodeManagerItem::TakeOutLater(TDBNode& node)
{
    NoteDataChange();
    TDBNode* parent = node.parent;
    if (!parent)
        return;
    // Links are only rewritten where they still lead through this node.
    TDBNode* before = node.previousSibling;
    TDBNode* after = node.nextSibling;
    if (before && before->nextSibling == &node)
        before->nextSibling = after;
    if (after && after->previousSibling == &node)
        after->previousSibling = before;
    // The flag keeps a parent from being listed twice; the count tells SettleTidy how many nodes
    // to look for.
    if (!parent->holdsTakenOut) {
        parent->holdsTakenOut = true;
        parentsHoldingTakenOut.push_back(parent);
    }
    ++takenOutCounts[parent];
}

void TDBNodeManagerItem::Settle()
{
    NoteDataChange();
    for (TDBNode* parent : parentsHoldingTakenOut) {
        auto& slots = parent->children;
        for (TDBNode* child : slots)
            if (child && child->removed)
                child->parent = nullptr;
        // Empty slots are kept, as only marked nodes are erased. The nodes themselves stay in the
        // view's list of nodes and are not freed here.
        slots.erase(std::remove_if(slots.begin(), slots.end(),
                                   [](const TDBNode* child) { return child && child->removed; }),
                    slots.end());
        parent->RelinkChildren();
        parent->holdsTakenOut = false;
    }
    parentsHoldingTakenOut.clear();
    takenOutCounts.clear();
    if (renumberPending) {
        renumberPending = false;
        RenumberAll();
    }
}

void TDBNodeManagerItem::SettleTidy(TDBManager& db, const std::unordered_map<TDBNode*, int32_t>* stalePositions)
{
    NoteDataChange();
    constexpr int32_t kNone = INT32_MAX;
    int32_t renumberFrom = kNone;
    std::unordered_map<TDBNode*, int32_t> positionsFrom;
    if (stalePositions)
        positionsFrom = *stalePositions;
    for (TDBNode* parent : parentsHoldingTakenOut) {
        auto& slots = parent->children;
        // The taken-out nodes are found from the end of the list, where a
        // run of deletes mostly takes them: the rest is not looked at.
        int32_t left = takenOutCounts[parent];
        // In a list of 1000 with slots 997 and 999 taken out, the search reads 999, 998 and 997,
        // then stops with 997 as the first slot to compact. With nothing found it stays at the end
        // of the list.
        int32_t first = parent->ChildCount();
        for (int32_t i = first - 1; i >= 0 && left > 0; --i) {
            TDBNode* child = slots[static_cast<size_t>(i)];
            if (child && child->removed) {
                child->parent = nullptr;
                first = i;
                --left;
            }
        }
        slots.erase(std::remove_if(slots.begin() + first, slots.end(),
                                   [](const TDBNode* child) { return child && child->removed; }),
                    slots.end());
        // The links before the first slot lead past no taken-out node.
        parent->RelinkChildren(first);
        parent->holdsTakenOut = false;

        if (stalePositions) {
            // A list may already have a noted slot; the lower of the two is kept, so that both
            // changes are covered.
            auto [at, made] = positionsFrom.emplace(parent, first);
            if (!made)
                at->second = std::min(at->second, first);
        }
        int32_t top = first;
        if (parent != &root) {
            TDBNode* ancestor = parent->TopLevelAncestor();
            // The root's own list may be compacted after this slot is read. That does no harm: any
            // slot that moves down lies behind the root's first taken-out slot, which enters the
            // same minimum.
            top = ancestor ? root.SlotOf(ancestor) : -1;
        }
        // A parent that hangs below no top-level node gives -1, which becomes 0 and renumbers from
        // the start.
        renumberFrom = std::min(renumberFrom, std::max(top, 0));
    }
    parentsHoldingTakenOut.clear();
    takenOutCounts.clear();
    renumberPending = false;

    // Runs after the loop above because only then are the slots final. Without stalePositions the
    // map is empty and no stored position is written.
    for (const auto& [parent, from] : positionsFrom)
        for (int32_t slot = std::max(from, 0); slot < parent->ChildCount(); ++slot) {
            const TDBNode* child = parent->children[static_cast<size_t>(slot)];
            if (!child || child->id < 0)
                continue;
            if (TDBCategoryData* entry = db.GetEntry(child->id))
                entry->siblingPosition = slot;
        }
    if (renumberFrom != kNone)
        RenumberFromTopLevel(renumberFrom);
}

void TDBNodeManagerItem::RenumberFromTopLevel(int32_t slot)
{
    NoteDataChange();
    if (!root.ShowsChildren())
        return;
    TRunningCounters counters;
    // Empty slots are passed over to find the nearest node before; with none, the counters keep
    // their start values of -1.
    for (int32_t i = std::min(slot, root.ChildCount()) - 1; i >= 0; --i) {
        TDBNode* last = root.children[static_cast<size_t>(i)];
        if (!last)
            continue;
        // The last node numbered before the slot holds the counters as its
        // numbering left them.
        while (last->ShowsChildren() && !last->children.empty()) {
            TDBNode* child = last->LastChild();
            // All child slots can be empty although the list is not; the node itself then holds
            // the latest counters.
            if (!child)
                break;
            last = child;
        }
        counters = {last->recordNumber, last->categoryNumber, last->overallNumber};
        break;
    }
    for (int32_t i = slot; i < root.ChildCount(); ++i) {
        TDBNode* node = root.children[static_cast<size_t>(i)];
        if (!node)
            continue;
        NumberNode(*node, counters);
        node->Renumber(counters);
    }
}

void TDBNodeManagerItem::ClearNodes()
{
    NoteDataChange();
    // The nodes that waited to leave their lists go with the rest.
    parentsHoldingTakenOut.clear();
    // The counts and the list above refer to nodes by plain pointers, so they are emptied before
    // the nodes are freed.
    takenOutCounts.clear();
    renumberPending = false;
    // The root is a member of the view and outlives the clearing, so its flag has to be reset by
    // hand.
    root.holdsTakenOut = false;
    root.children.clear();
    searchTree.clear();
    nodes.clear();
}

// Works in passes: an entry whose parent is still pending is kept for the next pass, the others
// are placed at once. A category registered in searchTree can be found by later entries of the
// same pass.
void TDBNodeManagerItem::InsertEntries(std::vector<TDBCategoryData*>& pending, TDBManager& db, bool renumber,
                                       int32_t viewIndex)
{
    // Pending categories with a definition, by key, so that "is my parent
    // still to come" is answered without a pass over the whole batch.
    std::unordered_map<int32_t, int32_t> pendingCategories;
    for (const TDBCategoryData* entry : pending)
        if (entry->isCategory && db.GetCategoryDef(entry->categoryKey))
            ++pendingCategories[entry->categoryKey];
    // An entry does not count as its own pending parent: a category with key 7 and parent key 7
    // finds a count of 1, less itself 0, and goes to the top level instead of waiting.
    const auto pendingOther = [&](int32_t key, const TDBCategoryData* self) {
        const auto found = pendingCategories.find(key);
        int32_t count = found == pendingCategories.end() ? 0 : found->second;
        if (self && self->isCategory && self->categoryKey == key && db.GetCategoryDef(key))
            --count;
        return count > 0;
    };
    // Each placed entry is taken off the count, so that nothing goes on waiting for a category
    // that has been dealt with.
    const auto leave = [&](const TDBCategoryData* entry) {
        if (!entry->isCategory)
            return;
        const auto found = pendingCategories.find(entry->categoryKey);
        if (found != pendingCategories.end() && db.GetCategoryDef(entry->categoryKey) && --found->second == 0)
            pendingCategories.erase(found);
    };

    // Parent keys that form a cycle (a damaged file) would keep categories
    // waiting for ever: after a pass that placed nothing, the first waiting
    // entry goes to the top level and the passes go on.
    bool forceOne = false;
    std::vector<TDBCategoryData*> waiting;
    while (!pending.empty()) {
        bool placedAny = false;
        waiting.clear();
        for (TDBCategoryData* entry : pending) {
            const auto found = searchTree.find(entry->categoryKey);
            TDBNode* node = nullptr;
            if (found != searchTree.end()) {
                // A second category entry with a key already in the tree gets no node, yet it
                // counts as placed and leaves the batch.
                if (!entry->isCategory) {
                    const TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
                    // Without a definition the node carries category key -1, whatever key the
                    // entry holds.
                    node = MakeNode(entry->id, def ? entry->categoryKey : -1, false, def && def->expanded);
                    Place(found->second, node, entry->siblingPosition, renumber);
                }
            } else if (entry->isCategory) {
                const TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
                const int32_t parentKey = def ? def->parentKey : -1;
                TDBNode* parentNode = &root;
                if (parentKey != -1) {
                    const auto parentFound = searchTree.find(parentKey);
                    if (parentFound != searchTree.end()) {
                        parentNode = parentFound->second;
                    } else if (pendingOther(parentKey, entry)) {
                        // With category 5 below 6 and 6 below 5, the first pass places neither.
                        // The second puts 5 at the top level, and 6 then finds 5 in searchTree and
                        // goes below it.
                        if (!forceOne) {
                            waiting.push_back(entry);
                            continue;
                        }
                        forceOne = false;
                    }
                }
                node = MakeNode(entry->id, entry->categoryKey, true, def && def->expanded);
                Place(parentNode, node, entry->siblingPosition, renumber);
                searchTree.emplace(entry->categoryKey, node);
            } else {
                // Records are not forced: the category they wait for is placed or forced itself,
                // and that ends their wait.
                if (pendingOther(entry->categoryKey, nullptr)) {
                    waiting.push_back(entry);
                    continue;
                }
                const TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
                node = MakeNode(entry->id, def ? entry->categoryKey : -1, false, def && def->expanded);
                Place(&root, node, entry->siblingPosition, renumber);
            }
            if (node)
                node->mayBeTemporary = entry->temporary;
            // Only the default view is recorded in the entry; nodes of other views are not
            // reachable from it this way.
            if (node && viewIndex == 0)
                entry->node = node;
            leave(entry);
            placedAny = true;
        }
        // The waiting entries keep their order for the next pass, and the swap lets both lists
        // reuse their storage.
        pending.swap(waiting);
        if (!placedAny)
            forceOne = true;
    }
}

} // namespace korvax
