#pragma once
// What a filtered child list keeps for the next call on the same database:
// the walk's entries for one set of walk arguments and, per value slot that
// a filter tests for equality with a number, where in the walk each number
// stands. A filter whose first test is such an equality (or several joined
// by "or") then evaluates only the entries that can pass it: every other
// entry gives false without an error, as its evaluation would. The numbers
// are looked at from the second list of an unchanged walk on. Everything
// kept is dropped as soon as the database's change count moves
// (change_count.h), except past the changes the database reports: a value
// set (the entry is looked at again in that slot), a record deleted (its
// place is marked empty), a record made as the last entry of the walk
// (appended) and tidying. So a run of such changes between two lists costs
// what the changed entries cost, not a new walk.

#include "korvax/core/change_count.h"
#include "korvax/core/db_manager.h"
#include "korvax/query/query_cache.h"
#include "korvax/query/query_database.h"

#include <cstdint>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

namespace korvax {

class TChildListCache : public TDBDerivedCache {
public:
    struct WalkArgs {
        TDBNode* node = nullptr;
        int32_t nodeId = -1;
        int32_t viewIndex = 0;
        int32_t kind = 0;
        bool recursive = false;
        bool onlyExpanded = false;
        bool includeSelf = false;
        bool operator==(const WalkArgs&) const = default;
    };

    // Whether a walk with these arguments may be kept: one that follows the
    // expanded state is not (that state changes without changing data).
    static bool Keeps(const WalkArgs& args) { return !args.onlyExpanded || args.kind == kKindRecords; }

    // The cache of the database, made when missing.
    static TChildListCache& Of(TDBManager& db);

    // Walks as CollectChildren does without a filter, or keeps the last walk
    // when nothing changed since; true when it was kept.
    bool Walk(TDBManager& db, const WalkArgs& args);

    // The entries of the last Walk with their stored values (as entryValues
    // gives them), all of them or those that can pass the key tests, in walk
    // order. The values are empty when the database does not give them.
    struct Entries {
        std::vector<int32_t> ids;
        std::vector<const TValueList*> values;
    };
    Entries All(const query::QX_Database& database);
    // The entries of the last Walk alone, in walk order.
    void Ids(std::vector<int32_t>& out) const;
    Entries Candidates(const query::QX_Database& database, std::span<const query::QX_KeyTest> tests);

    void KeepPastLayout(uint64_t before, uint64_t now) override;
    void KeepPastValue(uint64_t before, uint64_t now, int32_t id, int32_t position) override;
    void KeepPastRemoval(uint64_t before, uint64_t now, int32_t id) override;
    void KeepPastNewRecord(uint64_t before, uint64_t now, const TDBCategoryData& entry) override;

private:
    static constexpr uint32_t kNoClass = UINT32_MAX;
    // Positions of one class of values (a number, the empty text, or no
    // clean number). Positions moved in or emptied since the last look make
    // it untidy: it may then hold them twice, out of order or stale.
    struct Bucket {
        std::vector<uint32_t> positions;
        bool tidy = true;
    };
    struct SlotIndex {
        int32_t slot = -1;
        std::vector<uint32_t> classOf;   // per walk position; kNoClass for an empty place
        std::vector<Bucket> buckets;     // kEmpty, kUnclean, then one per number
        std::unordered_map<long double, uint32_t> byNumber;
        std::vector<uint32_t> changed;   // positions whose value was set since
    };
    static constexpr uint32_t kEmpty = 0;   // empty text: 0, or no value for a raw link
    static constexpr uint32_t kUnclean = 1; // no number without an error: always evaluated
    // Brought up to the walk and the changed values.
    SlotIndex& IndexOf(const query::QX_Database& database, int32_t slot);
    uint32_t ClassOf(SlotIndex& index, size_t position) const;
    void Tidy(const SlotIndex& index, Bucket& bucket) const;
    // Looks the values of every walked entry up once (new ones when they
    // come); false when the database gives none.
    bool LookUpValues(const query::QX_Database& database);
    // The walk position of an entry, kNoClass when it is not walked.
    uint32_t PositionOf(int32_t id);
    // Whether a reported change may be applied: kept and current at before.
    bool Current(uint64_t before) const { return valid_ && changeCount_ == before; }

    uint64_t changeCount_ = 0;
    bool valid_ = false;
    WalkArgs args_;
    std::vector<int32_t> ids_;            // kIdNone where a deleted entry stood
    size_t emptied_ = 0;
    std::vector<const TValueList*> values_;
    bool valuesLookedUp_ = false;
    bool haveValues_ = false;
    std::unordered_map<int32_t, uint32_t> positions_; // made at the first change reported
    bool positionsMade_ = false;
    std::map<int32_t, SlotIndex> slots_;
};

} // namespace korvax
