#pragma once
// The work of the list view and sort setting exports. These exports leave
// the last error code alone and give their result as it stands: 1 when
// done, a negative code otherwise. The one that places a column reports by
// an error code, which its export's frame sets.

#include <cstdint>

#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/settings/list_sort_settings.h"

namespace korvax {

class TDBManager;
class TDBFieldInfo;

constexpr int32_t kListSettingDone = 1;
constexpr int32_t kListSettingBadHandle = -1;
constexpr int32_t kListSettingMissing = -2;     // no setting of that name (or none given)
constexpr int32_t kListSettingBadColumn = -3;   // a column or field index outside the list
constexpr int32_t kListSettingNoField = -5;     // the setting names a field the database lacks

// A key or column for a field: its name and caption, defaults otherwise.
TListSortAndDisplayFieldInfo ColumnFor(const TDBFieldInfo& field);

// How many columns the list view of that name has (none given: every data
// field is a column).
int32_t DisplayColumnCount(TDBManager& db, const char* viewName);

// One column of the list view of that name (none given: the data field of
// that index, shown with its own caption and the alignment of its type).
// The texts belong to the view or the field.
int32_t GetDisplayColumn(TDBManager& db, const char* viewName, int32_t column, ListDisplayFieldInfo& out);

// The first key of a sort setting: its field's index (-1 when the field is
// gone) and its direction (1 ascending), each when asked for.
// kListSettingBadColumn for a sort without keys.
int32_t GetSortTopKey(TDBManager& db, const char* sortName, int32_t* fieldIndex, int32_t* direction);

// Sets a column's width in a list view; marks the database modified.
int32_t SetDisplayColumnWidth(TDBManager& db, const char* viewName, int32_t column, int32_t width);

// Makes a field the first key of a sort setting with the direction given. A
// missing setting is made with that one key, unless mustExist or its name
// without trailing blanks is empty or taken. A field named twice keeps only
// its first key. Marks the database modified.
int32_t SetSortTopKey(TDBManager& db, const char* sortName, int32_t fieldIndex, uint8_t ascending,
                      bool mustExist);

// Places a field's column in a list view: a column the view has (its field
// named in any case) swaps places with the column at position (past the
// end: the last); a new column (with the width given) goes in at position
// (past the end or negative: appended). kErrorInputData without a view of
// that name, kErrorFieldIndex for a field outside the table. Marks the
// database modified.
ErrorCode SetDisplayFieldPos(TDBManager& db, const char* viewName, int32_t position, int32_t width,
                             int32_t fieldIndex);

} // namespace korvax
