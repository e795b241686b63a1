#pragma once
// The work of the exports that make entries (a record, a copy of a record,
// a category) and test them, one home each. Each gives an error code (kErrorNone when
// done) and leaves the last error code alone: only an export's frame sets it.

#include <cstdint>

#include "korvax/core/frame.h"

namespace korvax {

class TDBManager;

// A new record below a parent (any id, resolved here; none: the top level).
struct NewRecordRequest {
    int32_t parent = -1;
    const char* title = nullptr;
    bool temporary = false;
    const char* initialValue = nullptr;   // with fieldIndex, the value one field starts with
    int32_t fieldIndex = -1;
    void* messageWindow = nullptr;        // the linked table's messages
};

// Each makes the entry, puts it in every view, makes it current and tells
// the host; id gets the new entry's id. A parent must be a category. For a
// record the host may first refuse to leave the current entry
// (kErrorCancelled), and the linked table may refuse the row
// (kErrorSqlInsert; the entry is discarded).
ErrorCode AddRecord(TDBManager& db, const NewRecordRequest& request, int32_t& id);

// A copy of a record (source: any id) below a parent; counting fields keep
// their new numbers and read-only fields their initial values.
ErrorCode DuplicateRecord(TDBManager& db, int32_t source, int32_t parent, const char* title, int32_t& id);

ErrorCode AddCategory(TDBManager& db, int32_t parent, const char* name, int32_t& id);

// kErrorCursor when the database holds no entry of the id (the ids with
// fixed meanings name none here).
ErrorCode CheckEntry(const TDBManager& db, int32_t id);

// Whether the entry sought stands anywhere below the entry id in the default
// view; kErrorCursor when id is not there.
ErrorCode IsDescendant(TDBManager& db, int32_t id, int32_t sought, bool& descendant);

} // namespace korvax
