// The operations behind the list view and sort setting exports.

#include "korvax/views/list_sort_operations.h"

#include <algorithm>
#include <string>
#include <utility>

#include "korvax/core/db_manager.h"
#include "platform/text.h"

namespace korvax {

// Fills in the caption at once, falling back to the field's name, so a column made here has an
// empty caption only if the name is empty too.
TListSortAndDisplayFieldInfo ColumnFor(const TDBFieldInfo& field)
{
    TListSortAndDisplayFieldInfo column;
    column.fieldName = field.name;
    column.caption = field.caption.empty() ? field.name : field.caption;
    return column;
}

namespace {

// The result points into one of the two strings passed in, so they must belong to a view or field
// that outlives its use, never to a temporary.
const char* ShownCaption(const std::string& caption, const std::string& name)
{
    return caption.empty() ? name.c_str() : caption.c_str();
}

// The number of the type's value class serves directly as the alignment code.
uint8_t TypeAlignment(TDBManager& db, const TDBFieldInfo& field)
{
    return static_cast<uint8_t>(TDataTypeInfo::ValueClass(&field, &db));
}

} // namespace

int32_t DisplayColumnCount(TDBManager& db, const char* viewName)
{
    if (!viewName)
        return db.FieldCount();
    const auto* view = ListAndSortSettingsOf(db).Setting(viewName, kSettingKindView);
    return view ? static_cast<int32_t>(view->columns.size()) : kListSettingMissing;
}

int32_t GetDisplayColumn(TDBManager& db, const char* viewName, int32_t column, ListDisplayFieldInfo& out)
{
    // Here the column number is the field index itself. Only the branch for a stored view fills in
    // out.width.
    if (!viewName) {
        const TDBFieldInfo* field = db.Field(column);
        if (!field)
            return kListSettingNoField;
        out.alignment = TypeAlignment(db, *field);
        out.fieldName = field->name.c_str();
        out.caption = ShownCaption(field->caption, field->name);
        out.fieldIndex = column;
        out.readOnly = field->typeInfo.readOnly ? 1 : 0;
        return kListSettingDone;
    }
    const auto* view = ListAndSortSettingsOf(db).Setting(viewName, kSettingKindView);
    if (!view)
        return kListSettingMissing;
    // The negative test has to come first; otherwise the cast below would turn -1 into a huge
    // index.
    if (column < 0 || column >= static_cast<int32_t>(view->columns.size()))
        return kListSettingBadColumn;
    const TListSortAndDisplayFieldInfo& info = view->columns[static_cast<size_t>(column)];
    int32_t index = -1;
    const TDBFieldInfo* field = db.FindField(info.fieldName, &index);
    // A view can still name a field that the table no longer has. The column stays in the view and
    // counts, but can't be described.
    if (!field)
        return kListSettingNoField;
    // kAlignmentByType is resolved on each call and not stored, so such a column follows the
    // current type of its field.
    out.alignment = info.alignment == kAlignmentByType ? TypeAlignment(db, *field) : info.alignment;
    out.fieldName = info.fieldName.c_str();
    out.caption = ShownCaption(info.caption, info.fieldName);
    out.fieldIndex = index;
    out.width = info.width;
    // Either side is enough: a column can make a writable field read only, but can't make a
    // read-only field writable.
    out.readOnly = info.readOnly || field->typeInfo.readOnly ? 1 : 0;
    return kListSettingDone;
}

int32_t GetSortTopKey(TDBManager& db, const char* sortName, int32_t* fieldIndex, int32_t* direction)
{
    const auto* sort = sortName ? ListAndSortSettingsOf(db).Setting(sortName, kSettingKindSort) : nullptr;
    if (!sort)
        return kListSettingMissing;
    // A sort without keys has no first key to report.
    if (sort->columns.empty())
        return kListSettingBadColumn;
    const TListSortAndDisplayFieldInfo& first = sort->columns.front();
    if (direction)
        *direction = first.ascending ? 1 : 0;
    // A first key whose field is gone still counts as done; the caller has to look at the index to
    // notice it.
    if (fieldIndex)
        *fieldIndex = db.FindFieldPos(first.fieldName.c_str(), false);
    return kListSettingDone;
}

int32_t SetDisplayColumnWidth(TDBManager& db, const char* viewName, int32_t column, int32_t width)
{
    auto* view = viewName ? ListAndSortSettingsOf(db).Setting(viewName, kSettingKindView) : nullptr;
    if (!view)
        return kListSettingMissing;
    if (column < 0 || column >= static_cast<int32_t>(view->columns.size()))
        return kListSettingBadColumn;
    TListSortAndDisplayFieldInfo& info = view->columns[static_cast<size_t>(column)];
    // A column whose field is gone is refused before anything is stored, so a failing call doesn't
    // mark the database modified.
    if (!db.FindField(info.fieldName))
        return kListSettingNoField;
    info.width = width;
    db.MarkModified();
    return kListSettingDone;
}

int32_t SetSortTopKey(TDBManager& db, const char* sortName, int32_t fieldIndex, uint8_t ascending,
                      bool mustExist)
{
    if (!sortName)
        return kListSettingMissing;
    // Checked before the setting is looked up or made, so a bad index never leaves a new setting
    // behind.
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kListSettingBadColumn;
    TListAndSortDisplayFieldInfoMananger& list = ListAndSortSettingsOf(db);
    TListAndSortDisplayFieldInfoData* sort = list.Setting(sortName, kSettingKindSort);
    if (!sort) {
        const std::string name = WithoutTrailingBlanks(sortName);
        // The lookup above used the name as given; this one uses the trimmed name. Without it, a
        // name differing only by trailing blanks could add a second setting of the same name.
        if (mustExist || name.empty() || list.Find(name.c_str(), kSettingKindSort) >= 0)
            return kListSettingMissing;
        TListAndSortDisplayFieldInfoData fresh;
        fresh.kind = kSettingKindSort;
        fresh.name = name;
        fresh.columns.push_back(ColumnFor(*field));
        fresh.columns.back().ascending = ascending;
        list.settings.push_back(std::move(fresh));
        // Taken only after push_back, which may move the settings and make earlier pointers into
        // the vector invalid.
        sort = &list.settings.back();
    }
    auto& keys = sort->columns;
    // Removes later keys with exactly the same field name: A, B, A, C, B becomes A, B, C. This
    // runs before the search, so the key moved to the front leaves no twin behind it.
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string name = keys[i].fieldName;
        keys.erase(std::remove_if(keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys.end(),
                                  [&](const TListSortAndDisplayFieldInfo& key) { return key.fieldName == name; }),
                   keys.end());
    }
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const TListSortAndDisplayFieldInfo& key) {
        // Compared by field position, not by name. A key whose field is gone gives -1 and can't
        // match, as fieldIndex is known to be valid here.
        return db.FindFieldPos(key.fieldName.c_str(), false) == fieldIndex;
    });
    if (found != keys.end()) {
        found->ascending = ascending;
        // Moves the key to the front and shifts those before it back by one: choosing C in A, B, C
        // gives C, A, B. The direction must be set first, since found refers to another key
        // afterwards unless it was already the first.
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
        // Views match their columns by name without regard to case, so a different spelling
        // doesn't add a second column for the field.
        return zlv::equalsNoCase(c.fieldName, field->name);
    });
    if (found == columns.end()) {
        TListSortAndDisplayFieldInfo column = ColumnFor(*field);
        column.width = width;
        // With three columns, a position of 7 or -1 becomes 3, which inserts at the end. Position
        // 3 is valid here, unlike for a column already present.
        if (position < 0 || position > count)
            position = count;
        columns.insert(columns.begin() + position, std::move(column));
    } else {
        if (position < 0 || position > count - 1)
            position = count - 1;
        // This swaps and doesn't shift: moving D to position 0 in A, B, C, D gives D, B, C, A. The
        // width argument is not used for an existing column. As one was found, count - 1 is at
        // least 0.
        std::swap(*found, columns[static_cast<size_t>(position)]);
    }
    db.MarkModified();
    return kErrorNone;
}

} // namespace korvax
