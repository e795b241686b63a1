// Exports about link fields: where a link leads, moving a reference from one
// entry to another, and whether an entry's link names an existing entry.

#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/link_operations.h"
#include "korvax/core/links.h"
#include "korvax/korvax.h"

using namespace korvax;

namespace korvax {

// The block holds two texts, the file name at its start and the field name at
// kLinkInfoFieldOffset. One terminator at the start of each makes both empty.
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
    // The offset of the second text is also the room for the first, so a long file name cannot run
    // into the field name. The field name gets what remains of the block.
    CopyToBuffer(info, kLinkInfoFieldOffset, target.FileName());
    CopyToBuffer(info + kLinkInfoFieldOffset, kLinkInfoSize - kLinkInfoFieldOffset, field.name);
}

const TDBRecursChecker* ResolveCrossField(TDBManager& db, int32_t fieldIndex, TDBChainList& chains,
                                          const char* where)
{
    const TDBRecursChecker* chain = SingleIntactChain(db, fieldIndex, chains);
    // The field is dereferenced for the trace text, so fieldIndex must be a valid index in db even
    // when no chain is found.
    if (!chain)
        Trace(InvalidCrossDataText(where, db, *db.Field(fieldIndex), fieldIndex));
    return chain;
}

} // namespace korvax

extern "C" {

KORVAX_API int32_t KORVAX_GetCrossInfo(KORVAX_DB handle, int32_t fieldIndex, char* info)
{
    // Done before the handle is checked, so that a host finds two empty texts after any failure,
    // an unknown handle included.
    ClearLinkInfo(info);
    return RunFramedDb("GetCrossInfo", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBManager* target = nullptr;
        const TDBFieldInfo* targetField = nullptr;
        if (!Succeeded(GetCrossTarget(db, fieldIndex, target, targetField)))
            return 0;
        FillLinkInfo(info, *target, *targetField);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_UpdateCrossValue(KORVAX_DB handle, KORVAX_DB otherHandle, int32_t fieldIndex,
                                           int32_t oldId, int32_t newId)
{
    return RunFramedDb("UpdateCrossValue", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Only the first handle has been resolved by the frame; an unknown second one ends here,
        // before any value is touched.
        TDBManager* other = FindDatabase(otherHandle);
        if (!other) {
            SetLastError(kErrorHandle);
            return 0;
        }
        return Succeeded(UpdateCrossValue(db, *other, fieldIndex, oldId, newId)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_ExistsReferenceEntry(KORVAX_DB handle, KORVAX_DB otherHandle, int32_t id,
                                               int32_t fieldIndex)
{
    return RunFramedDb("ExistsReferenceEntry", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBManager* other = FindDatabase(otherHandle);
        if (!other) {
            SetLastError(kErrorHandle);
            return 0;
        }
        bool exists = false;
        // The flag counts only if the check itself succeeded. A host sees 0 both for a missing
        // entry and for a failed check.
        return Succeeded(ExistsReferenceEntry(db, *other, id, fieldIndex, exists)) && exists ? 1 : 0;
    });
}

} // extern "C"
