// Exports of the named filters: the text of a filter, a filter of one
// condition, one filter per distinct value of a field, and the term of one
// condition.

#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/views/filter_conditions.h"
#include "korvax/views/filter_operations.h"

using namespace korvax;

namespace {

// Process-wide result buffers: the next call overwrites them.
TResultBuffer g_filterText;
// Kept apart from g_filterText, so fetching a term does not overwrite a filter text the caller
// still holds.
TResultBuffer g_parseText;

// Null texts become empty ones. The connective and the opening and closing texts are not taken
// from desc and keep their defaults, which suits a filter of a single condition.
TDBFilterParts ConditionFrom(const FilterPartDesc& desc)
{
    TDBFilterParts condition;
    condition.fieldName = desc.fieldName ? desc.fieldName : "";
    condition.op = desc.op;
    condition.value = desc.value ? desc.value : "";
    condition.exact = desc.exact;
    condition.caseSensitive = desc.caseSensitive;
    condition.startsWith = desc.startsWith;
    condition.wildcard = desc.wildcard;
    return condition;
}

} // namespace

extern "C" {

KORVAX_API const char* KORVAX_GetFilter(KORVAX_DB handle, const char* name)
{
    return RunFramedDb("GetFilter", handle, static_cast<const char*>(nullptr), [&](TDBManager& db) -> const char* {
        // A null name is looked up as the empty name.
        TDBFilterPartsItem* filter = FilterListOf(db).Find(name ? name : "");
        std::string text;
        // NULL covers both an unknown filter and one that names a field the database lacks. A
        // filter without conditions gives an empty text instead.
        if (!filter || !FilterText(*filter, db, text))
            return nullptr;
        // text ends with this call, so the result has to be stored in the process-wide buffer
        // before its pointer goes out.
        return StoreResult(g_filterText, text);
    });
}

KORVAX_API int32_t KORVAX_SetFilter(KORVAX_DB handle, const char* name, const FilterPartDesc* desc)
{
    return RunFramedDb("SetFilter", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Must come before ConditionFrom, which dereferences desc. The error code is set by hand
        // because no operation has run that could report one.
        if (!desc) {
            SetLastError(kErrorInputData);
            return 0;
        }
        SetFilter(db, name ? name : "", ConditionFrom(*desc));
        return 1;
    });
}

KORVAX_API int32_t KORVAX_AutoFilter(KORVAX_DB handle, int32_t fieldIndex, const char* allName)
{
    return RunFramedDb("AutoFilter", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // allName is passed on as it came, null included, unlike the filter names in the exports
        // above.
        return Succeeded(AutoFilter(db, fieldIndex, allName)) ? 1 : 0;
    });
}

KORVAX_API const char* KORVAX_GetInternalParseString(KORVAX_DB handle, int32_t fieldIndex, const char* value,
                                                     int32_t flags)
{
    return RunFramedDb("GetInternalParseString", handle, static_cast<const char*>(nullptr),
                       [&](TDBManager& db) -> const char* {
        // The field goes to ConditionTerm by index, so fieldName stays unset here, and op keeps
        // its default because this export has no operator parameter.
        TDBFilterParts condition;
        condition.value = value ? value : "";
        // Bits 2 and 4 switch a property off, while 8 and 16 switch one on. Flags of 0 therefore
        // mean exact and case-sensitive, and flags of 14 (2 + 4 + 8) mean inexact, any case,
        // starting with the value.
        condition.exact = (flags & 2) ? 0 : 1;
        condition.caseSensitive = (flags & 4) ? 0 : 1;
        condition.startsWith = (flags & 8) ? 1 : 0;
        condition.wildcard = (flags & 16) ? 1 : 0;
        // This export reports by its result alone: NULL without an error code.
        std::string term;
        if (ConditionTerm(db, fieldIndex, condition, term) != kErrorNone)
            return nullptr;
        return StoreResult(g_parseText, term);
    });
}

} // extern "C"
