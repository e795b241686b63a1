// Exports of the named list views and sort settings. All but
// KORVAX_SetListDisplayFieldPos leave the last error code alone and report
// failures as negative results.

#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/views/list_sort_operations.h"

using namespace korvax;

namespace {

const char* ShownCaption(const std::string& caption, const std::string& name)
{
    return caption.empty() ? name.c_str() : caption.c_str();
}

uint8_t TypeAlignment(TDBManager& db, const TDBFieldInfo& field)
{
    return static_cast<uint8_t>(TDataTypeInfo::ValueClass(&field, &db));
}

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_GetListDisplayFieldSize(KORVAX_DB handle, const char* viewName)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        if (!viewName)
            return db.FieldCount();
        const auto* view = ListAndSortSettingsOf(db).Setting(viewName, kSettingKindView);
        return view ? static_cast<int32_t>(view->columns.size()) : kListSettingMissing;
    });
}

KORVAX_API int32_t KORVAX_GetListDisplayFieldInfo(KORVAX_DB handle, const char* viewName, int32_t column,
                                                  ListDisplayFieldInfo* out)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        if (!out)
            return kListSettingBadColumn;
        if (!viewName) {
            const TDBFieldInfo* field = db.Field(column);
            if (!field)
                return kListSettingNoField;
            out->alignment = TypeAlignment(db, *field);
            out->fieldName = field->name.c_str();
            out->caption = ShownCaption(field->caption, field->name);
            out->fieldIndex = column;
            out->readOnly = field->typeInfo.readOnly ? 1 : 0;
            return 1;
        }
        const auto* view = ListAndSortSettingsOf(db).Setting(viewName, kSettingKindView);
        if (!view)
            return kListSettingMissing;
        if (column < 0 || column >= static_cast<int32_t>(view->columns.size()))
            return kListSettingBadColumn;
        const TListSortAndDisplayFieldInfo& info = view->columns[static_cast<size_t>(column)];
        int32_t index = -1;
        const TDBFieldInfo* field = db.FindField(info.fieldName, &index);
        if (!field)
            return kListSettingNoField;
        out->alignment = info.alignment == kAlignmentByType ? TypeAlignment(db, *field) : info.alignment;
        out->fieldName = info.fieldName.c_str();
        out->caption = ShownCaption(info.caption, info.fieldName);
        out->fieldIndex = index;
        out->width = info.width;
        out->readOnly = info.readOnly || field->typeInfo.readOnly ? 1 : 0;
        return 1;
    });
}

KORVAX_API int32_t KORVAX_SetListSortTopInfo(KORVAX_DB handle, const char* sortName, int32_t fieldIndex,
                                             int32_t direction, int32_t mustExist)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        return SetSortTopKey(db, sortName, fieldIndex, static_cast<uint8_t>(direction & 0xFF), mustExist != 0);
    });
}

KORVAX_API int32_t KORVAX_GetListSortTopInfo(KORVAX_DB handle, const char* sortName, int32_t* fieldIndex,
                                             int32_t* direction)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        const auto* sort = sortName ? ListAndSortSettingsOf(db).Setting(sortName, kSettingKindSort) : nullptr;
        if (!sort)
            return kListSettingMissing;
        // A sort without keys has no first key to report.
        if (sort->columns.empty())
            return kListSettingBadColumn;
        const TListSortAndDisplayFieldInfo& first = sort->columns.front();
        if (direction)
            *direction = first.ascending ? 1 : 0;
        if (fieldIndex)
            *fieldIndex = db.FindFieldPos(first.fieldName.c_str(), false);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_SetListDisplayFieldInfoColWidth(KORVAX_DB handle, const char* viewName, int32_t column,
                                                          int32_t width)
{
    return RunPlainDb(handle, kListSettingBadHandle, kListSettingBadHandle, [&](TDBManager& db) -> int32_t {
        auto* view = viewName ? ListAndSortSettingsOf(db).Setting(viewName, kSettingKindView) : nullptr;
        if (!view)
            return kListSettingMissing;
        if (column < 0 || column >= static_cast<int32_t>(view->columns.size()))
            return kListSettingBadColumn;
        TListSortAndDisplayFieldInfo& info = view->columns[static_cast<size_t>(column)];
        if (!db.FindField(info.fieldName))
            return kListSettingNoField;
        info.width = width;
        db.MarkModified();
        return 1;
    });
}

KORVAX_API int32_t KORVAX_SetListDisplayFieldPos(KORVAX_DB handle, const char* viewName, int32_t position,
                                                 int32_t width, int32_t fieldIndex)
{
    return RunFramedDb("SetListDisplayFieldPos", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(SetDisplayFieldPos(db, viewName, position, width, fieldIndex)) ? 1 : 0;
    });
}

} // extern "C"
