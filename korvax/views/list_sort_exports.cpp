// Exports of the named list views and sort settings. All but
// KORVAX_SetListDisplayFieldPos leave the last error code alone and report
// failures as negative results.

#include "korvax/core/change_count.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/views/list_sort_operations.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_GetListDisplayFieldSize(KORVAX_DB handle, const char* viewName)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        // A null viewName is passed on as it is and selects the data fields themselves instead of
        // a stored view.
        return DisplayColumnCount(db, viewName);
    });
}

KORVAX_API int32_t KORVAX_GetListDisplayFieldInfo(KORVAX_DB handle, const char* viewName, int32_t column,
                                                  ListDisplayFieldInfo* out)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        // A null out is refused before the view is looked up, so it gives kListSettingBadColumn
        // even when the view is missing too.
        return out ? GetDisplayColumn(db, viewName, column, *out) : kListSettingBadColumn;
    });
}

KORVAX_API int32_t KORVAX_SetListSortTopInfo(KORVAX_DB handle, const char* sortName, int32_t fieldIndex,
                                             int32_t direction, int32_t mustExist)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        // A sort setting is this database's alone: what others keep holds
        // (a report sets its chart's sort before every run).
        TChangingDatabase changing(db.OwnChangeCount());
        // Only the low byte of direction is kept: 1 sorts ascending, 0 descending, and 256 also
        // ends up as 0. The guard above lives until this call has returned, so it covers the
        // marking as modified done inside.
        return SetSortTopKey(db, sortName, fieldIndex, static_cast<uint8_t>(direction & 0xFF), mustExist != 0);
    });
}

KORVAX_API int32_t KORVAX_GetListSortTopInfo(KORVAX_DB handle, const char* sortName, int32_t* fieldIndex,
                                             int32_t* direction)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        // Either pointer may be null when the caller wants only the other value.
        return GetSortTopKey(db, sortName, fieldIndex, direction);
    });
}

KORVAX_API int32_t KORVAX_SetListDisplayFieldInfoColWidth(KORVAX_DB handle, const char* viewName, int32_t column,
                                                          int32_t width)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        // The width is stored as given, without a range check.
        return SetDisplayColumnWidth(db, viewName, column, width);
    });
}

KORVAX_API int32_t KORVAX_SetListDisplayFieldPos(KORVAX_DB handle, const char* viewName, int32_t position,
                                                 int32_t width, int32_t fieldIndex)
{
    return RunFramedDb("SetListDisplayFieldPos", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // The result is 1 or 0 here, not a negative code. The cause of a 0 has to be taken from
        // the last error code: kErrorInputData for a missing view, kErrorFieldIndex for a bad
        // field.
        return Succeeded(SetDisplayFieldPos(db, viewName, position, width, fieldIndex)) ? 1 : 0;
    });
}

} // extern "C"
