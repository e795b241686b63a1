// Exports of the data fields: adding and updating, lookup by name and index,
// descriptions, conversion of a value, and comparing two field lists.

#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/field_operations.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"

using namespace korvax;

extern "C" {

// Gives 1 on success, 0 for a failure that has an error code, and -3 for a refused name. A caller
// must therefore compare with 1 and not merely test for nonzero.
KORVAX_API int32_t KORVAX_AddField(KORVAX_DB handle, FieldDesc* desc, int32_t position, int32_t mustBeNew)
{
    return RunFramedDb("AddField", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const Outcome outcome = AddField(db, desc, position, mustBeNew != 0);
        if (Succeeded(outcome))
            return 1;
        // A name the engine does not take gives -3 and no error code.
        return outcome.code == kErrorNone ? -3 : 0;
    });
}

KORVAX_API int32_t KORVAX_GetFieldSize(KORVAX_DB handle)
{
    return RunFramedDb("GetFieldSize", handle, int32_t{0},
                       [&](TDBManager& db) -> int32_t { return db.FieldCount(); });
}

// Runs without the frame and sets no error code; an unknown handle or index just gives NULL. The
// pointer leads into the field's own name, so the host must not free it and should copy it before
// the field or database changes.
KORVAX_API const char* KORVAX_GetFieldName(KORVAX_DB handle, int32_t index)
{
    const TDBManager* db = FindDatabase(handle);
    const TDBFieldInfo* field = db ? db->Field(index) : nullptr;
    return field ? field->name.c_str() : nullptr;
}

KORVAX_API int32_t KORVAX_GetFieldIndex(KORVAX_DB handle, const char* name)
{
    return RunFramedDb("GetFieldIndex", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        int32_t index = -1;
        // A missing name is reported just like an unknown one, with -1 and kErrorFieldIndex.
        if (!name || !db.FindField(name, &index)) {
            SetLastError(kErrorFieldIndex);
            return -1;
        }
        return index;
    });
}

KORVAX_API int32_t KORVAX_GetFieldInfo(KORVAX_DB handle, int32_t index, FieldDesc* out, FieldDesc* linkedOut)
{
    return RunFramedDb("GetFieldInfo", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(GetFieldInfo(db, index, out, linkedOut)) ? 1 : 0;
    });
}

KORVAX_API const char* KORVAX_ConvertData(KORVAX_DB handle, int32_t index, const char* text,
                                          int32_t toStoredForm, int32_t yesNoAsWords, int32_t validate)
{
    // One buffer serves all calls, so the host must copy the text before it converts the next
    // value.
    static TResultBuffer result;
    return RunFramedDb("ConvertData", handle, static_cast<const char*>(nullptr),
                       [&](TDBManager& db) -> const char* {
        const ValueConversion how{.toStoredForm = toStoredForm != 0,
                                  .yesNoAsWords = yesNoAsWords != 0,
                                  .validate = validate != 0};
        std::string converted;
        // A null text is converted as an empty one; NULL comes back when the conversion fails.
        if (!Succeeded(ConvertValue(db, index, text ? text : "", how, converted)))
            return nullptr;
        return StoreResult(result, converted);
    });
}

KORVAX_API int32_t KORVAX_HasSameDataFields(KORVAX_DB handle, KORVAX_DB otherHandle, int32_t sameOrder)
{
    return RunFramedDb("HasSameDataFields", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // The frame resolves only the first handle, so the second is looked up here. A result of 0
        // can mean different fields or a failure, and only the error code tells them apart.
        const TDBManager* other = FindDatabase(otherHandle);
        if (!other) {
            SetLastError(kErrorHandle);
            return 0;
        }
        return HasSameFields(db, *other, sameOrder != 0) ? 1 : 0;
    });
}

} // extern "C"
