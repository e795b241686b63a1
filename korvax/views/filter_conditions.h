#pragma once
// What a named filter means for a database: each condition as a term of the
// query language, or as the German sentence the filter dialog shows. The
// stored form of the filters is korvax/settings/filter_list.h.

#include <string>

#include "korvax/settings/filter_list.h"

namespace korvax {

class TDBManager;

// The query form (queryForm) or the readable form of one condition;
// connective and operator are clamped into range and kept so. The query
// form fails when the field does not exist; the readable form always
// succeeds.
bool ConditionText(TDBFilterParts& condition, TDBManager& db, std::string& out, bool queryForm, bool caption);

// The conditions' query forms joined; false when one names a field the
// database no longer has.
bool FilterText(TDBFilterPartsItem& filter, TDBManager& db, std::string& out);

} // namespace korvax
