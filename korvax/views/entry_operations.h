#pragma once
// The work of the exports that delete entries, empty a database and read a
// link's choice of values, one home each. Each gives an error code
// (kErrorNone when done) and leaves the last error code alone: only an
// export's frame sets it.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/core/frame.h"

namespace korvax {

class TDBManager;
class TDBFieldInfo;

// Deletes an entry (any id, resolved here) with what lies below it: the
// bits of mode (KORVAX_DELETE_*) say whether categories and records below
// go with it; what stays moves to the top level. ask lets the host refuse
// first (kErrorCancelled). A failed SQL deletion stops with kErrorSqlDelete;
// what was deleted before stays deleted, with the views tidy.
ErrorCode DeleteRecord(TDBManager& db, int32_t id, int32_t mode, bool ask, void* messageWindow, bool tidy);

// Takes every entry out (with keepStructure the categories stay).
ErrorCode EmptyData(TDBManager& db, bool keepStructure);

// The values of a field (for a link field: of its target field) for the
// entries a start id chooses, optionally passed through a filter text.
struct CrossData {
    const TDBManager* target = nullptr;     // where the values come from
    const TDBFieldInfo* targetField = nullptr;
    std::vector<int32_t> ids;
    std::vector<std::string> texts;         // display texts, one per id
};
ErrorCode GetCrossData(TDBManager& db, int32_t fieldIndex, int32_t startId, const char* filter,
                       bool includeCategories, CrossData& result);

} // namespace korvax
