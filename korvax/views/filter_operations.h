#pragma once
// The work of the named-filter exports that set a filter of one condition,
// make filters from a field's values and give the term of one condition. Each gives an error code
// (kErrorNone when done) and leaves the last error code alone: only an
// export's frame sets it.

#include <cstdint>
#include <string>

#include "korvax/core/frame.h"
#include "korvax/settings/filter_list.h"

namespace korvax {

class TDBManager;

// KORVAX_SetFilter's work: the named filter (made when there is none of the
// name) holds the one condition. Marks the database modified.
void SetFilter(TDBManager& db, const std::string& name, const TDBFilterParts& condition);

// Replaces every named filter by one without conditions (allName, none: an
// empty name) and one per distinct value of the field over the default
// view's entries, named by the value: sorted, without regard to case, the
// first spelling kept, blanks trimmed. kErrorFieldIndex for a field outside
// the table. Marks the database modified.
ErrorCode AutoFilter(TDBManager& db, int32_t fieldIndex, const char* allName);

// The query term of a condition on the field (its name is set here).
// kErrorFieldIndex for a field outside the table.
ErrorCode ConditionTerm(TDBManager& db, int32_t fieldIndex, TDBFilterParts condition, std::string& term);

} // namespace korvax
