// Which records take part in a print: the print mark of their entry header,
// and the running numbers and running totals that only a print fills.

#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/number_text.h"
#include "korvax/query/database_binding.h"
#include "korvax/query/query_cache.h"

namespace korvax {

void TDBManager::SetAllMarks(uint8_t value)
{
    for (TDBCategoryData* entry : AllEntries())
        entry->printMark = value;
}

void TDBManager::PreparePrintData(const char* filter)
{
    SetAllMarks(0);
    std::vector<TDBCategoryData*> collected;
    CollectChildren(DefaultView().root, collected, kKindRecords, true, false, nullptr, false);
    if (filter && *filter) {
        std::vector<int32_t> candidates;
        candidates.reserve(collected.size());
        for (const TDBCategoryData* entry : collected)
            candidates.push_back(entry->id);
        std::vector<int32_t> selected;
        {
            // Records before a failing evaluation keep their pass; every
            // later one is refused by the runtime itself.
            query::TDBManagerQueryDatabase binding(*this);
            query::QX_QueryCache runtime(binding, filter, false);
            runtime.SelectEntries(candidates, selected);
        }
        collected.clear();
        for (const int32_t id : selected)
            if (TDBCategoryData* entry = GetEntry(id))
                collected.push_back(entry);
    }

    // Fields that get a running value, with the source of a running total.
    struct RunningField {
        TDBFieldInfo* field;
        TDBFieldInfo* source;   // null: a running number
        long double sum = 0;
    };
    std::vector<RunningField> running;
    for (int32_t i = 0; i < FieldCount(); ++i) {
        TDBFieldInfo* field = Field(i);
        if (field->typeInfo.runningNumber)
            running.push_back({field, nullptr});
        else if (field->typeInfo.runningTotal && !field->typeInfo.runningTotalSource.empty())
            if (TDBFieldInfo* source = FindField(field->typeInfo.runningTotalSource))
                running.push_back({field, source});
    }

    std::string text;
    std::string stored;
    int32_t n = 0;
    for (TDBCategoryData* entry : collected) {
        ++n;
        entry->printMark = 1;
        if (running.empty())
            continue;
        TDBRecordData* data = GetRecordData(entry->dataKey);
        if (!data)
            continue;
        for (RunningField& r : running) {
            if (!r.source) {
                data->SetValue(r.field->valuePosition, std::to_string(n));
                continue;
            }
            const std::optional<std::string_view> sourceValue = data->Value(r.source->valuePosition);
            if (!sourceValue || !data->Value(r.field->valuePosition))
                continue;
            // The sum goes on from the rounded value that was stored.
            r.sum += ReadDecimal(*sourceValue);
            text = FormatFixed(r.sum, r.field->typeInfo.decimals);
            r.field->typeInfo.Normalize(text, stored, false, nullptr);
            data->SetValue(r.field->valuePosition, stored);
            r.sum = ReadDecimal(*data->Value(r.field->valuePosition));
        }
    }
}

int32_t TDBManager::CollectMarkedRecords(std::vector<TDBCategoryData*>& list)
{
    list.clear();
    std::vector<TDBCategoryData*> collected;
    CollectChildren(DefaultView().root, collected, kKindRecords, true, false, nullptr, false);
    for (TDBCategoryData* entry : collected)
        if (entry->printMark)
            list.push_back(entry);
    return static_cast<int32_t>(list.size());
}

} // namespace korvax
