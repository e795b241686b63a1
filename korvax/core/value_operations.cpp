#include "korvax/core/value_operations.h"

#include "korvax/core/db_manager.h"
#include "korvax/core/links.h"
#include "korvax/core/notification.h"
#include "korvax/core/number_text.h"

namespace korvax {

ErrorCode SetValue(TDBManager& db, int32_t fieldIndex, const char* value, int32_t& id, bool check,
                   std::optional<std::string>* refusal, void* messageWindow)
{
    id = db.ResolveId(id);
    TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
    if (!entry)
        return kErrorCursor;
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    if (field->typeInfo.counting || field->typeInfo.readOnly)
        return kErrorReadOnlyField;
    TDBRecordData* data = id >= 0 ? db.GetRecordData(entry->dataKey) : nullptr;
    if (!data || !data->Value(field->valuePosition))
        return kErrorTargetData;
    if (!value)
        return kErrorInputData;
    if (check && !field->typeInfo.allowDuplicates
        && db.FindByValue(fieldIndex, value, false, true, id) >= 0)
        return kErrorInputData;
    std::string normalized;
    std::string_view stored = value;
    const bool refusedEmpty = check && !field->typeInfo.allowEmpty && *value == '\0';
    char typed[kTypedDecimalRoom];
    if (field->Type() == kTypeNumber && !refusedEmpty) {
        // A number as it is mostly typed, or already stored, in one pass;
        // any other text the general way. Digits, sign and point only.
        if (const size_t length = FormatTypedDecimal(stored, field->typeInfo.decimals, typed)) {
            stored = std::string_view(typed, length);
        } else {
            field->typeInfo.NormalizeNumberInput(stored, normalized);
            stored = normalized;
        }
    } else if (!refusedEmpty && field->typeInfo.IsStoredForm(stored)) {
        // Stored as given, without a copy: text, a link's id, and values
        // already in their stored form (as a host writes them back).
    } else {
        std::string input = value;
        std::string text;
        if (!field->typeInfo.Normalize(input, normalized, check, &text)) {
            if (refusal)
                *refusal = std::move(text);
            return kErrorInputData;
        }
        stored = normalized.c_str();   // up to a zero byte, as every stored value
    }
    if (db.SqlLink().connection != 0 && entry->sqlRowKey < 0)
        db.SqlInsertRecord(messageWindow, *entry);
    if (!db.SqlUpdateValue(messageWindow, stored, entry->sqlRowKey, *field))
        return kErrorSqlUpdate;
    // What FindByValue keeps of the other fields holds across this value
    // (the usage counters of an account change with every booking).
    const bool wasTemporary = entry->temporary;
    const uint64_t before = db.ChangeCount();
    data->SetValue(field->valuePosition, stored);
    db.StampTimeInto(data->changeTime);
    data->changed = true;
    data->temporary = false;
    entry->temporary = false;
    db.MarkModified();
    db.KeepViewsTidyPast(before);
    if (!wasTemporary)
        db.KeepValueLookupPast(before, field->valuePosition);
    // A shared data block changes the values of more than this entry.
    if (wasTemporary)
        db.KeepListsPastNewRecord(before, *entry);
    else if (data->referenceCount == 1)
        db.KeepListsPastValue(before, id, field->valuePosition);
    db.Notify(kNotifyValueChanged, id, fieldIndex);
    // The linked entry becomes the news of the linked database; its own
    // current entry stays.
    if (field->Type() == kTypeLink) {
        TDBChainList chains;
        // Followed also when nobody listens: a link no longer kept opens what it names.
        const TDBRecursChecker* chain = SingleIntactChain(db, fieldIndex, chains);
        if (chain && g_notificationArmed)
            chain->databases[1]->Notify(kNotifyCurrentChanged, LeadingEntryId(stored), kNotifyNoValue);
    }
    return kErrorNone;
}

ErrorCode GetValueText(TDBManager& db, int32_t fieldIndex, int32_t id, bool raw, bool yesNoAsText,
                       TResultBuffer& display, const char*& text)
{
    id = db.ResolveId(id);
    if (id == kIdNone)
        return kErrorCursor;
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    const std::optional<std::string_view> value = db.GetValue(id, *field);
    if (!value)
        return kErrorCursor;
    if (raw) {
        text = value->data();   // a stored value is followed by a zero byte
        return kErrorNone;
    }
    std::string shown;
    if (!TDataTypeInfo::ShowPlainDate(field, *value, shown))
        TDataTypeInfo::CreateDisplayString(field, std::string(*value), shown, yesNoAsText, false, &db);
    text = StoreResult(display, shown);
    return kErrorNone;
}

ErrorCode GetSpecialData(TDBManager& db, int32_t slot, int32_t id, int32_t& value)
{
    id = db.ResolveId(id);
    const TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
    if (!entry)
        return kErrorCursor;
    if (slot < 0 || slot > 2)
        return kErrorSpecialSlot;
    value = entry->userData[slot];
    return kErrorNone;
}

ErrorCode SetSpecialData(TDBManager& db, int32_t slot, int32_t value, int32_t id)
{
    id = db.ResolveId(id);
    TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
    if (!entry)
        return kErrorCursor;
    if (slot < 0 || slot > 2 || id == kIdRoot)
        return kErrorSpecialSlot;
    entry->userData[slot] = value;
    db.MarkModified();
    return kErrorNone;
}

namespace {

ErrorCode RecordDataOf(TDBManager& db, int32_t id, TDBRecordData*& data)
{
    id = db.ResolveId(id);
    const TDBCategoryData* entry = id == kIdNone ? nullptr : db.GetEntry(id);
    if (!entry)
        return kErrorCursor;
    data = id >= 0 ? db.GetRecordData(entry->dataKey) : nullptr;
    return data ? kErrorNone : kErrorTargetData;
}

} // namespace

ErrorCode GetRecordExtras(TDBManager& db, int32_t id, const TDBRecordData*& data)
{
    TDBRecordData* found = nullptr;
    const ErrorCode code = RecordDataOf(db, id, found);
    data = found;
    return code;
}

ErrorCode SetRecordExtras(TDBManager& db, int32_t id, const RecordExtrasChange& change)
{
    TDBRecordData* data = nullptr;
    if (const ErrorCode code = RecordDataOf(db, id, data); code != kErrorNone)
        return code;
    if (change.created)
        data->creationTime = *change.created;
    if (change.changed)
        data->changeTime = *change.changed;
    if (change.changedFlag)
        data->changed = *change.changedFlag;
    if (change.identifier)
        data->identifier = change.identifier;
    db.MarkModified();
    return kErrorNone;
}

} // namespace korvax
