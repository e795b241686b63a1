// The operations behind KORVAX_AddRecord, KORVAX_DuplicateRecord,
// KORVAX_AddCategory, KORVAX_HasMember and KORVAX_IsChildOf.

#include "korvax/core/record_operations.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/notification.h"

namespace korvax {

namespace {

// The category key a new entry gets under a parent: a record cannot hold
// entries; a parent other than -1 must exist.
ErrorCode ParentCategoryKey(TDBManager& db, int32_t parent, int32_t& key)
{
    // The top level has no entry to look up, so it is answered first; -1 then serves as the
    // category key as well.
    if (parent == kIdNone) {
        key = -1;
        return kErrorNone;
    }
    const TDBCategoryData* header = db.GetEntry(parent);
    if (!header)
        return kErrorCategoryCursor;
    // The key is written only after both checks, so an error leaves the caller's -1 in place.
    if (!header->isCategory)
        return kErrorParentIsRecord;
    key = header->categoryKey;
    return kErrorNone;
}

// The new entry stands in every view, becomes the current entry and the
// host hears of it. A new record made since the count was `before` keeps
// what the filtered lists hold.
void PublishNewEntry(TDBManager& db, TDBCategoryData& entry, std::optional<uint64_t> before = std::nullopt)
{
    std::vector<TDBCategoryData*> pending{&entry};
    db.InsertIntoViews(pending, true);
    // The host is told last, so a handler for the added entry already finds it in the views and as
    // the current one.
    db.SetCurrentEntry(entry.id);
    db.MarkModified();
    // Only AddRecord passes a count; a duplicate or a category comes without one and skips both
    // calls.
    if (before && !entry.isCategory) {
        db.KeepListsPastNewRecord(*before, entry);
        db.KeepViewsTidyPastNewRecord(*before, entry);
    }
    // The results are ignored: the entry exists by now, so the host can no longer refuse as it can
    // with kNotifyLeavingCurrent.
    db.Notify(kNotifyEntryAdded, entry.id, kNotifyNoValue);
    db.Notify(kNotifyCurrentChanged, entry.id, kNotifyNoValue);
}

} // namespace

ErrorCode AddRecord(TDBManager& db, const NewRecordRequest& request, int32_t& id)
{
    const int32_t parent = db.ResolveId(request.parent);
    // Asked before anything is made, so that a refusal leaves nothing to undo.
    if (!db.Notify(kNotifyLeavingCurrent, db.CurrentEntry(), kNotifyNoValue))
        return kErrorCancelled;
    int32_t categoryKey = -1;
    if (const ErrorCode code = ParentCategoryKey(db, parent, categoryKey); code != kErrorNone)
        return code;

    // Read before the first object of the record is made; read later, the count could already
    // include changes made for this very record.
    const uint64_t before = db.ChangeCount();
    TDBRecordData* data = db.NewRecordData(request.title ? request.title : "");
    data->temporary = request.temporary;
    if (request.initialValue && request.fieldIndex != -1) {
        const TDBFieldInfo* field = db.Field(request.fieldIndex);
        if (!field) {
            // No entry refers to the data yet, so the data alone is discarded, by its own key.
            db.DiscardRecordData(data->dataKey);
            return kErrorFieldIndex;
        }
        std::string input = request.initialValue;
        std::string value;
        // A text the field's type does not accept is stored as it was given instead of failing the
        // call; value is set again because Normalize may have written to it.
        if (!field->typeInfo.Normalize(input, value, true, nullptr))
            value = request.initialValue;
        data->SetValue(field->valuePosition, value.c_str());
    }

    TDBCategoryData* entry = db.NewEntry(categoryKey, data->dataKey, false, -1, -1);
    entry->temporary = request.temporary;
    // The linked table is asked before PublishNewEntry, so a refused entry has not yet been put
    // into the views or announced to the host.
    if (!db.SqlInsertRecord(request.messageWindow, *entry)) {
        db.DiscardEntry(entry->id);
        return kErrorSqlInsert;
    }
    PublishNewEntry(db, *entry, before);
    id = entry->id;
    return kErrorNone;
}

ErrorCode DuplicateRecord(TDBManager& db, int32_t source, int32_t parent, const char* title, int32_t& id)
{
    if (!db.Notify(kNotifyLeavingCurrent, db.CurrentEntry(), kNotifyNoValue))
        return kErrorCancelled;
    // Here the ids are resolved after the host has answered, whereas AddRecord resolves its parent
    // before asking.
    parent = db.ResolveId(parent);
    source = db.ResolveId(source);
    const TDBCategoryData* original = source >= 0 ? db.GetEntry(source) : nullptr;
    if (!original)
        return kErrorCursor;
    int32_t categoryKey = -1;
    if (const ErrorCode code = ParentCategoryKey(db, parent, categoryKey); code != kErrorNone)
        return code;

    TDBRecordData* data = db.NewRecordData(title ? title : "");
    TDBCategoryData* entry = db.NewEntry(categoryKey, data->dataKey, false, -1, -1);
    // Counting fields keep their new numbers and read-only fields their
    // initial values; everything else is copied.
    if (const TDBRecordData* from = db.GetRecordData(original->dataKey)) {
        // Values are reached through valuePosition, not through the field's index i, in the source
        // and the copy alike.
        for (int32_t i = 0; i < db.FieldCount(); ++i) {
            const TDBFieldInfo& field = *db.Field(i);
            if (field.typeInfo.counting || field.typeInfo.readOnly)
                continue;
            // A field the source has no value for keeps what the new record started with; a value
            // that is present but empty is copied.
            if (const std::optional<std::string_view> value = from->Value(field.valuePosition))
                data->values.Set(field.valuePosition, *value);
        }
    }
    // The insert comes after the copying, so the write-through gets the entry with its values
    // filled in.
    if (!db.SqlInsertRecord(nullptr, *entry)) {
        db.DiscardEntry(entry->id);
        return kErrorSqlInsert;
    }
    PublishNewEntry(db, *entry);
    id = entry->id;
    return kErrorNone;
}

// A category neither asks the host about leaving the current entry nor goes to the linked table,
// so the only errors returned here are those of ParentCategoryKey.
ErrorCode AddCategory(TDBManager& db, int32_t parent, const char* name, int32_t& id)
{
    parent = db.ResolveId(parent);
    int32_t parentKey = -1;
    if (const ErrorCode code = ParentCategoryKey(db, parent, parentKey); code != kErrorNone)
        return code;
    // The definition comes first because the entry needs its key. Below a category with key 7 the
    // definition gets 7 as its parent, while the entry carries the definition's own key; a
    // record's entry would carry the 7 itself.
    const TDBCategoryDef* def = db.NewCategoryDef(parentKey, name ? name : "");
    TDBRecordData* data = db.NewRecordData("");
    TDBCategoryData* entry = db.NewEntry(def->key, data->dataKey, true, -1, -1);
    PublishNewEntry(db, *entry);
    id = entry->id;
    return kErrorNone;
}

ErrorCode CheckEntry(const TDBManager& db, int32_t id)
{
    // The id is looked up as it stands, without the ResolveId step of the operations that make
    // entries.
    return db.GetEntry(id) ? kErrorNone : kErrorCursor;
}

ErrorCode IsDescendant(TDBManager& db, int32_t id, int32_t sought, bool& descendant)
{
    const TDBNode* node = db.FindNode(db.GetEntry(id), 0);
    if (!node)
        return kErrorCursor;
    // Written only when the node was found; with kErrorCursor the caller's variable keeps its
    // value.
    descendant = node->HasDescendant(sought);
    return kErrorNone;
}

} // namespace korvax
