#pragma once
// The work of the data field exports: adding (or updating) a field, its
// description, converting a value between its two forms and comparing two
// field lists, one home each. Each gives an error code (kErrorNone when
// done) and leaves the last error code alone: only an export's frame sets it.

#include <cstdint>
#include <string>
#include <string_view>

#include "korvax/core/frame.h"
#include "korvax/korvax.h"

namespace korvax {

class TDBManager;

// Adds a field described by desc (null: a text field with the next free
// default name "Neues Datenfeld<n>") at the end; desc->fieldIndex gets its
// index. A field of desc's name that exists already (mustBeNew refuses it
// with kErrorInputData) takes the type, decimals, link file and caption and
// moves to position (-1: the end); nothing else of it and no value changes.
// The linked SQL table may refuse the new column (kErrorSqlAddField); a
// name the engine does not take (empty, or with one of "|\{}") is refused
// without a code.
Outcome AddField(TDBManager& db, FieldDesc* desc, int32_t position, bool mustBeNew);

// The description of a field; for a link field, linkedOut (may be null)
// gets the description of the field it finally shows in the linked database
// (left untouched when the link does not resolve), otherwise a copy of out.
ErrorCode GetFieldInfo(TDBManager& db, int32_t index, FieldDesc* out, FieldDesc* linkedOut);

// A value of a field brought into its stored form (refused input:
// kErrorInputData) or into its display form.
struct ValueConversion {
    bool toStoredForm = false;
    bool yesNoAsWords = false;
    bool validate = false;
};
ErrorCode ConvertValue(TDBManager& db, int32_t index, std::string_view text, const ValueConversion& how,
                       std::string& converted);

// Both databases have fields of the same names (without regard to case)
// and types; with sameOrder in the same order too.
bool HasSameFields(const TDBManager& db, const TDBManager& other, bool sameOrder);

} // namespace korvax
