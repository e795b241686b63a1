// Renaming an entry and re-placing its node (KORVAX_SetCategoryInfo).

#include <utility>

#include "korvax/core/db_manager.h"

namespace korvax {

// The text is not kept on the entry itself: a category's name is reached through categoryKey, a
// record's title through dataKey. bothTexts matters for categories only. A null text, unknown id
// or missing definition or record gives false with nothing written.
bool TDBManager::SetEntryName(int32_t id, const char* text, bool bothTexts)
{
    const TDBCategoryData* entry = GetEntry(id);
    if (!entry || !text)
        return false;
    if (entry->isCategory) {
        TDBCategoryDef* def = GetCategoryDef(entry->categoryKey);
        if (!def)
            return false;
        def->name = text;
        if (bothTexts)
            def->fallbackName = text;
        return true;
    }
    TDBRecordData* data = GetRecordData(entry->dataKey);
    if (!data)
        return false;
    data->title = text;
    return true;
}

// A category's categoryKey is its own key, so its parent goes into the definition. A record's
// categoryKey names the category holding it, so it is rewritten here and in each of its nodes.
void TDBManager::SetParentKey(TDBCategoryData& entry, int32_t parentKey, const std::vector<TDBNode*>& nodes)
{
    NoteDataChange();
    if (entry.isCategory) {
        if (TDBCategoryDef* def = GetCategoryDef(entry.categoryKey))
            def->parentKey = parentKey;
        return;
    }
    entry.categoryKey = parentKey;
    for (TDBNode* node : nodes)
        if (node)
            node->categoryKey = parentKey;
}

// Gives 1 for a move made or, with testOnly, possible; 0 when the node has no entry; a negative
// code when refused. position is both input and output.
int32_t TDBManager::MoveNode(TDBNode& node, TDBNode* target, int32_t moveType, int32_t& position,
                             bool testOnly)
{
    TDBCategoryData* entry = node.id >= 0 ? GetEntry(node.id) : nullptr;
    if (!entry)
        return 0;
    if (target && moveType == 1 && !target->isCategory)
        return -2;
    // Comparing ids also catches another node of the same entry. A node put below itself would
    // form a cycle.
    if (target && (target == &node || target->id == node.id || node.IsAncestorOf(target)))
        return -3;

    int32_t newKey = -1;
    // Type 2 takes the target's own slot: with the target at slot 3, position becomes 3 and the
    // target's parent becomes the destination. This happens even under testOnly.
    if (target && moveType == 2) {
        TDBNode* parent = target->parent;
        if (!parent)
            return -5;
        newKey = parent->categoryKey;
        position = parent->SlotOf(target);
        target = parent;
    } else if (target) {
        newKey = target->categoryKey;
    }
    TDBNode* oldParent = node.parent;
    if (!oldParent)
        return -5;
    const int32_t oldPosition = oldParent->SlotOf(&node);
    if (oldPosition < 0)
        return -6;
    if (!target)
        target = &DefaultView().root;
    if (testOnly)
        return 1;

    // Parents and slots are recorded before detaching, index for index with nodes, because the
    // rollback needs them.
    const std::vector<TDBNode*> nodes = NodesInViews(*entry);
    std::vector<std::pair<TDBNode*, int32_t>> oldPlaces;
    for (TDBNode* viewNode : nodes)
        oldPlaces.emplace_back(viewNode ? viewNode->parent : nullptr,
                               viewNode && viewNode->parent ? viewNode->parent->SlotOf(viewNode) : -1);
    DetachFromViews(nodes, true);
    const int32_t reached = AttachInViews(target->id, nodes, position, true);
    if (reached < 0) {
        // Back where it was, in every view that did not take it.
        for (size_t i = 0; i < nodes.size(); ++i) {
            auto [parent, slot] = oldPlaces[i];
            if (!nodes[i] || !parent || slot < 0)
                continue;
            // A view that had already accepted the node must release it before it can return to
            // its old slot.
            if (nodes[i]->parent)
                RemoveNode(*nodes[i], false);
            const int32_t placed = parent->InsertChild(nodes[i], slot, false);
            if (placed >= 0)
                parent->RelinkSiblings(nodes[i], placed);
        }
        for (auto& view : views_)
            view->RenumberAll();
        return -7;
    }
    position = reached;
    entry->siblingPosition = reached;
    // With reached 2, the entry now following at slot 3 gets siblingPosition 3.
    if (TDBNode* next = reached + 1 < target->ChildCount() ? target->children[static_cast<size_t>(reached + 1)]
                                                            : nullptr)
        if (TDBCategoryData* nextEntry = GetEntry(next->id); nextEntry && next->id >= 0)
            nextEntry->siblingPosition = reached + 1;

    // Keys change only after attaching succeeded, so a rolled-back move leaves them untouched.
    SetParentKey(*entry, newKey, nodes);
    RenumberInViews(target->id);
    return 1;
}

} // namespace korvax
