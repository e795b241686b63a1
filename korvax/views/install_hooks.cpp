// The views layer's part of the hooks of the layers below it.

#include "korvax/views/hooks.h"

#include <string>

#include "korvax/core/db_manager.h"
#include "korvax/query/hooks.h"
#include "korvax/views/filter_conditions.h"

namespace korvax {

namespace {

// The query language's lookup of a named filter, as KORVAX_GetFilter finds it.
bool NamedFilterText(TDBManager& db, std::string_view name, std::string& text)
{
    TDBFilterPartsItem* filter = FilterListOf(db).Find(std::string(name));
    return filter && FilterText(*filter, db, text);
}

} // namespace

void InstallViewsHooks() { SetNamedFilterTextSource(&NamedFilterText); }

} // namespace korvax
