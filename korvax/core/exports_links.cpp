// Exports about link fields: where a link leads, moving a reference from one
// entry to another, and whether an entry's link names an existing entry.

#include <string>

#include "korvax/base/us_strings.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"
#include "platform/text.h"

using namespace korvax;

namespace korvax {

void ClearLinkInfo(char* info)
{
    if (!info)
        return;
    info[0] = '\0';
    info[kLinkInfoFieldOffset] = '\0';
}

void FillLinkInfo(char* info, const TDBManager& target, const TDBFieldInfo& field)
{
    if (!info)
        return;
    CopyToBuffer(info, kLinkInfoFieldOffset, target.FileName());
    CopyToBuffer(info + kLinkInfoFieldOffset, kLinkInfoSize - kLinkInfoFieldOffset, field.name);
}

TDBRecursChecker* ResolveCrossField(TDBManager& db, int32_t fieldIndex, TDBChainList& chains, const char* where)
{
    TDBRecursChecker* chain = SingleIntactChain(db, fieldIndex, chains);
    if (!chain)
        Trace(InvalidCrossDataText(where, db, *db.Field(fieldIndex), fieldIndex));
    return chain;
}

} // namespace korvax

extern "C" {

KORVAX_API int32_t KORVAX_GetCrossInfo(KORVAX_DB handle, int32_t fieldIndex, char* info)
{
    ClearLinkInfo(info);
    return RunFramedDb("GetCrossInfo", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBFieldInfo* field = db.Field(fieldIndex);
        if (!field) {
            SetLastError(kErrorFieldIndex);
            return 0;
        }
        if (field->Type() != kTypeLink) {
            SetLastError(kErrorCrossFieldIndex);
            return 0;
        }
        TDBChainList chains;
        const TDBRecursChecker* chain = ResolveCrossField(db, fieldIndex, chains, "KORVAX_GetCrossData()");
        if (!chain) {
            SetLastError(kErrorCrossTable);
            return 0;
        }
        const TDBManager& target = *chain->databases.back();
        FillLinkInfo(info, target, *target.Field(chain->fieldIndexes.back()));
        return 1;
    });
}

KORVAX_API int32_t KORVAX_UpdateCrossValue(KORVAX_DB handle, KORVAX_DB otherHandle, int32_t fieldIndex,
                                           int32_t oldId, int32_t newId)
{
    return RunFramedDb("UpdateCrossValue", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        TDBManager* other = FindDatabase(otherHandle);
        if (!other) {
            SetLastError(kErrorHandle);
            return 0;
        }
        oldId = db.ResolveId(oldId);
        newId = db.ResolveId(newId);
        if (oldId < 0 || newId < 0 || !db.GetEntry(oldId) || !db.GetEntry(newId)) {
            SetLastError(kErrorCursor);
            return 0;
        }
        const TDBFieldInfo* field = db.Field(fieldIndex);
        if (!field) {
            SetLastError(kErrorFieldIndex);
            return 0;
        }
        const std::string oldText = std::to_string(oldId);
        const std::string dbName = TrimBlanks(db.FileName());
        for (int32_t i = 0; i < other->FieldCount(); ++i) {
            const TDBFieldInfo& link = *other->Field(i);
            if (link.Type() != kTypeLink || !zlv::equalsNoCase(TrimBlanks(link.typeInfo.linkDatabaseFile), dbName)
                || !zlv::equalsNoCase(link.typeInfo.linkDisplayField, field->name))
                continue;
            const int32_t holder = other->FindByValue(i, oldText.c_str(), true, false, -1);
            if (holder < 0)
                continue;
            // Moved directly: the reference is the same data, only renumbered.
            TDBRecordData* data = other->GetRecordData(other->GetEntry(holder)->dataKey);
            data->SetValue(link.valuePosition, std::to_string(newId).c_str());
            other->Notify(kNotifyValueChanged, holder, i);
            other->MarkModified();
            break;
        }
        db.Notify(kNotifyCurrentChanged, newId, kNotifyNoValue);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_ExistsReferenceEntry(KORVAX_DB handle, KORVAX_DB otherHandle, int32_t id,
                                               int32_t fieldIndex)
{
    return RunFramedDb("ExistsReferenceEntry", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        TDBManager* other = FindDatabase(otherHandle);
        if (!other) {
            SetLastError(kErrorHandle);
            return 0;
        }
        id = db.ResolveId(id);
        if (!db.GetEntry(id)) {
            SetLastError(kErrorCursor);
            return 0;
        }
        const TDBFieldInfo* field = db.Field(fieldIndex);
        if (!field) {
            SetLastError(kErrorFieldIndex);
            return 0;
        }
        if (field->Type() != kTypeLink)
            return 0;
        const std::optional<std::string_view> value = db.GetValue(id, *field);
        if (!value) {
            SetLastError(kErrorCursor);
            return 0;
        }
        return other->GetEntry(LeadingEntryId(*value)) ? 1 : 0;
    });
}

} // extern "C"
