#pragma once
// What a filtered child list keeps for the next call on the same database:
// the walk's entries for one set of walk arguments and, per value slot that
// a filter tests for equality with a number, where in the walk each number
// stands. A filter whose first test is such an equality (or several joined
// by "or") then evaluates only the entries that can pass it: every other
// entry gives false without an error, as its evaluation would. The numbers
// are looked at from the second list of an unchanged walk on, so a list
// after each change costs what evaluating every entry costs. Everything
// kept is dropped as soon as the process's data change count moves
// (change_count.h).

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
    Entries Candidates(const query::QX_Database& database, std::span<const query::QX_KeyTest> tests);

private:
    struct SlotIndex {
        std::unordered_map<long double, std::vector<uint32_t>> byNumber;
        std::vector<uint32_t> empty;   // empty text: 0, or no value for a raw link
        std::vector<uint32_t> unclean; // no number without an error: always evaluated
    };
    const SlotIndex& IndexOf(const query::QX_Database& database, int32_t slot);
    // Looks the values of every walked entry up once; false when the
    // database gives none.
    bool LookUpValues(const query::QX_Database& database);

    uint64_t changeCount_ = 0;
    bool valid_ = false;
    WalkArgs args_;
    std::vector<int32_t> ids_;
    std::vector<const TValueList*> values_;
    bool valuesLookedUp_ = false;
    bool haveValues_ = false;
    std::map<int32_t, SlotIndex> slots_;
};

} // namespace korvax
