/*
 * Remembers the entries of one walk through a database's tree and sorts them by numeric value, so
 * that equality filters look at few of them. Ids, values and classes are parallel vectors
 * addressed by walk position; a position does not shift while the walk is kept, since a deleted
 * entry leaves an empty place and a new one is appended. Walk() must come first, as the lists
 * answer for the last walk. Values and slot indexes catch up lazily when a list is asked for.
 * Reported changes either move the stored change count on or leave it behind, and then the next
 * Walk() starts afresh.
 */
#include "korvax/views/child_list_cache.h"

#include "korvax/core/entries.h"
#include "korvax/core/node_tree.h"
#include "korvax/query/value.h"

#include <algorithm>
#include <cmath>

namespace korvax {

namespace {

// A database holds a few slot indexes at most; one filter tests one or two
// fields.
constexpr size_t kMaxSlotIndexes = 8;

} // namespace

// A missing cache, or one of another type, is replaced by a new one that the database owns. The
// reference therefore lasts only as long as the database keeps this object.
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
    // A walk that deletes have mostly emptied is walked again (a small one
    // only once the empty places are many).
    constexpr size_t kEmptiedBeforeWalking = 65536;
    // ids_.size() counts empty places too. A walk of 300,000 places is kept until more than
    // 150,000 are empty; one of 65,536 places or fewer is not redone on this ground.
    if (valid_ && changeCount_ == db.ChangeCount() && args_ == args
        && emptied_ <= std::max(ids_.size() / 2, kEmptiedBeforeWalking))
        return true;
    // Marked invalid until the walk is complete, so that an exception while collecting does not
    // leave half a list that looks current.
    valid_ = false;
    slots_.clear();
    ids_.clear();
    values_.clear();
    positions_.clear();
    positionsMade_ = false;
    emptied_ = 0;
    valuesLookedUp_ = haveValues_ = false;
    db.CollectChildIds(*args.node, ids_, args.kind, args.recursive, args.onlyExpanded, nullptr, args.includeSelf);
    args_ = args;
    changeCount_ = db.ChangeCount();
    valid_ = true;
    return false;
}

bool TChildListCache::LookUpValues(const query::QX_Database& database)
{
    // The two flags stand for three states: not tried, given, and refused. A refusal holds until
    // the next fresh walk, so the database is not asked again for each list.
    if (valuesLookedUp_ && !haveValues_)
        return false;
    if (!valuesLookedUp_) {
        valuesLookedUp_ = haveValues_ = true;
        values_.clear();
        values_.reserve(ids_.size());
    }
    // Entries appended since the last look are looked up now.
    for (size_t i = values_.size(); i < ids_.size() && haveValues_; ++i) {
        const TValueList* values = nullptr;
        if (ids_[i] != kIdNone)
            haveValues_ = database.entryValues(ids_[i], values);
        // Pushed for empty places as well, with a null pointer, because values_ must stay parallel
        // to ids_ and its size marks how far the lookup has come.
        values_.push_back(values);
    }
    if (!haveValues_)
        values_.clear();
    return haveValues_;
}

// Sorts one position into a class and may append a bucket while doing so, which can move the
// buckets in memory. Callers should hold bucket numbers across this call, not references.
uint32_t TChildListCache::ClassOf(SlotIndex& index, size_t position) const
{
    if (ids_[position] == kIdNone)
        return kNoClass;
    // Without values nothing can be ruled out, so the entry goes where the filter will evaluate
    // it.
    if (!haveValues_)
        return kUnclean;
    // The value as the compiled filter reads it.
    const TValueList* values = values_[position];
    const std::string_view text = (values ? values->Get(index.slot) : std::nullopt).value_or(std::string_view());
    if (text.empty())
        return kEmpty;
    long double number = 0;
    // NaN must not become a key: it is unequal to itself, so each one would add another bucket
    // that no lookup finds.
    if (query::QX_TextToNumber(text, number) || std::isnan(number))
        return kUnclean;
    // -0 and 0 are one number
    const auto [at, made] = index.byNumber.try_emplace(number + 0.0L, static_cast<uint32_t>(index.buckets.size()));
    // The new number was given the current bucket count as its index, so exactly one bucket has to
    // follow. The first number of a slot gets 2, after the two fixed classes.
    if (made)
        index.buckets.emplace_back();
    return at->second;
}

TChildListCache::SlotIndex& TChildListCache::IndexOf(const query::QX_Database& database, int32_t slot)
{
    // Has to run before any classing, because ClassOf reads values_ and haveValues_.
    LookUpValues(database);
    auto found = slots_.find(slot);
    if (found == slots_.end()) {
        // At the limit the whole map is dropped, which ends references returned earlier.
        // Candidates() copies the positions out of one index before it asks for the next.
        if (slots_.size() >= kMaxSlotIndexes)
            slots_.clear();
        found = slots_.try_emplace(slot).first;
        found->second.slot = slot;
        found->second.buckets.resize(2);
        found->second.classOf.reserve(ids_.size());
    }
    SlotIndex& index = found->second;
    // Values set since: a position that changed class moves to the end of
    // its new bucket and leaves a stale copy in the old one.
    for (uint32_t position : index.changed) {
        // Not classed yet; the loop over appended entries below reads its current value anyway.
        if (position >= index.classOf.size())
            continue;
        const uint32_t now = ClassOf(index, position);
        const uint32_t was = index.classOf[position];
        if (now == was)
            continue;
        if (was != kNoClass)
            index.buckets[was].tidy = false;
        index.classOf[position] = now;
        if (now != kNoClass) {
            index.buckets[now].positions.push_back(position);
            index.buckets[now].tidy = false;
        }
    }
    index.changed.clear();
    // Appended entries come after every position a bucket holds.
    for (size_t position = index.classOf.size(); position < ids_.size(); ++position) {
        const uint32_t now = ClassOf(index, position);
        index.classOf.push_back(now);
        // The bucket's tidy mark can stay, because this position is higher than those already in
        // it.
        if (now != kNoClass)
            index.buckets[now].positions.push_back(static_cast<uint32_t>(position));
    }
    return index;
}

// The bucket must be an element of index.buckets, since its own class number is worked out from
// its address. For positions 2, 5, 9, 4, 5 where 9 has since changed class, the sorted run 2, 5, 9
// is merged with 4, 5, the double 5 goes, and the class check removes 9, leaving 2, 4, 5.
void TChildListCache::Tidy(const SlotIndex& index, Bucket& bucket) const
{
    if (bucket.tidy)
        return;
    const auto self = static_cast<uint32_t>(&bucket - index.buckets.data());
    std::vector<uint32_t>& positions = bucket.positions;
    // Mostly a sorted run with a few moved in after it.
    const auto sortedEnd = std::is_sorted_until(positions.begin(), positions.end());
    std::sort(sortedEnd, positions.end());
    std::inplace_merge(positions.begin(), sortedEnd, positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::erase_if(positions, [&](uint32_t position) { return index.classOf[position] != self; });
    bucket.tidy = true;
}

TChildListCache::Entries TChildListCache::All(const query::QX_Database& database)
{
    Entries all;
    const bool haveValues = LookUpValues(database);
    Ids(all.ids);
    if (!haveValues)
        return all;
    // Without empty places the stored vectors are already parallel and are copied whole; otherwise
    // both lists skip the same places and so stay in step.
    if (emptied_ == 0) {
        all.values = values_;
        return all;
    }
    all.values.reserve(all.ids.size());
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] != kIdNone)
            all.values.push_back(values_[i]);
    return all;
}

void TChildListCache::Ids(std::vector<int32_t>& out) const
{
    if (emptied_ == 0) {
        out = ids_;
        return;
    }
    out.clear();
    out.reserve(ids_.size() - emptied_);
    for (int32_t id : ids_)
        if (id != kIdNone)
            out.push_back(id);
}

// Gathers the union of the buckets that can satisfy one of the tests. For "3 or 0" these are the
// buckets of 3 and 0, the unclean values and, unless the test is on a raw link, the empty texts.
// It narrows the list only; the filter still has to be evaluated on the result.
TChildListCache::Entries TChildListCache::Candidates(const query::QX_Database& database,
                                                     std::span<const query::QX_KeyTest> tests)
{
    std::vector<uint32_t> positions;
    for (const query::QX_KeyTest& test : tests) {
        SlotIndex& index = IndexOf(database, test.slot);
        const auto add = [&](uint32_t bucketIndex) {
            Bucket& bucket = index.buckets[bucketIndex];
            Tidy(index, bucket);
            positions.insert(positions.end(), bucket.positions.begin(), bucket.positions.end());
        };
        if (const auto it = index.byNumber.find(test.number + 0.0L); it != index.byNumber.end())
            add(it->second);
        add(kUnclean);
        // An empty text reads as 0; a raw link without a link is no number.
        if (!test.rawLink && test.number == 0)
            add(kEmpty);
    }
    // Sorting by position restores the walk order across buckets, and the unclean bucket, added
    // once per test, is reduced to one copy.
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

// The map is built at the first request; from then on removals and appended records keep it up to
// date, so it is not rebuilt for the same walk.
uint32_t TChildListCache::PositionOf(int32_t id)
{
    if (!positionsMade_) {
        positionsMade_ = true;
        positions_.reserve(ids_.size());
        for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] != kIdNone)
                positions_.try_emplace(ids_[i], static_cast<uint32_t>(i));
    }
    const auto found = positions_.find(id);
    return found == positions_.end() ? kNoClass : found->second;
}

void TChildListCache::KeepPastLayout(uint64_t before, uint64_t now)
{
    // When the cache was not current before the change, the count stays behind on purpose, and the
    // next Walk() collects again.
    if (Current(before))
        changeCount_ = now;
}

// Here position is the value slot that was set, not a walk position; the latter comes from
// PositionOf().
void TChildListCache::KeepPastValue(uint64_t before, uint64_t now, int32_t id, int32_t position)
{
    if (!Current(before))
        return;
    // The count may move on before the slot is looked up: a set value does not alter which entries
    // are walked, only their class in this slot's index, if there is one.
    changeCount_ = now;
    const auto found = slots_.find(position);
    if (found == slots_.end())
        return;
    const uint32_t at = PositionOf(id);
    if (at == kNoClass)
        return;
    // Looked at again when the slot is next used; a slot whose every value
    // changed is made anew.
    SlotIndex& index = found->second;
    index.changed.push_back(at);
    // Repeated changes of one entry count each time, so with 1,000 places the 1,001st note drops
    // the index, which also bounds the list.
    if (index.changed.size() > ids_.size())
        slots_.erase(found);
}

void TChildListCache::KeepPastRemoval(uint64_t before, uint64_t now, int32_t id)
{
    if (!Current(before))
        return;
    // The walk hangs on this node and args_ still points to it, so nothing of it can be kept.
    if (id == args_.nodeId) {
        valid_ = false;
        return;
    }
    changeCount_ = now;
    // Must be found before the place is emptied, as a map built afterwards would no longer contain
    // the id.
    const uint32_t at = PositionOf(id);
    if (at == kNoClass)
        return;
    ids_[at] = kIdNone;
    // Values are looked up lazily, so the list may end before this position.
    if (at < values_.size())
        values_[at] = nullptr;
    positions_.erase(id);
    ++emptied_;
    for (auto& [slot, index] : slots_) {
        if (at >= index.classOf.size() || index.classOf[at] == kNoClass)
            continue;
        // The position itself stays in the bucket; Tidy() removes it later because its class no
        // longer matches.
        index.buckets[index.classOf[at]].tidy = false;
        index.classOf[at] = kNoClass;
    }
}

void TChildListCache::KeepPastNewRecord(uint64_t before, uint64_t now, const TDBCategoryData& entry)
{
    if (!Current(before))
        return;
    valid_ = false;   // unless the record is shown to stand outside the walk or at its end
    const TDBNode* node = entry.node;
    if (entry.temporary || !node) {
        // Walks leave temporary entries out; an entry without a default
        // node may still stand in another view.
        valid_ = entry.temporary || args_.viewIndex == 0;
    } else if (args_.viewIndex == 0 && !entry.isCategory && node != args_.node && node->children.empty()) {
        // Its place in the walk: below the walk's node, as the last of
        // every list on the way up.
        bool last = true;
        const TDBNode* at = node;
        // Climbs until the parent is the walk's node or there is none, checking at each level that
        // the branch is its parent's last child. If the walk's node has children B and C, a record
        // that ends C's list passes, while one under B does not.
        while (at->parent && at->parent != args_.node) {
            last = last && !at->parent->children.empty() && at->parent->children.back() == at;
            at = at->parent;
        }
        const bool below = at->parent == args_.node;
        last = last && below && !args_.node->children.empty() && args_.node->children.back() == at;
        // Tells whether the walk would contain the record at all: without recursion it must be a
        // direct child, and the kind must include records. If not, the kept list is still right as
        // it is.
        const bool walked = below && (args_.recursive || node->parent == args_.node)
                            && (args_.kind == kKindRecords || args_.kind == kKindAll);
        if (!walked) {
            valid_ = true;
        } else if (last) {
            // Only the id is added here; values and classes notice the longer list by its size at
            // the next use.
            ids_.push_back(entry.id);
            if (positionsMade_)
                positions_.try_emplace(entry.id, static_cast<uint32_t>(ids_.size() - 1));
            valid_ = true;
        }
    }
    // A record that belongs in the middle of the walk leaves valid_ false, since inserting it
    // would shift the positions held in the buckets.
    if (valid_)
        changeCount_ = now;
}

} // namespace korvax
