/*
 * Gives the open company's master-data tables the settings of the shipped templates when a table
 * lacks its list view. CompleteShippedSettings pairs each file name with its open table, looks for
 * a template in two folders and hands both handles to TakeShippedSettings. That checks that
 * nothing of the table's own would be lost, moves the settings, puts the user's sorts and defaults
 * back and saves. Engine entries are called directly here, so the library must be bound before any
 * of this runs.
 */
#include "zelvaro/data/shipped_views.h"

#include <sys/stat.h>

#include <utility>

#include "platform/file_lookup.h"
#include "platform/text.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/korvax_api.h"

namespace {

// The six settings lists of a table (clipboard to calculation).
constexpr int32_t kSettingsListKinds[] = {KORVAX_OPTION_CLIPBOARD, KORVAX_OPTION_FIELD_CONFIG,
                                          KORVAX_OPTION_FILE_EXPORT, KORVAX_OPTION_EMAIL,
                                          KORVAX_OPTION_REPLACE, KORVAX_OPTION_CALCULATION};

struct NamedOption {
    std::string name;
    bool isDefault = false;
};

// Each name is copied into a string at once, so the engine's pointer need not outlive its loop
// step. A count of zero or less gives an empty list, and an option whose name is NULL is left out.
std::vector<NamedOption> Options(KORVAX_DB table, int32_t kind)
{
    std::vector<NamedOption> names;
    const int32_t n = theKorvaxApi.KORVAX_NumOptions(table, kind, -1);
    for (int32_t i = 0; i < n; ++i) {
        int32_t isDefault = 0;
        const char* name =
            theKorvaxApi.KORVAX_GetOptionName(table, kind, i, -1, &isDefault, 0, 0, nullptr, nullptr);
        if (name) names.push_back({name, isDefault != 0});
    }
    return names;
}

// Every name of the table's list is one of the template's.
bool NamedAlike(KORVAX_DB table, KORVAX_DB templateTable, int32_t kind)
{
    // The check runs one way: extra names in the template do no harm and an empty table list
    // passes. Own {A} against shipped {a, B} passes, own {C} does not.
    const std::vector<NamedOption> shipped = Options(templateTable, kind);
    for (const NamedOption& own : Options(table, kind)) {
        bool found = false;
        for (const NamedOption& s : shipped) found = found || zlv::equalsNoCase(own.name, s.name);
        if (!found) return false;
    }
    return true;
}

bool FileExists(const std::string& path)
{
    // Tests for existence alone; a directory passes too, and OpenDB then decides whether it is a
    // table.
    struct stat info {};
    return ::stat(zlv::resolveFileName(zlv::fileSystemName(path)).c_str(), &info) == 0;
}

} // namespace

const std::vector<ShippedTableSettings>& ShippedMasterDataSettings()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const std::vector<ShippedTableSettings> tables = {
        {"Steuersaetze.dbd", CGlobal::kSteuersaetzeView},
        {"Belegnummern.dbd", CGlobal::kBelegnummernView},
        {"Buchungstexte.dbd", CGlobal::kBuchungstexteView},
        {"kontenabc.dbd", CGlobal::kABCView},
    };
    return tables;
}

bool TakeShippedSettings(KORVAX_DB table, KORVAX_DB templateTable, const ShippedTableSettings& shipped)
{
    if (!table || !templateTable || table == templateTable) return false;
    // A view the table has (the user's widths and columns) is never replaced.
    if (theKorvaxApi.KORVAX_GetListDisplayFieldSize(table, shipped.listView) >= 0) return false;
    // The two view tests differ at zero: a view of size 0 counts as present in the table but as
    // absent in the template.
    if (theKorvaxApi.KORVAX_GetListDisplayFieldSize(templateTable, shipped.listView) <= 0) return false;
    // Nothing of the table's own may go with the replacement.
    if (theKorvaxApi.KORVAX_NumOptions(table, KORVAX_OPTION_FILTER, -1) > 0) return false;
    for (int32_t kind : kSettingsListKinds)
        if (theKorvaxApi.KORVAX_NumOptions(table, kind, -1) > 0) return false;
    if (!NamedAlike(table, templateTable, KORVAX_OPTION_PRINT) || !NamedAlike(table, templateTable, KORVAX_OPTION_SORT))
        return false;

    // The user's sort order (the list's column header sets the first key)
    // and defaults are taken back after the move.
    struct SortKey {
        std::string name;
        int32_t field = -1, direction = 1;
    };
    // Read before the move, which replaces the sorts. A sort whose first key can't be read is not
    // kept here and stays as the template sets it.
    std::vector<SortKey> keys;
    for (const NamedOption& sort : Options(table, KORVAX_OPTION_SORT)) {
        SortKey key{sort.name};
        if (theKorvaxApi.KORVAX_GetListSortTopInfo(table, sort.name.c_str(), &key.field, &key.direction) == 1)
            keys.push_back(key);
    }
    std::vector<std::pair<int32_t, std::string>> defaults;
    for (int32_t kind : {KORVAX_OPTION_PRINT, KORVAX_OPTION_SORT})
        for (const NamedOption& option : Options(table, kind))
            if (option.isDefault) defaults.emplace_back(kind, option.name);

    // The table is unchanged up to here, so every refusal above can simply return.
    if (theKorvaxApi.MoveOptions(templateTable, table) != 1) return false;
    // The names can still be found after the move because NamedAlike required each of them in the
    // template, letter case aside.
    for (const SortKey& key : keys)
        theKorvaxApi.KORVAX_SetListSortTopInfo(table, key.name.c_str(), key.field, key.direction, 0);
    for (const auto& [kind, name] : defaults) theKorvaxApi.KORVAX_SetDefaultOption(table, kind, name.c_str(), -1);
    theKorvaxApi.Save(table, nullptr);
    return true;
}

void CompleteShippedSettings(const std::string& dataPath)
{
    CGlobal& g = theGlobal;
    const std::pair<const char*, KORVAX_DB> tables[] = {
        {"Steuersaetze.dbd", g.m_dbSteuersaetze},
        {"Belegnummern.dbd", g.m_dbBelegnummern},
        {"Buchungstexte.dbd", g.m_dbBuchungstexte},
        {"kontenabc.dbd", g.m_dbKontenABC},
    };
    for (const ShippedTableSettings& shipped : ShippedMasterDataSettings()) {
        KORVAX_DB table = nullptr;
        for (const auto& [file, handle] : tables)
            if (zlv::equalsNoCase(file, shipped.file)) table = handle;
        // A table that is not open or already has the view is passed over before any template file
        // is opened.
        if (!table || theKorvaxApi.KORVAX_GetListDisplayFieldSize(table, shipped.listView) >= 0) continue;
        // The program's template is the current one; the data folder keeps
        // the copy of the version that made it.
        for (const std::string& folder : {TemplateSourceFolder() + "Standard/", dataPath + "Standard/"}) {
            // No separator is added between the parts, so dataPath must end in a slash:
            // /data/firm/ gives /data/firm/Standard/kontenabc.dbd.
            const std::string path = folder + shipped.file;
            if (!FileExists(path)) continue;
            KORVAX_DB source = theKorvaxApi.OpenDB(path.c_str());
            if (!source) continue;
            // A template without the view sends the loop to the next folder. One that has it ends
            // the search even when TakeShippedSettings refuses.
            const bool hasView = theKorvaxApi.KORVAX_GetListDisplayFieldSize(source, shipped.listView) > 0;
            if (hasView) TakeShippedSettings(table, source, shipped);
            theKorvaxApi.CloseDB(source);
            if (hasView) break;
        }
    }
}
