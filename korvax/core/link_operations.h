#pragma once
// The work of the exports about link fields: where a link leads, moving a
// reference from one entry to another, and whether an entry's link names an
// existing entry, one home each. Each gives an error code (kErrorNone when
// done) and leaves the last error code alone: only an export's frame sets it.

#include <cstdint>

#include "korvax/core/frame.h"

namespace korvax {

class TDBManager;
class TDBFieldInfo;

// The database and field a link field's one intact chain ends in.
// kErrorCrossFieldIndex for a field that is no link, kErrorCrossTable when
// the link cannot be followed.
ErrorCode GetCrossTarget(TDBManager& db, int32_t fieldIndex, const TDBManager*& target,
                         const TDBFieldInfo*& targetField);

// Moves the reference of the other database's first link to this database's
// field from one entry to another (both any ids, resolved here): the first
// entry holding the old id gets the new one. The host hears of the new entry.
ErrorCode UpdateCrossValue(TDBManager& db, TDBManager& other, int32_t fieldIndex, int32_t oldId, int32_t newId);

// Whether an entry's (any id) link field names an entry of the other
// database; a field that is no link names none.
ErrorCode ExistsReferenceEntry(TDBManager& db, const TDBManager& other, int32_t id, int32_t fieldIndex,
                               bool& exists);

} // namespace korvax
