// The operations behind the list view and sort setting exports that change
// a setting.

#include "korvax/views/list_sort_operations.h"

#include <algorithm>
#include <string>
#include <utility>

#include "korvax/core/db_manager.h"
#include "platform/text.h"

namespace korvax {

TListSortAndDisplayFieldInfo ColumnFor(const TDBFieldInfo& field)
{
    TListSortAndDisplayFieldInfo column;
    column.fieldName = field.name;
    column.caption = field.caption.empty() ? field.name : field.caption;
    return column;
}

int32_t SetSortTopKey(TDBManager& db, const char* sortName, int32_t fieldIndex, uint8_t ascending,
                      bool mustExist)
{
    if (!sortName)
        return kListSettingMissing;
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kListSettingBadColumn;
    TListAndSortDisplayFieldInfoMananger& list = ListAndSortSettingsOf(db);
    TListAndSortDisplayFieldInfoData* sort = list.Setting(sortName, kSettingKindSort);
    if (!sort) {
        const std::string name = WithoutTrailingBlanks(sortName);
        if (mustExist || name.empty() || list.Find(name.c_str(), kSettingKindSort) >= 0)
            return kListSettingMissing;
        TListAndSortDisplayFieldInfoData fresh;
        fresh.kind = kSettingKindSort;
        fresh.name = name;
        fresh.columns.push_back(ColumnFor(*field));
        fresh.columns.back().ascending = ascending;
        list.settings.push_back(std::move(fresh));
        sort = &list.settings.back();
    }
    auto& keys = sort->columns;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string name = keys[i].fieldName;
        keys.erase(std::remove_if(keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys.end(),
                                  [&](const TListSortAndDisplayFieldInfo& key) { return key.fieldName == name; }),
                   keys.end());
    }
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const TListSortAndDisplayFieldInfo& key) {
        return db.FindFieldPos(key.fieldName.c_str(), false) == fieldIndex;
    });
    if (found != keys.end()) {
        found->ascending = ascending;
        std::rotate(keys.begin(), found, found + 1);
    } else {
        keys.insert(keys.begin(), ColumnFor(*field));
        keys.front().ascending = ascending;
    }
    db.MarkModified();
    return kListSettingDone;
}

ErrorCode SetDisplayFieldPos(TDBManager& db, const char* viewName, int32_t position, int32_t width,
                             int32_t fieldIndex)
{
    auto* view = viewName ? ListAndSortSettingsOf(db).Setting(viewName, kSettingKindView) : nullptr;
    if (!view)
        return kErrorInputData;
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    auto& columns = view->columns;
    const auto count = static_cast<int32_t>(columns.size());
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const TListSortAndDisplayFieldInfo& c) {
        return zlv::equalsNoCase(c.fieldName, field->name);
    });
    if (found == columns.end()) {
        TListSortAndDisplayFieldInfo column = ColumnFor(*field);
        column.width = width;
        if (position < 0 || position > count)
            position = count;
        columns.insert(columns.begin() + position, std::move(column));
    } else {
        if (position < 0 || position > count - 1)
            position = count - 1;
        std::swap(*found, columns[static_cast<size_t>(position)]);
    }
    db.MarkModified();
    return kErrorNone;
}

} // namespace korvax
