// Exports that write and read field values and the per-entry extras
// (special data, time stamps, identifier).

#include <cstring>
#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/links.h"
#include "korvax/core/notification.h"
#include "korvax/core/value_operations.h"
#include "korvax/korvax.h"

using namespace korvax;

namespace {

// The caller passes no length for the identifier, so a buffer given to KORVAX_GetInternalData must
// hold at least this many bytes.
constexpr size_t kIdentifierBufferSize = 37;
// The largest error text handed to a caller's buffer, terminator included.
constexpr size_t kErrorTextBufferSize = 260;

// Equal sizes do not prove equal layouts. The converters below fill the structs by position, so a
// member moved or inserted in either struct has to be followed in both functions.
static_assert(sizeof(KORVAX_SYSTEMTIME) == sizeof(zlv::SYSTEMTIME));

// The day of the week stands before the day of the month: Tuesday, 5 March 2024 becomes 2024, 3,
// 2, 5 and then the time parts.
KORVAX_SYSTEMTIME ToBoundary(const zlv::SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

zlv::SYSTEMTIME FromBoundary(const KORVAX_SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_SetData(KORVAX_DB handle, int32_t fieldIndex, const char* value, int32_t id,
                                  int32_t check, char* errorText, void* messageWindow)
{
    return RunFramedDb("SetData", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // A value changes in this database alone.
        TChangingDatabase changing(db.OwnChangeCount());
        // Set apart from the error code. Without a refusal text errorText keeps its old contents,
        // so a caller must look at the return value before reading the buffer, which has to hold
        // kErrorTextBufferSize bytes.
        std::optional<std::string> refusal;
        const ErrorCode code = SetValue(db, fieldIndex, value, id, check != 0, &refusal, messageWindow);
        if (refusal)
            CopyToBuffer(errorText, kErrorTextBufferSize, *refusal);
        return Succeeded(code) ? 1 : 0;
    });
}

KORVAX_API const char* KORVAX_GetData(KORVAX_DB handle, int32_t fieldIndex, int32_t id, int32_t raw,
                                      int32_t yesNoAsText)
{
    // Static, so that text formed in it outlives the call. All databases and fields share it, so a
    // caller should copy the returned text before calling again. A failed lookup gives null, which
    // differs from an empty value.
    static TResultBuffer display;
    return RunFramedDb("GetData", handle, static_cast<const char*>(nullptr),
                       [&](TDBManager& db) -> const char* {
        const char* text = nullptr;
        return Succeeded(GetValueText(db, fieldIndex, id, raw != 0, yesNoAsText != 0, display, text)) ? text
                                                                                                     : nullptr;
    });
}

KORVAX_API int32_t KORVAX_HasDataMember(KORVAX_DB handle, int32_t fieldIndex, const char* value,
                                        int32_t storedForm, int32_t includeCategories, int32_t* foundId,
                                        int32_t skipId)
{
    return RunFramedDb("HasDataMember", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (foundId)
            *foundId = -1;
        const int32_t id = db.FindByValue(fieldIndex, value, storedForm != 0, includeCategories != 0, skipId);
        // Entry 0 is a possible hit, so only a negative id means that nothing was found, and
        // success needs a return value of its own beside foundId.
        if (id < 0)
            return 0;
        if (foundId)
            *foundId = id;
        return 1;
    });
}

KORVAX_API int32_t KORVAX_GetSpecialData(KORVAX_DB handle, int32_t slot, int32_t id)
{
    return RunFramedDb("GetSpecialData", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        int32_t value = 0;
        const ErrorCode code = GetSpecialData(db, slot, id, value);
        // A slot that holds 0 or -1 returns the same numbers as a failure, so the result alone
        // does not tell the two apart.
        if (!Succeeded(code))
            return code == kErrorCursor ? -1 : 0;
        return value;
    });
}

KORVAX_API int32_t KORVAX_SetSpecialData(KORVAX_DB handle, int32_t slot, int32_t value, int32_t id)
{
    return RunFramedDb("SetSpecialData", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(SetSpecialData(db, slot, value, id)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_GetInternalData(KORVAX_DB handle, int32_t id, KORVAX_SYSTEMTIME* created,
                                          KORVAX_SYSTEMTIME* changed, int32_t* changedFlag, char* identifier)
{
    return RunFramedDb("GetInternalData", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBRecordData* data = nullptr;
        // Tested before any output is written: on failure the caller's variables keep their
        // contents.
        if (!Succeeded(GetRecordExtras(db, id, data)))
            return 0;
        if (created)
            *created = ToBoundary(data->creationTime);
        if (changed)
            *changed = ToBoundary(data->changeTime);
        if (changedFlag)
            *changedFlag = data->changed ? 1 : 0;
        CopyToBuffer(identifier, kIdentifierBufferSize, data->identifier);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_SetInternalData(KORVAX_DB handle, int32_t id, const KORVAX_SYSTEMTIME* created,
                                          const KORVAX_SYSTEMTIME* changed, const int32_t* changedFlag,
                                          const char* identifier)
{
    return RunFramedDb("SetInternalData", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // A null pointer for a time or the flag leaves that member as RecordExtrasChange
        // initialises it.
        RecordExtrasChange change;
        if (created)
            change.created = FromBoundary(*created);
        if (changed)
            change.changed = FromBoundary(*changed);
        // The host's flag is read by its first byte.
        if (changedFlag)
            change.changedFlag = *reinterpret_cast<const uint8_t*>(changedFlag) != 0;
        // Unlike the members above, this one is assigned even when the host passes null.
        change.identifier = identifier;
        return Succeeded(SetRecordExtras(db, id, change)) ? 1 : 0;
    });
}

} // extern "C"
