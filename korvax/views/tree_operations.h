#pragma once
// The work of the exports that walk the default view, describe an entry,
// change a category and list an entry's children, one home each. Each gives
// an error code (kErrorNone when done) and leaves the last error code alone:
// only an export's frame sets it.

#include <cstdint>
#include <vector>

#include "korvax/core/frame.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

// A step through the default view from a start entry (any id, resolved here).
struct SeekRequest {
    int32_t startId = KORVAX_ID_CURRENT;
    int32_t delta = 0;             // steps, negative backwards; 0 stays
    bool wrap = false;             // past either end on at the other
    bool tree = false;             // into open categories and out again
    int32_t kind = KORVAX_KIND_ALL;   // entries of the other sort are passed over
    bool select = true;            // the cursor moves there (the host may refuse)
    bool notify = true;            // with select: the host hears of the new entry
};
// reached gets the entry stepped to (without select), else the entry the
// cursor stands on; -1 with kErrorCursor when the step runs out. With
// owner, the category standing for it in the default view.
ErrorCode Seek(TDBManager& db, const SeekRequest& request, int32_t& reached, int32_t* owner);

// What KORVAX_GetCategoryInfo fills for an entry (id as it is).
ErrorCode GetCategoryInfo(TDBManager& db, int32_t id, CategoryInfo* info);

// Changes an entry (any id, resolved here): its name (both texts), its
// folder state in a view, its place below or beside another entry
// (moveType as MoveNode; with testOnly only the check). Every given part
// is done in that order; the database is marked modified and the host told.
struct CategoryChange {
    const char* name = nullptr;
    const int32_t* expanded = nullptr;
    int32_t viewIndex = 0;         // the view whose folder opens or closes
    const int32_t* parent = nullptr;
    const int32_t* position = nullptr;
    int32_t moveType = 0;
    bool testOnly = false;
};
// resultPosition, when given, gets the slot the move reached.
ErrorCode SetCategoryInfo(TDBManager& db, int32_t id, const CategoryChange& change, int32_t* resultPosition);

// The entries below an entry's node in a view, in tree order.
struct ChildListRequest {
    int32_t viewIndex = 0;
    int32_t kind = KORVAX_KIND_VIEW;   // or categories, records, both
    bool recursive = false;
    bool onlyExpanded = false;
    bool includeSelf = false;
    bool reverse = false;
    const char* filter = nullptr;  // a filter text each entry must pass, or none
};
// The entry is any id (resolved here). Without a list only the entry is
// checked; otherwise kErrorView when it has no node in the view and
// kErrorQuery when the filter fails.
ErrorCode GetChildList(TDBManager& db, int32_t id, const ChildListRequest& request, std::vector<int32_t>* ids);

} // namespace korvax
