#include "korvax/views/hooks.h"

#include "korvax/core/hooks.h"
#include "korvax/core/db_manager.h"
#include "korvax/query/hooks.h"
#include "korvax/views/filter_list.h"
#include "korvax/views/list_sort_settings.h"

namespace korvax {

namespace {

// Each block is read into a new object that replaces the database's only
// when all of it was read.
bool ReadListAndSort(TDBManager& db, TBaseFile& stream)
{
    auto read = std::make_shared<TListAndSortDisplayFieldInfoMananger>();
    if (!read->ReadBlock(stream))
        return false;
    db.listAndSortSettings = std::move(read);
    return true;
}

void WriteListAndSort(TDBManager& db, TBaseFile& stream) { ListAndSortSettingsOf(db).WriteBlock(stream); }

bool ReadFilters(TDBManager& db, TBaseFile& stream)
{
    auto read = std::make_shared<TDBFilterList>();
    read->Read(stream);
    db.filterList = std::move(read);
    return true;
}

void WriteFilters(TDBManager& db, TBaseFile& stream) { FilterListOf(db).Write(stream); }

constexpr BodyBlockForms kViewsBlockForms{ReadListAndSort, WriteListAndSort, ReadFilters, WriteFilters};

// The query language's lookup of a named filter, as KORVAX_GetFilter finds it.
bool NamedFilterText(TDBManager& db, std::string_view name, std::string& text)
{
    TDBFilterPartsItem* filter = FilterListOf(db).Find(std::string(name));
    return filter && filter->GetText(db, text);
}

} // namespace

void InstallViewsHooks()
{
    SetBodyBlockForms(&kViewsBlockForms);
    SetNamedFilterTextSource(&NamedFilterText);
}

} // namespace korvax
