/*
 * Turns a move request into a parent and a slot, then takes the entry's nodes out of the views and
 * attaches them there. A one-step request first walks the tree order to find its target; an
 * explicit target goes straight to MoveOnto, which carries out both sorts of move. The checks come
 * before the first change, so a refusal by them leaves the tree as it was. MoveOnto and
 * MoveOneStep take the moving entry's id as it is; only MoveChild resolves it.
 */
#include "korvax/views/tree_moves.h"

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/notification.h"

namespace korvax {

namespace {


bool SortFits(const TDBNode& node, int32_t kind)
{
    // A kind that is neither all nor categories counts as records here.
    return kind == kKindAll || (kind == kKindCategories) == node.isCategory;
}

// From a node in tree order without wrapping to the first node of the kind
// (the node itself when it fits); nullptr when none.
TDBNode* FirstOfKind(TDBNode* node, int32_t kind, bool forward, int64_t limit)
{
    // Nodes with a negative id are stepped over; the limit ends the walk even if the steps never
    // run out.
    for (int64_t steps = 0; node && steps <= limit; ++steps) {
        if (node->id >= 0 && SortFits(*node, kind))
            return node;
        node = forward ? node->NextNode(true, false) : node->PreviousNode(true, false);
    }
    return nullptr;
}

bool HasData(TDBManager& db, const TDBCategoryData* entry)
{
    return entry && db.GetRecordData(entry->dataKey);
}

} // namespace

Outcome MoveOnto(TDBManager& db, int32_t id, int32_t targetId, MovePlacement placement, bool finish)
{
    if (targetId == id || id < 0)
        return Outcome::Refused();
    TDBCategoryData* entry = db.GetEntry(id);
    TDBNode* node = db.FindNode(entry, 0);
    const TDBCategoryData* targetEntry = db.GetEntry(targetId);
    TDBNode* target = db.FindNode(targetEntry, 0);
    // The root is exempt from the data check as a target, but not as the moving entry.
    if (!node || !HasData(db, entry) || !target || (targetId != kIdRoot && !HasData(db, targetEntry)))
        return Outcome::Refused(kErrorCursor);
    // Attaching a category below itself would cut its branch off from the root.
    if (entry->isCategory && node->IsAncestorOf(target))
        return Outcome::Refused();
    TDBNode* oldParent = node->parent;
    const int32_t oldSlot = oldParent ? oldParent->SlotOf(node) : -1;
    if (oldSlot < 0)
        return Outcome::Refused(kErrorCursor);
    TDBNode* targetParent = target->parent;
    // Read while the moving entry is still attached: with siblings A and B, moving A onto record B
    // gives position 1, not 0.
    const int32_t targetSlot = targetParent ? targetParent->SlotOf(target) : 0;

    TDBNode* newParent = target;
    int32_t position = 0;
    if (placement == MovePlacement::EndOfTopLevel) {
        newParent = &db.DefaultView().root;
        position = -1;
    } else if (placement == MovePlacement::StepOut || !target->isCategory) {
        newParent = targetParent;
        position = targetSlot;
    }
    // A target without a parent has no slot to step out to.
    if (!newParent)
        return Outcome::Refused(kErrorCursor);

    TDBCategoryDef* def = entry->isCategory ? db.GetCategoryDef(entry->categoryKey) : nullptr;
    const std::vector<TDBNode*> nodes = db.NodesInViews(*entry);
    db.MarkModified();
    db.DetachFromViews(nodes, false);
    if (def)
        def->parentKey = -1;
    if (db.AttachInViews(newParent->id, nodes, position, false) < 0) {
        // Never leave the entry outside the tree: back to its old place.
        db.AttachInViews(oldParent->id, nodes, oldSlot, false);
        // The rollback tidies even without finish.
        db.TidyViews();
        return Outcome::Refused(kErrorCursor);
    }
    db.SetParentKey(*entry, newParent->categoryKey, nodes);
    if (!finish)
        return Outcome::Done();
    // Views and current entry are settled before the host is notified, so its handlers meet the
    // finished move.
    db.TidyViews();
    db.SetCurrentEntry(id);
    db.Notify(kNotifyTreeChanged, id, kNotifyNoValue);
    db.Notify(kNotifyCurrentChanged, id, kNotifyNoValue);
    return Outcome::Done();
}

Outcome MoveOneStep(TDBManager& db, int32_t id, bool down, int32_t kind)
{
    const TDBCategoryData* entry = db.GetEntry(id);
    TDBNode* node = db.FindNode(entry, 0);
    if (!node || !HasData(db, entry))
        return Outcome::Refused(kErrorCursor);
    const int64_t limit = static_cast<int64_t>(db.EntryCount()) + 2;
    TDBNode* first = db.FindNode(db.GetEntry(db.ResolveId(kIdFirst)), 0);
    TDBNode* last = db.FindNode(db.GetEntry(db.ResolveId(kIdLast)), 0);
    if (kind == kKindCategories || kind == kKindRecords) {
        first = FirstOfKind(first, kind, true, limit);
        last = FirstOfKind(last, kind, false, limit);
        if (!first || !last)
            return Outcome::Refused();
    }

    // One entry of the kind further with wrapping, over what lies below the
    // moving entry; the round is bounded as backward steps skip closed
    // categories and need not come back.
    TDBNode* target = node;
    for (int64_t steps = 0;; ++steps) {
        target = down ? target->NextNode(true, true) : target->PreviousNode(true, true);
        // Coming back to the start means there is no other entry of the kind to step past.
        if (!target || target == node || steps > limit)
            return Outcome::Refused();
        if (node->IsAncestorOf(target) || (kind != kKindAll && !SortFits(*target, kind)))
            continue;
        break;
    }

    if (!down && node == first)
        return MoveOnto(db, id, kIdRoot, MovePlacement::EndOfTopLevel, true);
    if (down && node == last) {
        // A nested last entry goes to the end of the top level; one already directly below the
        // root wraps to the front.
        const bool topLevel = node->parent && !node->parent->parent;
        return MoveOnto(db, id, kIdRoot, topLevel ? MovePlacement::Onto : MovePlacement::EndOfTopLevel, true);
    }
    // Leaving a parent takes a step of its own. With categories A, holding only X, and B below the
    // root, X moving down takes B's slot between them instead of entering B; moving up, it takes
    // A's slot, ahead of A.
    const bool stepOut = down ? node->parent && node->parent->LastChild() == node
                              : node->parent == target && target->FirstChild() == node;
    return MoveOnto(db, id, target->id, stepOut ? MovePlacement::StepOut : MovePlacement::Onto, true);
}

Outcome MoveChild(TDBManager& db, int32_t id, int32_t target, int32_t kind)
{
    id = db.ResolveId(id);
    if (id == kIdNone)
        return Outcome::Refused(kErrorCursor);
    // Tested on the raw value, before resolving would replace it with an entry's id.
    if (target == kIdNext || target == kIdPrevious)
        return MoveOneStep(db, id, target == kIdNext, kind);
    target = db.ResolveId(target);
    if (target == kIdNone)
        return Outcome::Refused(kErrorCursor);
    return MoveOnto(db, id, target, MovePlacement::Onto, true);
}

} // namespace korvax
