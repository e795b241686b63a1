// Exports of sorting: the tree sort by a named sort setting or by category
// names, the flat sort, the host's compare function of a field, and the
// comparison of two entries by one field.

#include <new>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/views/sorting.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_Sort(KORVAX_DB handle, const char* sortName)
{
    // Two things must hold for a 1: the operation succeeded and it reported through sorted that it
    // sorted. A call that succeeds with sorted still false gives 0.
    return RunFramedDb("Sort", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        bool sorted = false;
        return Succeeded(SortTreeByName(db, sortName, sorted)) && sorted ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_SortFlat(KORVAX_DB handle, const char* sortName, int32_t* count, int32_t** ids)
{
    // A sort that cannot complete hands out nothing: 0.
    return RunPlainDb(handle, int32_t{-1}, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // A null sortName skips the lookup and ends like an unknown name, with -2. The lookup asks
        // for settings of the sort kind.
        const TListAndSortDisplayFieldInfoData* found =
            sortName ? ListAndSortSettingsOf(db).Setting(sortName, kSettingKindSort) : nullptr;
        // -2 differs from the -1 and 0 handed to RunPlainDb, so a caller can tell a missing
        // setting from those results. count and ids are not written on this path.
        if (!found)
            return -2;
        return SortFlat(db, *found, count, ids) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_SortCategories(KORVAX_DB handle, int32_t ascending, int32_t recursive,
                                         int32_t stringSort, int32_t startId, int32_t showDialog,
                                         int32_t /*reserved*/)
{
    return RunFramedDb("SortCategories", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // With the dialog, ascending, recursive and stringSort are ignored and just startId is
        // passed on. The dialog's own result is returned as it is, not folded to 1 or 0.
        if (showDialog)
            return SortCategoriesDialog(db, startId);
        // The braces fill the request by position, with recursive before ascending, the reverse of
        // the parameter order. Both are bools, so swapping them would still compile and sort
        // wrongly.
        return SortCategories(db, {startId, recursive != 0, ascending != 0, stringSort != 0}) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_SetCompareFunc(KORVAX_DB handle, int32_t fieldIndex, FieldCompareFunc function)
{
    return RunFramedDb("SetCompareFunc", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(SetCompareFunction(db, fieldIndex, function)) ? 1 : 0;
    });
}

KORVAX_API int32_t KORVAX_Compare(KORVAX_DB handle, int32_t firstId, int32_t secondId, int32_t fieldIndex,
                                  int32_t stringSort, int32_t descending, int32_t* result)
{
    // The return value tells whether the comparison worked, not how it came out: an order of 0
    // still returns 1. On failure result is left untouched, and a null result is accepted.
    return RunFramedDb("Compare", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        int32_t order = 0;
        if (!Succeeded(CompareEntries(db, firstId, secondId, fieldIndex, stringSort != 0, descending != 0, order)))
            return 0;
        if (result)
            *result = order;
        return 1;
    });
}

} // extern "C"
