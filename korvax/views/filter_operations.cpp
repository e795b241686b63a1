// The operations behind the named-filter exports that set and make filters
// and give a condition's term.

#include "korvax/views/filter_operations.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "korvax/base/cookie_string_list.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/db_manager.h"
#include "korvax/views/filter_conditions.h"

namespace korvax {

namespace {

// Collects the ids below the node depth first, each child before its own children. The node passed
// in is not included, so the view's root adds no entry.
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

void SetFilter(TDBManager& db, const std::string& name, const TDBFilterParts& condition)
{
    FilterListOf(db).SetSingleCondition(name, condition);
    db.MarkModified();
}

ErrorCode AutoFilter(TDBManager& db, int32_t fieldIndex, const char* allName)
{
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    TDBFilterList& list = FilterListOf(db);
    // Cleared only after the field index has been checked, so a bad index leaves the existing
    // filters alone. The list's default name isn't touched.
    list.filters.clear();
    std::vector<int32_t> ids;
    CollectAll(db.DefaultView().root, ids);
    // Sorted, distinct without regard to case, the first spelling kept.
    TCookieStringList values(true, false, false, true, false);
    // Entries for which GetValue gives no value are passed over and make no filter.
    for (int32_t id : ids)
        if (const std::optional<std::string_view> value = db.GetValue(id, *field))
            values.Add(TrimBlanks(*value));
    // Added directly, since SetSingleCondition would give it a condition. Without one its query
    // text is empty, so it restricts nothing.
    list.filters.push_back(std::make_unique<TDBFilterPartsItem>());
    list.filters.back()->name = allName ? allName : "";
    for (int32_t i = 0; i < values.Count(); ++i) {
        TDBFilterParts condition;
        condition.fieldName = field->name;
        condition.value = values.Text(i);
        list.SetSingleCondition(values.Text(i), condition);
    }
    db.MarkModified();
    return kErrorNone;
}

// The condition is taken by value: setting its field name and the clamping done while its text is
// built stay out of the caller's copy.
ErrorCode ConditionTerm(TDBManager& db, int32_t fieldIndex, TDBFilterParts condition, std::string& term)
{
    const TDBFieldInfo* field = db.Field(fieldIndex);
    if (!field)
        return kErrorFieldIndex;
    condition.fieldName = field->name;
    // The query form fails only for a field the database lacks.
    if (!ConditionText(condition, db, term, true, false))
        return kErrorFieldIndex;
    return kErrorNone;
}

} // namespace korvax
