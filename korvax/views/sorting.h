#pragma once
// Sorting entries by a sort setting: the children in the category tree, the
// records below an entry as a flat list, and a caller's ids. All three place
// their entries into the sort index under the order below; entries equal
// under every key come out in the reverse of the order they went in.

#include <cstdint>
#include <string>

#include "korvax/core/frame.h"
#include "korvax/settings/list_sort_settings.h"

namespace korvax {

class TDBManager;
struct TDBNode;

// One item of the sort index.
struct TSortEntry {
    const TListAndSortDisplayFieldInfoData* setting = nullptr;
    TDBManager* database = nullptr;
    TDBNode* node = nullptr;              // the default-view node (tree sort only)
    int32_t id = -1;
    int32_t slot = -1;                    // where the run keeps the entry's key values
};

// Text order of names and sort texts: -1, 0 or 1. Both modes use the
// engine's one collation.
int32_t CompareSortText(const std::string& first, const std::string& second, bool stringSort);

// What the category sort is asked to do (by KORVAX_SortCategories' arguments
// or by its dialog).
struct SortCategoriesRequest {
    int32_t startId;   // -2: the root
    bool recursive;
    bool ascending;
    bool stringSort;
};

// The setting that the category sort sorts by: the categories below the
// start by name, records kept in front.
TListAndSortDisplayFieldInfoData CategorySortSetting(int32_t startId, bool ascending, bool recursive,
                                                     bool stringSort);

// KORVAX_SortCategories' work, also after its dialog: the tree sorted by
// CategorySortSetting; the database is marked modified in any case. False
// (nothing changed, no code) when the start has no node. Leaves the last
// error code alone.
bool SortCategories(TDBManager& db, const SortCategoriesRequest& request);

// The dialog that asks how to sort the categories (SetSortCategoriesDialogRunner,
// hooks.h); cancelled without one.
int32_t SortCategoriesDialog(TDBManager& db, int32_t startId);

// KORVAX_Sort's work: the tree sorted by the sort setting of that name (as
// SortTree), the database marked modified and, when the setting asks, the
// host told that the tree changed. kErrorInputData when no sort setting has
// the name (or none is given); sorted is false without a code when the sort
// changes nothing (no node for the start entry). Leaves the last error
// code alone.
ErrorCode SortTreeByName(TDBManager& db, const char* name, bool& sorted);
// Rearranges the children below the setting's start entry and rebuilds
// every view; false (nothing changed) when the start has no node.
bool SortTree(TDBManager& db, TListAndSortDisplayFieldInfoData setting);
// The records below the start entry in sorted order; *ids (malloc'ed, ended
// by -1) is freed with KORVAX_GetCategoryDeleteChildList.
bool SortFlat(TDBManager& db, TListAndSortDisplayFieldInfoData setting, int32_t* count, int32_t** ids);
// Reorders the ids in place; false (ids untouched) when it cannot.
bool SortIds(TDBManager& db, TListAndSortDisplayFieldInfoData setting, int32_t count, int32_t* ids);

// KORVAX_SetCompareFunc's work: the field compares its values by the host's
// function from now on (NULL: by its type again). kErrorFieldIndex for a
// field outside the table. Leaves the last error code alone.
ErrorCode SetCompareFunction(TDBManager& db, int32_t fieldIndex, FieldCompareFunc function);

// KORVAX_Compare's work: order gets the order of the two entries' values of
// the field as the field compares them (negated when descending).
// kErrorFieldIndex for a field outside the table, kErrorTargetData when
// either entry has no value. Leaves the last error code alone.
ErrorCode CompareEntries(TDBManager& db, int32_t firstId, int32_t secondId, int32_t fieldIndex, bool stringSort,
                         bool descending, int32_t& order);

} // namespace korvax
