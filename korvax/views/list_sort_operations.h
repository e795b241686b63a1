#pragma once
// The work of the list view and sort setting exports that change a setting.
// These exports leave the last error code alone and give their result as
// it stands: 1 when done, a negative code otherwise.

#include <cstdint>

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

// Makes a field the first key of a sort setting with the direction given. A
// missing setting is made with that one key, unless mustExist or its name
// without trailing blanks is empty or taken. A field named twice keeps only
// its first key. Marks the database modified.
int32_t SetSortTopKey(TDBManager& db, const char* sortName, int32_t fieldIndex, uint8_t ascending,
                      bool mustExist);

} // namespace korvax
