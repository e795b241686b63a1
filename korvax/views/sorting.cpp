// The three sorts over the sort index, and the rebuilding of the views after
// the tree sort has stored new sibling positions.

#include "korvax/views/sorting.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <utility>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/views/sort_index.h"
#include "platform/text.h"

namespace korvax {

namespace {

SortCategoriesDialogRunner g_sortCategoriesDialog = nullptr;

bool IsNumberTyped(int16_t type)
{
    return type == kTypeNumber || type == kTypeYesNo || type == kTypeDateTime || type == kTypeDate
           || type == kTypeTime;
}

// One key of a run: the field it names and, for numeric keys, a copy of the
// field without the host's compare function, since the prepared numbers are
// always the type's own sort form.
struct ResolvedKey {
    const TListSortAndDisplayFieldInfo* key = nullptr;
    const TDBFieldInfo* field = nullptr;
    bool numeric = false;
    TDBFieldInfo plainField;
};

// The state of one sort call: the setting copy, its resolved keys, the
// prepared numbers of every entry, and the two tests the index asks.
class TSortRun {
public:
    TSortRun(TDBManager& db, TListAndSortDisplayFieldInfoData& setting) : db_(db), setting_(setting)
    {
        for (TListSortAndDisplayFieldInfo& key : setting_.columns) {
            key.resolvedFieldIndex = db_.FindFieldPos(key.fieldName.c_str(), false);
            ResolvedKey resolved;
            resolved.key = &key;
            resolved.field = db_.Field(key.resolvedFieldIndex);
            if (resolved.field) {
                resolved.numeric = IsNumberTyped(resolved.field->Type());
                if (resolved.numeric) {
                    resolved.plainField = *resolved.field;
                    resolved.plainField.compareFunc = nullptr;
                }
            }
            keys_.push_back(std::move(resolved));
        }
    }

    bool ByCategories() const { return setting_.categoriesFlag != 0 && !setting_.columns.empty(); }

    TSortEntry MakeEntry(int32_t id, TDBNode* node)
    {
        TSortEntry entry;
        entry.setting = &setting_;
        entry.database = &db_;
        entry.node = node;
        entry.id = id;
        entry.sortValues = PrepareCompare(id);
        return entry;
    }

    bool Equal(const TSortEntry& a, const TSortEntry& b) const
    {
        if (ByCategories())
            return CompareNames(a, b) == 0;
        for (size_t i = 0; i < keys_.size(); ++i) {
            const ResolvedKey& key = keys_[i];
            if (!key.field)
                continue;
            if (key.numeric) {
                if (NumberOrder(a, b, i) != 0)
                    return false;
                continue;
            }
            int32_t r = 0;
            if (TextOrder(a, b, key, r) && r != 0)
                return false;
        }
        return true;
    }

    bool Less(const TSortEntry& a, const TSortEntry& b) const
    {
        if (ByCategories()) {
            const int32_t r = CompareNames(a, b);
            const bool ascending = setting_.columns.front().ascending != 0;
            return (r == -1 && ascending) || (r == 1 && !ascending);
        }
        for (size_t i = 0; i < keys_.size(); ++i) {
            const ResolvedKey& key = keys_[i];
            if (!key.field)
                continue;
            const bool ascending = key.key->ascending != 0;
            if (key.numeric) {
                const int32_t r = NumberOrder(a, b, i);
                if (r == 0)
                    continue;
                return ascending ? r < 0 : r > 0;
            }
            int32_t r = 0;
            if (!TextOrder(a, b, key, r))
                continue;
            if (!ascending)
                r = -r;
            if (r == 0)
                continue;
            // Only -1 puts the entry first; other answers of a host's
            // compare function do not.
            return r == -1;
        }
        return false;
    }

private:
    const long double* PrepareCompare(int32_t id)
    {
        if (ByCategories() || setting_.columns.empty())
            return nullptr;
        std::vector<long double>& numbers = values_.emplace_back(keys_.size(), 0.0L);
        for (size_t i = 0; i < keys_.size(); ++i) {
            const ResolvedKey& key = keys_[i];
            if (!key.field || !key.numeric)
                continue;
            const std::optional<std::string_view> value = db_.GetValue(id, *key.field);
            if (!value)
                continue;
            long double number = 0;
            TDataTypeInfo::Compare(&key.plainField, *value, *value, false, key.key->stringSort != 0, true,
                                   &number, &db_);
            numbers[i] = number;
        }
        return numbers.data();
    }

    // -1, 0, 1; numbers that do not compare count as equal.
    static int32_t NumberOrder(const TSortEntry& a, const TSortEntry& b, size_t i)
    {
        const long double x = a.sortValues ? a.sortValues[i] : 0.0L;
        const long double y = b.sortValues ? b.sortValues[i] : 0.0L;
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    // False when either entry has no value: the key is skipped.
    bool TextOrder(const TSortEntry& a, const TSortEntry& b, const ResolvedKey& key, int32_t& r) const
    {
        const std::optional<std::string_view> left = db_.GetValue(a.id, *key.field);
        const std::optional<std::string_view> right = db_.GetValue(b.id, *key.field);
        if (!left || !right)
            return false;
        r = TDataTypeInfo::Compare(key.field, *left, *right, false, key.key->stringSort != 0, true, nullptr,
                                   &db_);
        return true;
    }

    int32_t CompareNames(const TSortEntry& a, const TSortEntry& b) const
    {
        const char* left = db_.GetEntryName(a.id, false);
        const char* right = db_.GetEntryName(b.id, false);
        return CompareSortText(left ? left : "", right ? right : "", setting_.columns.front().stringSort != 0);
    }

    TDBManager& db_;
    TListAndSortDisplayFieldInfoData& setting_;
    std::vector<ResolvedKey> keys_;
    std::deque<std::vector<long double>> values_;   // stable addresses
};

using SortIndex = MTREE<TSortEntry, TSortRun>;

// The index's order as a list; throws when an entry could not be placed, so
// that the sort fails as a whole.
template <class Fill>
std::vector<TSortEntry> SortedEntries(TSortRun& run, Fill&& fill)
{
    SortIndex index(run);
    fill([&](int32_t id, TDBNode* node) {
        if (!index.Insert(run.MakeEntry(id, node), -1))
            throw std::bad_alloc();
    });
    std::vector<TSortEntry> sorted(static_cast<size_t>(index.Count()));
    for (int32_t k = 0; k < index.Count(); ++k)
        index.GetAt(k, sorted[static_cast<size_t>(k)]);
    return sorted;
}

// The new child list of a node, or an empty one when nothing is to change.
std::vector<TDBNode*> SortedChildren(TSortRun& run, TDBNode& node)
{
    std::vector<TDBNode*> kept;
    std::vector<TSortEntry> sorted = SortedEntries(run, [&](auto&& insert) {
        for (TDBNode* child : node.children) {
            if (!child)
                continue;
            if (child->isCategory != run.ByCategories())
                kept.push_back(child);
            else
                insert(child->id, child);
        }
    });
    std::vector<TDBNode*> order = std::move(kept);
    order.reserve(order.size() + sorted.size());
    for (const TSortEntry& entry : sorted)
        order.push_back(entry.node);
    return order;
}

} // namespace

int32_t CompareSortText(const std::string& first, const std::string& second, bool stringSort)
{
    (void)stringSort;   // the engine has one collation for every text order
    const int result = zlv::compareText(first, second);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

TListAndSortDisplayFieldInfoData CategorySortSetting(int32_t startId, bool ascending, bool recursive,
                                                     bool stringSort)
{
    TListAndSortDisplayFieldInfoData setting;
    setting.version = 4;
    setting.kind = kSettingKindView;
    setting.startEntryId = startId;
    setting.categoriesFlag = 1;
    setting.recursiveFlag = recursive ? 1 : 0;
    setting.notifyAfterSortFlag = 0;
    TListSortAndDisplayFieldInfo key;
    key.ascending = ascending ? 1 : 0;
    key.stringSort = stringSort ? 1 : 0;
    setting.columns.push_back(key);
    return setting;
}

void SetSortCategoriesDialogRunner(SortCategoriesDialogRunner runner) { g_sortCategoriesDialog = runner; }

int32_t SortCategoriesDialog(TDBManager& db, int32_t startId)
{
    return g_sortCategoriesDialog ? g_sortCategoriesDialog(db, startId) : 0;
}

bool TDBManager::SortTreeByName(const char* name)
{
    const TListAndSortDisplayFieldInfoData* setting = ListAndSortSettingsOf(*this).Setting(name, kSettingKindSort);
    return setting && SortTree(*setting);
}

bool TDBManager::SortTree(TListAndSortDisplayFieldInfoData setting)
{
    if (setting.columns.empty())
        return true;
    TDBNode* start = FindNode(GetEntry(ResolveId(setting.startEntryId)), 0);
    if (!start)
        return false;
    TSortRun run(*this, setting);
    // Every new order is worked out before the tree is touched, so a sort
    // that cannot complete changes nothing.
    std::vector<std::pair<TDBNode*, std::vector<TDBNode*>>> plan;
    std::vector<TDBNode*> pending{start};
    while (!pending.empty()) {
        TDBNode* node = pending.back();
        pending.pop_back();
        if (node->children.empty())
            continue;
        std::vector<TDBNode*> order = SortedChildren(run, *node);
        if (setting.recursiveFlag)
            for (auto it = order.rbegin(); it != order.rend(); ++it)
                pending.push_back(*it);
        plan.emplace_back(node, std::move(order));
    }
    for (auto& [node, order] : plan) {
        node->children = std::move(order);
        for (int32_t slot = 0; slot < node->ChildCount(); ++slot)
            node->RelinkSiblings(node->children[static_cast<size_t>(slot)], slot);
    }
    PurgeDeletedNodes(*start, true);
    RebuildViews();
    return true;
}

void TDBManager::RebuildViews()
{
    for (auto& view : views_)
        view->ClearNodes();
    std::vector<TDBCategoryData*> all = entries_.All();
    for (TDBCategoryData* entry : all)
        entry->node = nullptr;
    InsertIntoViews(all, false);
    for (auto& view : views_)
        view->RenumberAll();
}

bool TDBManager::SortFlatBySetting(TListAndSortDisplayFieldInfoData setting, int32_t* count, int32_t** ids)
{
    if (!count || !ids)
        return false;
    TDBNode* start = FindNode(GetEntry(ResolveId(setting.startEntryId)), 0);
    if (!start)
        return false;
    std::vector<TDBCategoryData*> records;
    CollectChildren(*start, records, kKindRecords, true, false, nullptr, false);
    std::vector<int32_t> order;
    order.reserve(records.size());
    if (setting.columns.empty()) {
        // Without keys the records come in tree order.
        for (const TDBCategoryData* record : records)
            order.push_back(record->id);
    } else {
        TSortRun run(*this, setting);
        for (const TSortEntry& entry : SortedEntries(run, [&](auto&& insert) {
                 for (const TDBCategoryData* record : records)
                     insert(record->id, nullptr);
             }))
            order.push_back(entry.id);
    }
    auto* list = static_cast<int32_t*>(std::malloc((order.size() + 1) * sizeof(int32_t)));
    if (!list)
        throw std::bad_alloc();
    if (!order.empty())
        std::memcpy(list, order.data(), order.size() * sizeof(int32_t));
    list[order.size()] = kIdNone;
    *count = static_cast<int32_t>(order.size());
    *ids = list;
    return true;
}

bool TDBManager::SortIds(TListAndSortDisplayFieldInfoData setting, int32_t count, int32_t* ids)
{
    if (setting.columns.empty() || count <= 1 || !ids)
        return true;
    try {
        TSortRun run(*this, setting);
        const std::vector<TSortEntry> sorted = SortedEntries(run, [&](auto&& insert) {
            for (int32_t i = 0; i < count; ++i)
                insert(ids[i], nullptr);
        });
        for (int32_t i = 0; i < count; ++i)
            ids[i] = sorted[static_cast<size_t>(i)].id;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace korvax
