#include "korvax/views/child_list_cache.h"

#include "korvax/query/value.h"

#include <algorithm>
#include <cmath>

namespace korvax {

namespace {

// A database holds a few slot indexes at most; one filter tests one or two
// fields.
constexpr size_t kMaxSlotIndexes = 8;

} // namespace

TChildListCache& TChildListCache::Of(TDBManager& db)
{
    auto* cache = dynamic_cast<TChildListCache*>(db.childListCache.get());
    if (!cache) {
        auto made = std::make_unique<TChildListCache>();
        cache = made.get();
        db.childListCache = std::move(made);
    }
    return *cache;
}

bool TChildListCache::Walk(TDBManager& db, const WalkArgs& args)
{
    if (valid_ && changeCount_ == db.ChangeCount() && args_ == args)
        return true;
    valid_ = false;
    slots_.clear();
    ids_.clear();
    values_.clear();
    valuesLookedUp_ = haveValues_ = false;
    std::vector<TDBCategoryData*> found;
    db.CollectChildren(*args.node, found, args.kind, args.recursive, args.onlyExpanded, nullptr, args.includeSelf);
    ids_.reserve(found.size());
    for (const TDBCategoryData* entry : found)
        ids_.push_back(entry->id);
    args_ = args;
    changeCount_ = db.ChangeCount();
    valid_ = true;
    return false;
}

bool TChildListCache::LookUpValues(const query::QX_Database& database)
{
    if (valuesLookedUp_)
        return haveValues_;
    valuesLookedUp_ = true;
    values_.assign(ids_.size(), nullptr);
    haveValues_ = true;
    for (size_t i = 0; i < ids_.size() && haveValues_; ++i)
        haveValues_ = database.entryValues(ids_[i], values_[i]);
    if (!haveValues_)
        values_.clear();
    return haveValues_;
}

const TChildListCache::SlotIndex& TChildListCache::IndexOf(const query::QX_Database& database, int32_t slot)
{
    if (const auto it = slots_.find(slot); it != slots_.end())
        return it->second;
    if (slots_.size() >= kMaxSlotIndexes)
        slots_.clear();
    SlotIndex& index = slots_[slot];
    const bool haveValues = LookUpValues(database);
    for (size_t i = 0; i < ids_.size(); ++i) {
        const auto position = static_cast<uint32_t>(i);
        // The value as the compiled filter reads it.
        if (!haveValues) {
            index.unclean.push_back(position);
            continue;
        }
        const TValueList* values = values_[i];
        const std::string_view text = (values ? values->Get(slot) : std::nullopt).value_or(std::string_view());
        if (text.empty()) {
            index.empty.push_back(position);
            continue;
        }
        long double number = 0;
        if (query::QX_TextToNumber(text, number) || std::isnan(number)) {
            index.unclean.push_back(position);
            continue;
        }
        index.byNumber[number + 0.0L].push_back(position); // -0 and 0 are one number
    }
    return index;
}

TChildListCache::Entries TChildListCache::All(const query::QX_Database& database)
{
    Entries all;
    all.ids = ids_;
    if (LookUpValues(database))
        all.values = values_;
    return all;
}

TChildListCache::Entries TChildListCache::Candidates(const query::QX_Database& database,
                                                     std::span<const query::QX_KeyTest> tests)
{
    std::vector<uint32_t> positions;
    for (const query::QX_KeyTest& test : tests) {
        const SlotIndex& index = IndexOf(database, test.slot);
        const auto add = [&](const std::vector<uint32_t>& more) {
            positions.insert(positions.end(), more.begin(), more.end());
        };
        if (const auto it = index.byNumber.find(test.number + 0.0L); it != index.byNumber.end())
            add(it->second);
        add(index.unclean);
        // An empty text reads as 0; a raw link without a link is no number.
        if (!test.rawLink && test.number == 0)
            add(index.empty);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    Entries candidates;
    candidates.ids.reserve(positions.size());
    for (uint32_t position : positions)
        candidates.ids.push_back(ids_[position]);
    if (haveValues_) {
        candidates.values.reserve(positions.size());
        for (uint32_t position : positions)
            candidates.values.push_back(values_[position]);
    }
    return candidates;
}

} // namespace korvax
