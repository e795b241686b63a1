// Exports of the data fields: adding and updating, lookup by name and index,
// descriptions, conversion of a value, and comparing two field lists.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"
#include "korvax/korvax.h"
#include "platform/text.h"

using namespace korvax;

namespace {

bool HasForbiddenNameCharacter(const std::string& name)
{
    return name.find_first_of("|\\{}") != std::string::npos;
}

std::string UnusedDefaultFieldName(const TDBManager& db)
{
    for (int32_t n = 1;; ++n) {
        std::string name = "Neues Datenfeld" + std::to_string(n);
        if (!db.FindField(name))
            return name;
    }
}

// An existing field takes the type, decimals and (when given) the link file
// and caption of the description and moves to the position; nothing else
// of it and none of the values change.
void UpdateExistingField(TDBManager& db, int32_t index, const FieldDesc& desc, int32_t position)
{
    TDBFieldInfo& field = *db.Field(index);
    field.typeInfo.hidden = false;
    field.typeInfo.type = desc.type;
    field.typeInfo.decimals = desc.decimals;
    if (desc.linkDatabaseFile)
        field.typeInfo.linkDatabaseFile = desc.linkDatabaseFile;
    if (desc.caption)
        field.caption = desc.caption;
    const int32_t last = db.FieldCount() - 1;
    const int32_t target = position == -1 ? last : std::clamp(position, 0, last);
    db.MoveField(index, target);
    // Kept unmarked the change would be lost when the database is closed.
    db.MarkModified();
}

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_AddField(KORVAX_DB handle, FieldDesc* desc, int32_t position, int32_t mustBeNew)
{
    return RunFramedDb("AddField", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        TDBFieldInfo field;
        if (desc) {
            if (!desc->name) {
                SetLastError(kErrorInputData);
                return 0;
            }
            int32_t existing = -1;
            if (db.FindField(desc->name, &existing)) {
                if (mustBeNew) {
                    SetLastError(kErrorInputData);
                    return 0;
                }
                UpdateExistingField(db, existing, *desc, position);
                return 1;
            }
            if (*desc->name == '\0' || HasForbiddenNameCharacter(desc->name))
                return -3;
            field.FromDesc(*desc);
        } else {
            field.name = UnusedDefaultFieldName(db);
            field.caption = field.name;
        }
        if (!db.SqlAddField(nullptr, field)) {
            SetLastError(kErrorSqlAddField);
            return 0;
        }
        db.AddFieldToRecords(field, -1);
        db.MarkModified();
        if (desc)
            desc->fieldIndex = db.FieldCount() - 1;
        return 1;
    });
}

KORVAX_API int32_t KORVAX_GetFieldSize(KORVAX_DB handle)
{
    return RunFramedDb("GetFieldSize", handle, int32_t{0},
                       [&](TDBManager& db) -> int32_t { return db.FieldCount(); });
}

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
        const TDBFieldInfo* field = db.Field(index);
        if (!field) {
            SetLastError(kErrorFieldIndex);
            return 0;
        }
        if (!out) {
            SetLastError(kErrorTargetData);
            return 0;
        }
        field->ToDesc(*out);
        // A link field describes the field it finally shows in the linked
        // database; a link that does not resolve leaves linkedOut untouched.
        if (linkedOut && field->Type() != kTypeLink) {
            std::memcpy(linkedOut, out, sizeof(FieldDesc));
        } else if (linkedOut) {
            TDBManager* targetDb = nullptr;
            TDBFieldInfo* target = nullptr;
            if (GetLinkTarget(db, index, targetDb, target))
                target->ToDesc(*linkedOut);
        }
        return 1;
    });
}

KORVAX_API const char* KORVAX_ConvertData(KORVAX_DB handle, int32_t index, const char* text,
                                          int32_t toStoredForm, int32_t yesNoAsWords, int32_t validate)
{
    static TResultBuffer result;
    return RunFramedDb("ConvertData", handle, static_cast<const char*>(nullptr),
                       [&](TDBManager& db) -> const char* {
        const TDBFieldInfo* field = db.Field(index);
        if (!field) {
            SetLastError(kErrorFieldIndex);
            return nullptr;
        }
        std::string input = text ? text : "";
        std::string converted;
        if (toStoredForm) {
            if (!field->typeInfo.Normalize(input, converted, validate != 0, nullptr)) {
                // Refused input is reported rather than handed back as if
                // it were converted.
                SetLastError(kErrorInputData);
                return nullptr;
            }
        } else {
            TDataTypeInfo::CreateDisplayString(field, input, converted, yesNoAsWords != 0, false, &db);
        }
        return StoreResult(result, converted);
    });
}

KORVAX_API int32_t KORVAX_HasSameDataFields(KORVAX_DB handle, KORVAX_DB otherHandle, int32_t sameOrder)
{
    return RunFramedDb("HasSameDataFields", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBManager* other = FindDatabase(otherHandle);
        if (!other) {
            SetLastError(kErrorHandle);
            return 0;
        }
        if (db.FieldCount() != other->FieldCount())
            return 0;
        for (int32_t i = 0; i < db.FieldCount(); ++i) {
            int32_t otherIndex = -1;
            const TDBFieldInfo* match = other->FindField(db.Field(i)->name, &otherIndex);
            if (!match || match->Type() != db.Field(i)->Type() || (sameOrder && otherIndex != i))
                return 0;
        }
        return 1;
    });
}

} // extern "C"
