// The operations behind KORVAX_AddField, KORVAX_GetFieldInfo,
// KORVAX_ConvertData and KORVAX_HasSameDataFields.

#include "korvax/core/field_operations.h"

#include <algorithm>
#include <cstring>

#include "korvax/core/db_manager.h"
#include "korvax/core/links.h"

namespace korvax {

namespace {

bool HasForbiddenNameCharacter(const std::string& name)
{
    return name.find_first_of("|\\{}") != std::string::npos;
}

std::string UnusedDefaultFieldName(const TDBManager& db)
{
    // Takes the lowest free number, so gaps are filled: with 1 and 3 in use the new name ends in
    // 2.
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
    // Updating a hidden field makes it visible again, whatever the description says.
    field.typeInfo.hidden = false;
    field.typeInfo.type = desc.type;
    field.typeInfo.decimals = desc.decimals;
    // Null keeps the present link file, whereas an empty text replaces it; the caption follows the
    // same rule.
    if (desc.linkDatabaseFile)
        field.typeInfo.linkDatabaseFile = desc.linkDatabaseFile;
    if (desc.caption)
        field.caption = desc.caption;
    const int32_t last = db.FieldCount() - 1;
    // With five fields last is 4: position 9 becomes 4, -1 becomes 4 and -3 becomes 0. The field
    // at index exists, so last is never negative, as clamp requires.
    const int32_t target = position == -1 ? last : std::clamp(position, 0, last);
    db.MoveField(index, target);
    // Kept unmarked the change would be lost when the database is closed.
    db.MarkModified();
}

} // namespace

Outcome AddField(TDBManager& db, FieldDesc* desc, int32_t position, bool mustBeNew)
{
    TDBFieldInfo field;
    if (desc) {
        if (!desc->name)
            return Outcome::Refused(kErrorInputData);
        int32_t existing = -1;
        if (db.FindField(desc->name, &existing)) {
            if (mustBeNew)
                return Outcome::Refused(kErrorInputData);
            UpdateExistingField(db, existing, *desc, position);
            return Outcome::Done();
        }
        // Reached only for a name that was not found, so a field that already bears such a name
        // can still be updated above.
        if (*desc->name == '\0' || HasForbiddenNameCharacter(desc->name))
            return Outcome::Refused();
        field.FromDesc(*desc);
    } else {
        field.name = UnusedDefaultFieldName(db);
        field.caption = field.name;
    }
    // Asked before the records are touched, so that a refusal leaves the database without a
    // half-added field.
    if (!db.SqlAddField(nullptr, field))
        return Outcome::Refused(kErrorSqlAddField);
    db.AddFieldToRecords(field, -1);
    db.MarkModified();
    // The new field was appended, so its index is the last one. Updating an existing field returns
    // earlier and does not write this member.
    if (desc)
        desc->fieldIndex = db.FieldCount() - 1;
    return Outcome::Done();
}

ErrorCode GetFieldInfo(TDBManager& db, int32_t index, FieldDesc* out, FieldDesc* linkedOut)
{
    const TDBFieldInfo* field = db.Field(index);
    if (!field)
        return kErrorFieldIndex;
    if (!out)
        return kErrorTargetData;
    field->ToDesc(*out);
    // The bytewise copy shares its text pointers with out and takes over its fieldIndex too.
    if (linkedOut && field->Type() != kTypeLink) {
        std::memcpy(linkedOut, out, sizeof(FieldDesc));
    } else if (linkedOut) {
        TDBManager* targetDb = nullptr;
        TDBFieldInfo* target = nullptr;
        // An unresolved link still ends in kErrorNone, so a caller that must notice it has to
        // preset linkedOut. The texts filled in here belong to the target field, not to the link
        // field.
        if (GetLinkTarget(db, index, targetDb, target))
            target->ToDesc(*linkedOut);
    }
    return kErrorNone;
}

ErrorCode ConvertValue(TDBManager& db, int32_t index, std::string_view text, const ValueConversion& how,
                       std::string& converted)
{
    const TDBFieldInfo* field = db.Field(index);
    if (!field)
        return kErrorFieldIndex;
    // Normalize may trim its input, so it needs a string of its own rather than the caller's view.
    std::string input(text);
    if (how.toStoredForm) {
        // Refused input is reported rather than handed back as if it were
        // converted.
        if (!field->typeInfo.Normalize(input, converted, how.validate, nullptr))
            return kErrorInputData;
    } else {
        // The false turns off normalizing first: the text is taken to be in stored form already.
        TDataTypeInfo::CreateDisplayString(field, input, converted, how.yesNoAsWords, false, &db);
    }
    return kErrorNone;
}

bool HasSameFields(const TDBManager& db, const TDBManager& other, bool sameOrder)
{
    // With equal counts, and names distinct within a database, searching in one direction is
    // enough.
    if (db.FieldCount() != other.FieldCount())
        return false;
    for (int32_t i = 0; i < db.FieldCount(); ++i) {
        int32_t otherIndex = -1;
        const TDBFieldInfo* match = other.FindField(db.Field(i)->name, &otherIndex);
        // For fields A, B against B, A of the same types, A is found at index 1 instead of 0,
        // which fails only under sameOrder.
        if (!match || match->Type() != db.Field(i)->Type() || (sameOrder && otherIndex != i))
            return false;
    }
    return true;
}

} // namespace korvax
