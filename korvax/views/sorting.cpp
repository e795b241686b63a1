// The three sorts over the sort index, and the rebuilding of the views after
// the tree sort has stored new sibling positions.

#include "korvax/views/sorting.h"

#include "korvax/views/hooks.h"
#include "platform/text_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/notification.h"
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

// How a key compares two entries.
enum class KeyKind {
    Skipped,   // no such field, or a type whose values always compare equal
    Number,    // the type's numeric sort form, prepared per entry
    Text,      // the engine's collation, prepared per entry as a rank
    Host,      // the host's compare function, asked for every pair
};

// One key of a run: the field it names and, for numeric keys, a copy of the
// field without the host's compare function, since the prepared numbers are
// always the type's own sort form.
struct ResolvedKey {
    const TListSortAndDisplayFieldInfo* key = nullptr;
    const TDBFieldInfo* field = nullptr;
    KeyKind kind = KeyKind::Skipped;
    TDBFieldInfo plainField;
};

KeyKind KindOf(const TDBFieldInfo* field)
{
    if (!field)
        return KeyKind::Skipped;
    if (IsNumberTyped(field->Type()))
        return KeyKind::Number;
    if (field->compareFunc)
        return KeyKind::Host;
    // Links compare by the text they show; every other type compares equal.
    return field->Type() == kTypeText || field->Type() == kTypeLink ? KeyKind::Text : KeyKind::Skipped;
}

// The state of one sort call: the setting copy, its resolved keys, the
// prepared key values of every entry, and the two tests the order asks.
//
// Every entry's values are read once: numbers in the type's sort form, texts
// as their rank among all the run's texts of that key in the engine's
// collation (which is 0 only for byte-equal texts, so ranks order exactly as
// the texts do). The tests then compare numbers only, except for keys with a
// host compare function, which is asked for every pair.
class TSortRun {
public:
    TSortRun(TDBManager& db, TListAndSortDisplayFieldInfoData& setting) : db_(db), setting_(setting)
    {
        for (TListSortAndDisplayFieldInfo& key : setting_.columns) {
            key.resolvedFieldIndex = db_.FindFieldPos(key.fieldName.c_str(), false);
            ResolvedKey resolved;
            resolved.key = &key;
            resolved.field = db_.Field(key.resolvedFieldIndex);
            resolved.kind = KindOf(resolved.field);
            if (resolved.kind == KeyKind::Number || resolved.kind == KeyKind::Text)
                deciding_.emplace_back(keys_.size(), key.ascending != 0);
            if (resolved.kind == KeyKind::Number) {
                resolved.plainField = *resolved.field;
                resolved.plainField.compareFunc = nullptr;
            }
            keys_.push_back(std::move(resolved));
        }
        texts_.resize(keys_.size());
    }

    bool ByCategories() const { return setting_.categoriesFlag != 0 && !setting_.columns.empty(); }

    TSortEntry MakeEntry(int32_t id, TDBNode* node)
    {
        TSortEntry entry;
        entry.setting = &setting_;
        entry.database = &db_;
        entry.node = node;
        entry.id = id;
        entry.slot = entries_++;
        if (!ByCategories())
            PrepareValues(id);
        return entry;
    }

    // Ranks the texts once every entry is made; before the first test.
    void Finish()
    {
        if (ByCategories())
            return;
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i].kind == KeyKind::Text)
                RankTexts(i);
    }

    // True when the tests form a strict weak order (no host function, no
    // missing text, no number that compares with nothing), so that any
    // stable sort gives the order the sort index gives.
    bool Consistent() const { return !ByCategories() && !holey_; }

    // Less for two entries' slots, where the run is consistent: only the
    // prepared values of the keys that decide are compared.
    bool SlotLess(int32_t a, int32_t b) const
    {
        const long double* x = &values_[static_cast<size_t>(a) * keys_.size()];
        const long double* y = &values_[static_cast<size_t>(b) * keys_.size()];
        for (const auto& [key, ascending] : deciding_) {
            if (x[key] < y[key])
                return ascending;
            if (y[key] < x[key])
                return !ascending;
        }
        return false;
    }

    bool Equal(const TSortEntry& a, const TSortEntry& b) const
    {
        if (ByCategories())
            return CompareNames(a, b) == 0;
        for (size_t i = 0; i < keys_.size(); ++i) {
            int32_t r = 0;
            if (KeyOrder(a, b, i, r) && r != 0)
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
            int32_t r = 0;
            if (!KeyOrder(a, b, i, r) || r == 0)
                continue;
            const bool ascending = keys_[i].key->ascending != 0;
            if (keys_[i].kind == KeyKind::Number)
                return ascending ? r < 0 : r > 0;
            if (!ascending)
                r = -r;
            // Only -1 puts the entry first; other answers of a host's
            // compare function do not.
            return r == -1;
        }
        return false;
    }

private:
    // The texts of one key: every entry's value in one buffer.
    struct KeyTexts {
        std::string buffer;
        std::vector<size_t> ends;       // per entry, where its text ends in buffer
        std::vector<uint8_t> present;   // per entry
    };

    long double& Value(int32_t slot, size_t key)
    {
        return values_[static_cast<size_t>(slot) * keys_.size() + key];
    }
    long double ValueOf(const TSortEntry& entry, size_t key) const
    {
        return values_[static_cast<size_t>(entry.slot) * keys_.size() + key];
    }

    void PrepareValues(int32_t id)
    {
        values_.resize(values_.size() + keys_.size(), 0.0L);
        const int32_t slot = entries_ - 1;
        for (size_t i = 0; i < keys_.size(); ++i) {
            const ResolvedKey& key = keys_[i];
            if (key.kind == KeyKind::Host)
                holey_ = true;
            if (key.kind != KeyKind::Number && key.kind != KeyKind::Text)
                continue;
            const std::optional<std::string_view> value = db_.GetValue(id, *key.field);
            if (key.kind == KeyKind::Text) {
                KeyTexts& texts = texts_[i];
                if (value && key.field->Type() == kTypeLink) {
                    std::string shown;
                    TDataTypeInfo::CreateDisplayString(key.field, std::string(*value), shown, true, false, &db_);
                    texts.buffer += shown;
                } else if (value) {
                    texts.buffer += *value;
                }
                texts.ends.push_back(texts.buffer.size());
                texts.present.push_back(value ? 1 : 0);
                holey_ = holey_ || !value;
                continue;
            }
            if (!value)
                continue;
            long double number = 0;
            TDataTypeInfo::Compare(&key.plainField, *value, *value, false, key.key->stringSort != 0, true,
                                   &number, &db_);
            Value(slot, i) = number;
            holey_ = holey_ || std::isnan(number);
        }
    }

    // Each entry's text of the key becomes its rank among the distinct
    // texts, the empty text of a missing value included (never compared).
    void RankTexts(size_t key)
    {
        KeyTexts& texts = texts_[key];
        std::vector<std::string_view> views(texts.ends.size());
        std::unordered_map<std::string_view, uint32_t> distinct;
        distinct.reserve(views.size());
        std::vector<std::string_view> order;
        for (size_t slot = 0, begin = 0; slot < views.size(); begin = texts.ends[slot++]) {
            views[slot] = std::string_view(texts.buffer).substr(begin, texts.ends[slot] - begin);
            if (distinct.emplace(views[slot], 0).second)
                order.push_back(views[slot]);
        }
        const bool stringSort = keys_[key].key->stringSort != 0;
        std::sort(order.begin(), order.end(), [stringSort](std::string_view a, std::string_view b) {
            return (stringSort ? zlv::compareText(a, b) : zlv::compareWordSort(a, b)) < 0;
        });
        for (size_t rank = 0; rank < order.size(); ++rank)
            distinct[order[rank]] = static_cast<uint32_t>(rank);
        for (size_t slot = 0; slot < views.size(); ++slot)
            Value(static_cast<int32_t>(slot), key) = distinct[views[slot]];
    }

    // The order of the two entries' values of a key (-1, 0, 1, or a host
    // function's answer); false when the key is skipped for them.
    bool KeyOrder(const TSortEntry& a, const TSortEntry& b, size_t i, int32_t& r) const
    {
        const ResolvedKey& key = keys_[i];
        switch (key.kind) {
        case KeyKind::Skipped:
            return false;
        case KeyKind::Number:
        case KeyKind::Text: {
            if (key.kind == KeyKind::Text
                && !(texts_[i].present[static_cast<size_t>(a.slot)] && texts_[i].present[static_cast<size_t>(b.slot)]))
                return false;
            // Numbers that do not compare count as equal.
            const long double x = ValueOf(a, i);
            const long double y = ValueOf(b, i);
            r = x < y ? -1 : (x > y ? 1 : 0);
            return true;
        }
        case KeyKind::Host: {
            const std::optional<std::string_view> left = db_.GetValue(a.id, *key.field);
            const std::optional<std::string_view> right = db_.GetValue(b.id, *key.field);
            if (!left || !right)
                return false;
            r = TDataTypeInfo::Compare(key.field, *left, *right, false, key.key->stringSort != 0, true, nullptr,
                                       &db_);
            return true;
        }
        }
        return false;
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
    int32_t entries_ = 0;
    std::vector<long double> values_;   // per entry, one per key
    std::vector<KeyTexts> texts_;       // per key
    std::vector<std::pair<size_t, bool>> deciding_;   // number and text keys, ascending
    bool holey_ = false;
};

using SortIndex = MTREE<TSortEntry, TSortRun>;

// The entries in order; throws when an entry could not be placed, so that
// the sort fails as a whole. Entries equal under every key come out in the
// reverse of the order they went in, as the sort index places them; where
// the tests form a strict weak order a stable sort of the reversed entries
// gives just that, without the index.
template <class Fill>
std::vector<TSortEntry> SortedEntries(TSortRun& run, Fill&& fill)
{
    std::vector<TSortEntry> entries;
    fill([&](int32_t id, TDBNode* node) { entries.push_back(run.MakeEntry(id, node)); });
    run.Finish();
    if (run.Consistent()) {
        // Sorting the entries' places (last first) moves less than the entries.
        std::vector<int32_t> places(entries.size());
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = static_cast<int32_t>(places.size() - 1 - i);
        std::stable_sort(places.begin(), places.end(), [&](int32_t a, int32_t b) {
            return run.SlotLess(entries[static_cast<size_t>(a)].slot, entries[static_cast<size_t>(b)].slot);
        });
        std::vector<TSortEntry> sorted;
        sorted.reserve(entries.size());
        for (int32_t place : places)
            sorted.push_back(entries[static_cast<size_t>(place)]);
        return sorted;
    }
    SortIndex index(run);
    for (const TSortEntry& entry : entries)
        if (!index.Insert(entry, -1))
            throw std::bad_alloc();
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
    const int result = stringSort ? zlv::compareText(first, second) : zlv::compareWordSort(first, second);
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

bool SortCategories(TDBManager& db, const SortCategoriesRequest& request)
{
    db.MarkModified();
    return SortTree(db, CategorySortSetting(request.startId, request.ascending, request.recursive, request.stringSort));
}

ErrorCode SortTreeByName(TDBManager& db, const char* name, bool& sorted)
{
    sorted = false;
    const TListAndSortDisplayFieldInfoData* found =
        name ? ListAndSortSettingsOf(db).Setting(name, kSettingKindSort) : nullptr;
    if (!found)
        return kErrorInputData;
    const TListAndSortDisplayFieldInfoData setting = *found;
    if (!SortTree(db, setting))
        return kErrorNone;
    db.MarkModified();
    if (setting.notifyAfterSortFlag)
        db.Notify(kNotifyTreeChanged, db.CurrentEntry(), 0, 0, 1);
    sorted = true;
    return kErrorNone;
}

bool SortTree(TDBManager& db, TListAndSortDisplayFieldInfoData setting)
{
    if (setting.columns.empty())
        return true;
    TDBNode* start = db.FindNode(db.GetEntry(db.ResolveId(setting.startEntryId)), 0);
    if (!start)
        return false;
    TSortRun run(db, setting);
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
        NoteDataChange();
        node->children = std::move(order);
        for (int32_t slot = 0; slot < node->ChildCount(); ++slot)
            node->RelinkSiblings(node->children[static_cast<size_t>(slot)], slot);
    }
    db.PurgeDeletedNodes(*start, true);
    db.RebuildViews();
    return true;
}

bool SortFlat(TDBManager& db, TListAndSortDisplayFieldInfoData setting, int32_t* count, int32_t** ids)
{
    if (!count || !ids)
        return false;
    TDBNode* start = db.FindNode(db.GetEntry(db.ResolveId(setting.startEntryId)), 0);
    if (!start)
        return false;
    std::vector<TDBCategoryData*> records;
    db.CollectChildren(*start, records, kKindRecords, true, false, nullptr, false);
    std::vector<int32_t> order;
    order.reserve(records.size());
    if (setting.columns.empty()) {
        // Without keys the records come in tree order.
        for (const TDBCategoryData* record : records)
            order.push_back(record->id);
    } else {
        TSortRun run(db, setting);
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

bool SortIds(TDBManager& db, TListAndSortDisplayFieldInfoData setting, int32_t count, int32_t* ids)
{
    if (setting.columns.empty() || count <= 1 || !ids)
        return true;
    try {
        TSortRun run(db, setting);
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

ErrorCode SetCompareFunction(TDBManager& db, int32_t fieldIndex, FieldCompareFunc function)
{
    TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    field->compareFunc = function;
    return kErrorNone;
}

ErrorCode CompareEntries(TDBManager& db, int32_t firstId, int32_t secondId, int32_t fieldIndex, bool stringSort,
                         bool descending, int32_t& order)
{
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    const std::optional<std::string_view> first = db.GetValue(firstId, *field);
    const std::optional<std::string_view> second = db.GetValue(secondId, *field);
    if (!first || !second)
        return kErrorTargetData;
    const int32_t r = TDataTypeInfo::Compare(field, *first, *second, false, stringSort, true, nullptr, &db);
    order = descending ? -r : r;
    return kErrorNone;
}

} // namespace korvax
