// Exports of the named filters: the text of a filter, a filter of one
// condition, one filter per distinct value of a field, and the term of one
// condition.

#include <string>
#include <vector>

#include "korvax/base/cookie_string_list.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/views/filter_conditions.h"

using namespace korvax;

namespace {

// Process-wide result buffers: the next call overwrites them.
TResultBuffer g_filterText;
TResultBuffer g_parseText;

TDBFilterParts ConditionFrom(const FilterPartDesc& desc)
{
    TDBFilterParts condition;
    condition.fieldName = desc.fieldName ? desc.fieldName : "";
    condition.op = desc.op;
    condition.value = desc.value ? desc.value : "";
    condition.exact = desc.exact;
    condition.caseSensitive = desc.caseSensitive;
    condition.startsWith = desc.startsWith;
    condition.wildcard = desc.wildcard;
    return condition;
}

void CollectAll(const TDBNode& node, std::vector<int32_t>& ids)
{
    for (const TDBNode* child : node.children) {
        if (!child)
            continue;
        ids.push_back(child->id);
        CollectAll(*child, ids);
    }
}

} // namespace

extern "C" {

KORVAX_API const char* KORVAX_GetFilter(KORVAX_DB handle, const char* name)
{
    return RunFramedDb("GetFilter", handle, static_cast<const char*>(nullptr), [&](TDBManager& db) -> const char* {
        TDBFilterPartsItem* filter = FilterListOf(db).Find(name ? name : "");
        std::string text;
        if (!filter || !FilterText(*filter, db, text))
            return nullptr;
        return StoreResult(g_filterText, text);
    });
}

KORVAX_API int32_t KORVAX_SetFilter(KORVAX_DB handle, const char* name, const FilterPartDesc* desc)
{
    return RunFramedDb("SetFilter", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (!desc) {
            SetLastError(kErrorInputData);
            return 0;
        }
        FilterListOf(db).SetSingleCondition(name ? name : "", ConditionFrom(*desc));
        db.MarkModified();
        return 1;
    });
}

KORVAX_API int32_t KORVAX_AutoFilter(KORVAX_DB handle, int32_t fieldIndex, const char* allName)
{
    return RunFramedDb("AutoFilter", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        const TDBFieldInfo* field = db.Field(fieldIndex);
        if (!field) {
            SetLastError(kErrorFieldIndex);
            return 0;
        }
        TDBFilterList& list = FilterListOf(db);
        list.filters.clear();
        std::vector<int32_t> ids;
        CollectAll(db.DefaultView().root, ids);
        // Sorted, distinct without regard to case, the first spelling kept.
        TCookieStringList values(true, false, false, true, false);
        for (int32_t id : ids)
            if (const std::optional<std::string_view> value = db.GetValue(id, *field))
                values.Add(TrimBlanks(*value));
        list.filters.push_back(std::make_unique<TDBFilterPartsItem>());
        list.filters.back()->name = allName ? allName : "";
        for (int32_t i = 0; i < values.Count(); ++i) {
            TDBFilterParts condition;
            condition.fieldName = field->name;
            condition.value = values.Text(i);
            list.SetSingleCondition(values.Text(i), condition);
        }
        db.MarkModified();
        return 1;
    });
}

KORVAX_API const char* KORVAX_GetInternalParseString(KORVAX_DB handle, int32_t fieldIndex, const char* value,
                                                     int32_t flags)
{
    return RunFramedDb("GetInternalParseString", handle, static_cast<const char*>(nullptr),
                       [&](TDBManager& db) -> const char* {
        const TDBFieldInfo* field = db.Field(fieldIndex);
        if (!field)
            return nullptr;
        TDBFilterParts condition;
        condition.fieldName = field->name;
        condition.value = value ? value : "";
        condition.exact = (flags & 2) ? 0 : 1;
        condition.caseSensitive = (flags & 4) ? 0 : 1;
        condition.startsWith = (flags & 8) ? 1 : 0;
        condition.wildcard = (flags & 16) ? 1 : 0;
        std::string text;
        if (!ConditionText(condition, db, text, true, false))
            return nullptr;
        return StoreResult(g_parseText, text);
    });
}

} // extern "C"
