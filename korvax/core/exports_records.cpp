// Exports that create records and categories and test entries.

#include <cstring>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"

using namespace korvax;

namespace {

// The identifier buffer of a host holds 36 characters and the terminator.
constexpr size_t kIdentifierBufferSize = 37;

// The category key a new entry gets under a parent, or false with the error
// set (a record cannot hold entries; a parent other than -1 must exist).
bool ParentCategoryKey(TDBManager& db, int32_t parent, int32_t& key)
{
    if (parent == kIdNone) {
        key = -1;
        return true;
    }
    const TDBCategoryData* header = db.GetEntry(parent);
    if (!header) {
        SetLastError(kErrorCategoryCursor);
        return false;
    }
    if (!header->isCategory) {
        SetLastError(kErrorParentIsRecord);
        return false;
    }
    key = header->categoryKey;
    return true;
}

// The new entry stands in every view, becomes the current entry and the
// host hears of it.
int32_t PublishNewEntry(TDBManager& db, TDBCategoryData& entry)
{
    std::vector<TDBCategoryData*> pending{&entry};
    db.InsertIntoViews(pending, true);
    db.SetCurrentEntry(entry.id);
    db.MarkModified();
    db.Notify(kNotifyEntryAdded, entry.id, kNotifyNoValue);
    db.Notify(kNotifyCurrentChanged, entry.id, kNotifyNoValue);
    return entry.id;
}

} // namespace

extern "C" {

KORVAX_API int32_t KORVAX_AddRecord(KORVAX_DB handle, int32_t parent, const char* title, int32_t temporary,
                                    const char* initialValue, int32_t fieldIndex, int32_t /*ignored*/,
                                    void* messageWindow)
{
    return RunFramedDb("AddRecord", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        parent = db.ResolveId(parent);
        if (!db.Notify(kNotifyLeavingCurrent, db.CurrentEntry(), kNotifyNoValue)) {
            SetLastError(kErrorCancelled);
            return -1;
        }
        int32_t categoryKey = -1;
        if (!ParentCategoryKey(db, parent, categoryKey))
            return -1;

        TDBRecordData* data = db.NewRecordData(title ? title : "");
        data->temporary = temporary != 0;
        if (initialValue && fieldIndex != -1) {
            const TDBFieldInfo* field = db.Field(fieldIndex);
            if (!field) {
                db.DiscardRecordData(data->dataKey);
                SetLastError(kErrorFieldIndex);
                return -1;
            }
            std::string input = initialValue;
            std::string value;
            if (!field->typeInfo.Normalize(input, value, true, nullptr))
                value = initialValue;
            data->SetValue(field->valuePosition, value.c_str());
        }

        TDBCategoryData* entry = db.NewEntry(categoryKey, data->dataKey, false, -1, -1);
        entry->temporary = temporary != 0;
        if (!db.SqlInsertRecord(messageWindow, *entry)) {
            db.DiscardEntry(entry->id);
            SetLastError(kErrorSqlInsert);
            return -1;
        }
        return PublishNewEntry(db, *entry);
    });
}

KORVAX_API int32_t KORVAX_DuplicateRecord(KORVAX_DB handle, int32_t source, int32_t parent, const char* title)
{
    return RunFramedDb("DuplicateRecord", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        if (!db.Notify(kNotifyLeavingCurrent, db.CurrentEntry(), kNotifyNoValue)) {
            SetLastError(kErrorCancelled);
            return -1;
        }
        parent = db.ResolveId(parent);
        source = db.ResolveId(source);
        const TDBCategoryData* original = source >= 0 ? db.GetEntry(source) : nullptr;
        if (!original) {
            SetLastError(kErrorCursor);
            return -1;
        }
        int32_t categoryKey = -1;
        if (!ParentCategoryKey(db, parent, categoryKey))
            return -1;

        TDBRecordData* data = db.NewRecordData(title ? title : "");
        TDBCategoryData* entry = db.NewEntry(categoryKey, data->dataKey, false, -1, -1);
        // Counting fields keep their new numbers and read-only fields their
        // initial values; everything else is copied.
        if (const TDBRecordData* from = db.GetRecordData(original->dataKey)) {
            for (int32_t i = 0; i < db.FieldCount(); ++i) {
                const TDBFieldInfo& field = *db.Field(i);
                if (field.typeInfo.counting || field.typeInfo.readOnly)
                    continue;
                if (const std::optional<std::string_view> value = from->Value(field.valuePosition))
                    data->values.Set(field.valuePosition, *value);
            }
        }
        if (!db.SqlInsertRecord(nullptr, *entry)) {
            db.DiscardEntry(entry->id);
            SetLastError(kErrorSqlInsert);
            return -1;
        }
        return PublishNewEntry(db, *entry);
    });
}

KORVAX_API int32_t KORVAX_AddCategory(KORVAX_DB handle, int32_t parent, const char* name)
{
    return RunFramedDb("AddCategory", handle, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        parent = db.ResolveId(parent);
        int32_t parentKey = -1;
        if (!ParentCategoryKey(db, parent, parentKey))
            return -1;
        const TDBCategoryDef* def = db.NewCategoryDef(parentKey, name ? name : "");
        TDBRecordData* data = db.NewRecordData("");
        TDBCategoryData* entry = db.NewEntry(def->key, data->dataKey, true, -1, -1);
        return PublishNewEntry(db, *entry);
    });
}

KORVAX_API int32_t KORVAX_HasMember(KORVAX_DB handle, int32_t id)
{
    return RunFramedDb("HasMember", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (!db.GetEntry(id)) {
            SetLastError(kErrorCursor);
            return 0;
        }
        return 1;
    });
}

KORVAX_API int32_t KORVAX_GetDBIdentifier(KORVAX_DB handle, char* buffer)
{
    return RunFramedDb("GetDBIdentifier", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (!buffer)
            return 0;
        CopyToBuffer(buffer, kIdentifierBufferSize, db.FileState().identifier);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_IsChildOf(KORVAX_DB handle, int32_t id, int32_t sought)
{
    return RunFramedDb("IsChildOf", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBNode* node = db.FindNode(db.GetEntry(id), 0);
        if (!node) {
            SetLastError(kErrorCursor);
            return 0;
        }
        return node->HasDescendant(sought) ? 1 : 0;
    });
}

} // extern "C"
