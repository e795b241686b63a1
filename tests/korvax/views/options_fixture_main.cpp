// korvax_options_fixture <file>: writes a database that holds settings of all
// ten parts that KORVAX_MoveOptions carries, for the host test of the option
// exports (which reaches the engine only through dlopen and korvax.h, and so
// cannot make print set-ups or settings entries itself).
//
// Fields: Name, Ort, Postleitzahl. Filters "Meier" and "Schulze" (default
// "Schulze"); print set-ups "Liste" and "Etiketten" (default "Liste"); three
// views and the sort "Nach Name" (default); in each of the six lists the
// entries "A" (owner -1), "B" and "C" (owner 7) and "D" (owner 8), default
// "B"; the data-field setting "B" lists Postleitzahl, X and Name.

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/settings/config_container.h"
#include "korvax/views/hooks.h"
#include "korvax/settings/list_sort_settings.h"

#include <cstdio>

using namespace korvax;

namespace {

template <class T>
void Fill(TBaseConfigClassContainer<T>& list)
{
    const struct {
        const char* name;
        int32_t owner;
    } entries[] = {{"A", -1}, {"B", 7}, {"C", 7}, {"D", 8}};
    for (const auto& e : entries) {
        list.OwnerFilter = e.owner;
        list.Add(e.name);
        list.Entries.back().Description = std::string("Beschreibung ") + e.name;
    }
    list.OwnerFilter = 0;
    list.SetDefault("B");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvax_options_fixture <file>\n");
        return 2;
    }
    InstallViewsHooks();
    KORVAX_DB handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
    auto& db = *reinterpret_cast<TDBManager*>(handle);
    for (const char* name : {"Name", "Ort", "Postleitzahl"}) {
        FieldDesc desc{};
        desc.maxLength = -1;
        desc.allowEmpty = desc.allowDuplicates = 1;
        desc.name = name;
        KORVAX_AddField(handle, &desc, -1, 1);
    }
    FilterPartDesc condition{};
    condition.fieldName = "Name";
    condition.op = 2;
    condition.value = "Meier";
    KORVAX_SetFilter(handle, "Meier", &condition);
    condition.value = "Schulze";
    KORVAX_SetFilter(handle, "Schulze", &condition);
    KORVAX_SetDefaultOption(handle, KORVAX_OPTION_FILTER, "Schulze", 0);

    for (const char* name : {"Liste", "Etiketten"}) {
        TPrintData setup;
        setup.Name = name;
        db.blocks.printSetups.push_back(setup);
    }
    db.blocks.defaultPrintSetup = "Liste";

    TListAndSortDisplayFieldInfoMananger& views = ListAndSortSettingsOf(db);
    views.OwnerFilter = kSettingKindView;
    for (const char* name : {"Ansicht 1", "Ansicht 2", "Ansicht 3"}) views.Add(name);
    views.OwnerFilter = kSettingKindSort;
    views.Add("Nach Name");
    views.SetDefault("Nach Name");

    TSettingsLists& lists = db.blocks.settings;
    Fill(lists.Clipboard);
    Fill(lists.FieldConfig);
    Fill(lists.FileExport);
    Fill(lists.Email);
    Fill(lists.Replace);
    Fill(lists.Calc);
    for (const char* field : {"Postleitzahl", "X", "Name"}) lists.FieldConfig.Entries[1].Fields.Add(field);
    lists.Calc.Entries[1].Script = "Ort := \"Bonn\";";
    lists.FileExport.Entries[1].Definition = {'d', 'e', 'f'};

    const int32_t saved = KORVAX_Save(handle, argv[1]);
    KORVAX_CloseAllDBs();
    return saved == 1 ? 0 : 1;
}
