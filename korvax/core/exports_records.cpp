// Exports that create records and categories and test entries.

#include <cstring>
#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/record_operations.h"
#include "korvax/korvax.h"

using namespace korvax;

namespace {

// The identifier buffer of a host holds 36 characters and the terminator.
constexpr size_t kIdentifierBufferSize = 37;

} // namespace

extern "C" {

// Returns the id of the new record, or -1 on failure. Since 0 is not the failure value, a host
// must test for a negative result; the same goes for KORVAX_DuplicateRecord and
// KORVAX_AddCategory.
KORVAX_API int32_t KORVAX_AddRecord(KORVAX_DB handle, int32_t parent, const char* title, int32_t temporary,
                                    const char* initialValue, int32_t fieldIndex, int32_t /*ignored*/,
                                    void* messageWindow)
{
    return RunFramedDb("AddRecord", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        // A new record changes this database alone.
        TChangingDatabase changing(db.OwnChangeCount());
        const NewRecordRequest request{.parent = parent,
                                       .title = title,
                                       .temporary = temporary != 0,
                                       .initialValue = initialValue,
                                       .fieldIndex = fieldIndex,
                                       .messageWindow = messageWindow};
        int32_t id = -1;
        // The id is passed on only after success, so a value set before a later step failed does
        // not reach the host.
        return Succeeded(AddRecord(db, request, id)) ? id : -1;
    });
}

KORVAX_API int32_t KORVAX_DuplicateRecord(KORVAX_DB handle, int32_t source, int32_t parent, const char* title)
{
    return RunFramedDb("DuplicateRecord", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        int32_t id = -1;
        return Succeeded(DuplicateRecord(db, source, parent, title, id)) ? id : -1;
    });
}

KORVAX_API int32_t KORVAX_AddCategory(KORVAX_DB handle, int32_t parent, const char* name)
{
    return RunFramedDb("AddCategory", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        int32_t id = -1;
        return Succeeded(AddCategory(db, parent, name, id)) ? id : -1;
    });
}

// Every failure of CheckEntry becomes 0, so the result alone does not tell why an id was refused.
KORVAX_API int32_t KORVAX_HasMember(KORVAX_DB handle, int32_t id)
{
    return RunFramedDb("HasMember", handle, int32_t{0},
                       [&](TDBManager& db) -> int32_t { return Succeeded(CheckEntry(db, id)) ? 1 : 0; });
}

KORVAX_API int32_t KORVAX_GetDBIdentifier(KORVAX_DB handle, char* buffer)
{
    return RunFramedDb("GetDBIdentifier", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // A missing buffer gives 0 without an error code being set here.
        if (!buffer)
            return 0;
        // The host's buffer must have room for all 37 bytes, since its real size is not known
        // here.
        CopyToBuffer(buffer, kIdentifierBufferSize, db.FileState().identifier);
        return 1;
    });
}

// Asks for descent and not for direct parenthood, so an entry several levels down counts too.
KORVAX_API int32_t KORVAX_IsChildOf(KORVAX_DB handle, int32_t id, int32_t sought)
{
    return RunFramedDb("IsChildOf", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        bool descendant = false;
        // The conditional applies to the whole conjunction: 1 needs both a successful check and a
        // positive answer, and a failed check gives 0 like a negative one.
        return Succeeded(IsDescendant(db, id, sought, descendant)) && descendant ? 1 : 0;
    });
}

} // extern "C"
