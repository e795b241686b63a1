#include "korvax/core/node_tree.h"

#include <cstdlib>

#include "korvax/core/db_manager.h"

namespace korvax {

TDBNode* TDBNode::ChildFrom(int32_t index, int32_t offset) const
{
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

int32_t TDBNode::InsertChild(TDBNode* child, int32_t position)
{
    if (!child || child == this || !isCategory)
        return -1;
    child->parent = this;
    child->depth = depth + 1;
    if (position < 0) {
        children.push_back(child);
        return ChildCount() - 1;
    }
    if (position >= ChildCount())
        children.resize(static_cast<size_t>(position) + 1, nullptr);
    if (children[static_cast<size_t>(position)])
        children.insert(children.begin() + position, child);
    else
        children[static_cast<size_t>(position)] = child;
    return position;
}

void TDBNode::RelinkSiblings(TDBNode* node, int32_t position)
{
    TDBNode* before = nullptr;
    for (int32_t i = position - 1; i >= 0 && !before; --i)
        before = children[static_cast<size_t>(i)];
    TDBNode* after = nullptr;
    for (int32_t i = position + 1; i < ChildCount() && !after; ++i)
        after = children[static_cast<size_t>(i)];
    if (node) {
        node->previousSibling = before;
        node->nextSibling = after;
    }
    if (before)
        before->nextSibling = node ? node : after;
    if (after)
        after->previousSibling = node ? node : before;
}

TDBNode* TDBNode::LastShownDescendant()
{
    TDBNode* node = this;
    while (node->expanded && node->HasChildren())
        node = node->LastChild();
    return node;
}

TDBNode* TDBNode::NextNode(bool tree, bool wrap)
{
    if (tree) {
        if (isCategory && HasChildren())
            return FirstChild();
        for (TDBNode* node = this; node; node = node->parent)
            if (node->nextSibling)
                return node->nextSibling;
        if (!wrap)
            return nullptr;
        TDBNode* top = this;
        while (top->parent)
            top = top->parent;
        return top->FirstChild();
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
    if (parent && parent->parent)
        return parent;
    if (!wrap || !parent)
        return nullptr;
    return tree ? parent->LastShownDescendant() : parent->LastChild();
}

bool TDBNode::HasDescendant(int32_t wanted) const
{
    if (id == wanted)
        return true;
    for (const TDBNode* child : children)
        if (child && child->HasDescendant(wanted))
            return true;
    return false;
}

TDBNodeManagerItem::TDBNodeManagerItem()
{
    root.id = -2;
    root.categoryKey = -2;
    root.isCategory = true;
    root.expanded = false;
    root.depth = -1;
    root.view = this;
}

TDBNode* TDBNodeManagerItem::MakeNode(int32_t id, int32_t categoryKey, bool isCategory, bool expanded)
{
    auto node = std::make_unique<TDBNode>();
    node->id = id;
    node->categoryKey = categoryKey;
    node->isCategory = isCategory;
    node->expanded = expanded;
    node->view = this;
    nodes.push_back(std::move(node));
    return nodes.back().get();
}

void TDBNodeManagerItem::Place(TDBNode* parent, TDBNode* node, int32_t position)
{
    const int32_t slot = parent->InsertChild(node, position);
    if (slot >= 0)
        parent->RelinkSiblings(node, slot);
}

namespace {

// A pending category other than the one at skip with this key and a definition.
bool CategoryPending(const std::vector<TDBCategoryData*>& pending, size_t skip, int32_t key,
                     const TDBManager& db)
{
    for (size_t i = 0; i < pending.size(); ++i)
        if (i != skip && pending[i]->isCategory && pending[i]->categoryKey == key
            && db.GetCategoryDef(key))
            return true;
    return false;
}

} // namespace

void TDBNodeManagerItem::InsertEntries(std::vector<TDBCategoryData*>& pending, TDBManager& db,
                                       int32_t viewIndex)
{
    // With parent keys that form a cycle no pass would place anything; such
    // categories then go to the top level so that the passes end.
    bool forceTopLevel = false;
    while (!pending.empty()) {
        bool placedAny = false;
        for (size_t i = 0; i < pending.size();) {
            TDBCategoryData* entry = pending[i];
            const auto found = searchTree.find(entry->categoryKey);
            TDBNode* node = nullptr;
            if (found != searchTree.end()) {
                if (!entry->isCategory) {
                    const TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
                    node = MakeNode(entry->id, def ? entry->categoryKey : -1, false, def && def->expanded);
                    Place(found->second, node, entry->siblingPosition);
                }
            } else if (entry->isCategory) {
                const TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
                const int32_t parentKey = def ? def->parentKey : -1;
                TDBNode* parentNode = &root;
                bool wait = false;
                if (parentKey != -1) {
                    const auto parentFound = searchTree.find(parentKey);
                    if (parentFound != searchTree.end())
                        parentNode = parentFound->second;
                    else if (!forceTopLevel && CategoryPending(pending, i, parentKey, db))
                        wait = true;
                }
                if (wait) {
                    ++i;
                    continue;
                }
                node = MakeNode(entry->id, entry->categoryKey, true, def && def->expanded);
                Place(parentNode, node, entry->siblingPosition);
                searchTree.emplace(entry->categoryKey, node);
            } else {
                if (!forceTopLevel && CategoryPending(pending, pending.size(), entry->categoryKey, db)) {
                    ++i;
                    continue;
                }
                const TDBCategoryDef* def = db.GetCategoryDef(entry->categoryKey);
                node = MakeNode(entry->id, def ? entry->categoryKey : -1, false, def && def->expanded);
                Place(&root, node, entry->siblingPosition);
            }
            if (node && viewIndex == 0)
                entry->node = node;
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            placedAny = true;
        }
        if (!placedAny)
            forceTopLevel = true;
    }
}

} // namespace korvax
