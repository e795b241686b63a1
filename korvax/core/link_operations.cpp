// The operations behind KORVAX_GetCrossInfo, KORVAX_UpdateCrossValue and
// KORVAX_ExistsReferenceEntry.

#include "korvax/core/link_operations.h"

#include <optional>
#include <string>
#include <string_view>

#include "korvax/base/us_strings.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/links.h"
#include "korvax/core/notification.h"
#include "platform/text.h"

namespace korvax {

ErrorCode GetCrossTarget(TDBManager& db, int32_t fieldIndex, const TDBManager*& target,
                         const TDBFieldInfo*& targetField)
{
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    if (field->Type() != kTypeLink)
        return kErrorCrossFieldIndex;
    // Declared outside the call because the chain returned may be owned by this list and is read
    // below.
    TDBChainList chains;
    const TDBRecursChecker* chain = ResolveCrossField(db, fieldIndex, chains, "KORVAX_GetCrossData()");
    if (!chain)
        return kErrorCrossTable;
    // The two lists run in step, and their last items are the end of the link: for a chain from A
    // over B to C, the target is C with C's field. Both outputs are written only once a chain is
    // found.
    target = chain->databases.back();
    targetField = target->Field(chain->fieldIndexes.back());
    return kErrorNone;
}

ErrorCode UpdateCrossValue(TDBManager& db, TDBManager& other, int32_t fieldIndex, int32_t oldId, int32_t newId)
{
    // Resolved before anything else, since the stored reference is compared and written as the
    // decimal text of the resolved id.
    oldId = db.ResolveId(oldId);
    newId = db.ResolveId(newId);
    if (oldId < 0 || newId < 0 || !db.GetEntry(oldId) || !db.GetEntry(newId))
        return kErrorCursor;
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    const std::string oldText = std::to_string(oldId);
    const std::string dbName = TrimBlanks(db.FileName());
    for (int32_t i = 0; i < other.FieldCount(); ++i) {
        const TDBFieldInfo& link = *other.Field(i);
        // A field of the other database counts when it is a link that names this database's file,
        // ignoring case and outer blanks, and shows this very field.
        if (link.Type() != kTypeLink || !zlv::equalsNoCase(TrimBlanks(link.typeInfo.linkDatabaseFile), dbName)
            || !zlv::equalsNoCase(link.typeInfo.linkDisplayField, field->name))
            continue;
        const int32_t holder = other.FindByValue(i, oldText.c_str(), true, false, -1);
        // A matching link that no entry holds the old id in does not end the search; the next
        // matching field is tried.
        if (holder < 0)
            continue;
        // Moved directly: the reference is the same data, only renumbered.
        TDBRecordData* data = other.GetRecordData(other.GetEntry(holder)->dataKey);
        // With oldId 12 and newId 40, the holder's "12" becomes "40". The break below ends after
        // this one entry, so further holders of the old id keep it.
        data->SetValue(link.valuePosition, std::to_string(newId).c_str());
        other.Notify(kNotifyValueChanged, holder, i);
        other.MarkModified();
        break;
    }
    // Sent even when no reference was moved, which is no error either.
    db.Notify(kNotifyCurrentChanged, newId, kNotifyNoValue);
    return kErrorNone;
}

ErrorCode ExistsReferenceEntry(TDBManager& db, const TDBManager& other, int32_t id, int32_t fieldIndex,
                               bool& exists)
{
    // Set first, so that every early return leaves a defined answer.
    exists = false;
    id = db.ResolveId(id);
    if (!db.GetEntry(id))
        return kErrorCursor;
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    if (field->Type() != kTypeLink)
        return kErrorNone;
    const std::optional<std::string_view> value = db.GetValue(id, *field);
    if (!value)
        return kErrorCursor;
    // Only the number at the front of the value counts: "12" looks for entry 12, while an empty
    // value gives kIdNone instead of entry 0. The entry is looked up in the database passed in,
    // whichever file the link itself names.
    exists = other.GetEntry(LeadingEntryId(*value)) != nullptr;
    return kErrorNone;
}

} // namespace korvax
