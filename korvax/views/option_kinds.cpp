/*
 * Counts, names and copies a database's named settings, and sets their defaults, by a kind number.
 * Filters, print setups and sorts live in stores of their own and have their own cases; the other
 * kinds go through SettingsListOf, which sets the owner on the list before it is used. Names are
 * returned as pointers into the stored settings, not as copies. MoveOptions works on all stores at
 * once and replaces what the destination held.
 */
#include "korvax/views/option_kinds.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "korvax/settings/config_container.h"
#include "korvax/settings/filter_list.h"
#include "korvax/settings/list_sort_settings.h"
#include "platform/text.h"

namespace korvax {

namespace {

bool SameName(const std::string& name, const char* other) { return other && zlv::equalsNoCase(name, other); }

// The list takes the copy's entries, version and default name; its owner
// filter stays.
template <class T>
void TakeOver(TBaseConfigClassContainer<T>& list, TBaseConfigClassContainer<T>& copy)
{
    // Swapping leaves the list's old entries in the copy, which frees them when it goes. The copy
    // is spent afterwards.
    list.Entries.swap(copy.Entries);
    list.DefaultName.swap(copy.DefaultName);
    list.ContainerVersion = copy.ContainerVersion;
}

} // namespace

// The owner is stored in the list and stays there after the call, so counts and indexes depend on
// the last owner set. Get the list through here before each use rather than keeping the pointer.
// Null for a kind without a container.
TBaseConfigClass* SettingsListOf(TDBManager& db, int32_t kind, int32_t owner)
{
    TBaseConfigClass* list = db.blocks.settings.GetConfigContainer(kind);
    if (list)
        list->OwnerFilter = owner;
    return list;
}

// Judges the number alone, without a database. A new kind has to be added here as well as to the
// container lookup.
bool IsOptionKind(int32_t kind)
{
    switch (kind) {
    case KORVAX_OPTION_FILTER:
    case KORVAX_OPTION_PRINT:
    case KORVAX_OPTION_SORT:
    case KORVAX_OPTION_CLIPBOARD:
    case KORVAX_OPTION_FIELD_CONFIG:
    case KORVAX_OPTION_FILE_EXPORT:
    case KORVAX_OPTION_EMAIL:
    case KORVAX_OPTION_REPLACE:
    case KORVAX_OPTION_CALCULATION:
        return true;
    default:
        return false;
    }
}

int32_t CountOptions(TDBManager& db, int32_t kind, int32_t owner)
{
    switch (kind) {
    case KORVAX_OPTION_FILTER:
        // The owner has no effect on filters, print setups and sorts; only the other kinds are
        // narrowed by it.
        return static_cast<int32_t>(FilterListOf(db).filters.size());
    case KORVAX_OPTION_PRINT:
        return static_cast<int32_t>(db.blocks.printSetups.size());
    case KORVAX_OPTION_SORT:
        // Views and sorts share one vector, so its size would be too high; only the sorts count.
        return ListAndSortSettingsOf(db).CountByKind(kSettingKindSort);
    default:
        if (TBaseConfigClass* list = SettingsListOf(db, kind, owner))
            return list->Count();
        return 0;
    }
}

namespace {

// The index-th setting's name; null when there is none. known is false for a
// kind without settings; isDefault tells whether the name is the kind's
// default (without regard to case).
const char* OptionName(TDBManager& db, int32_t kind, int32_t index, int32_t owner, bool& known, bool& isDefault)
{
    known = true;
    isDefault = false;
    const char* name = nullptr;
    switch (kind) {
    case KORVAX_OPTION_FILTER: {
        TDBFilterList& filters = FilterListOf(db);
        // The index is tested for being negative before the cast, which would otherwise make it a
        // large unsigned number.
        if (index >= 0 && static_cast<size_t>(index) < filters.filters.size()) {
            name = filters.filters[static_cast<size_t>(index)]->name.c_str();
            isDefault = SameName(filters.defaultName, name);
        }
        return name;
    }
    case KORVAX_OPTION_PRINT: {
        auto& setups = db.blocks.printSetups;
        if (index >= 0 && static_cast<size_t>(index) < setups.size()) {
            name = setups[static_cast<size_t>(index)].Name.c_str();
            isDefault = SameName(db.blocks.defaultPrintSetup, name);
        }
        return name;
    }
    case KORVAX_OPTION_SORT: {
        TListAndSortDisplayFieldInfoMananger& manager = ListAndSortSettingsOf(db);
        // The index counts sorts only and must be turned into a place in the shared vector. With
        // view, sort, view, sort stored, sort 1 is at place 3.
        const int32_t at = manager.VectorIndex(index, kSettingKindSort);
        if (at >= 0) {
            name = manager.settings[static_cast<size_t>(at)].name.c_str();
            isDefault = SameName(manager.defaultName, name);
        }
        return name;
    }
    default:
        break;
    }
    TBaseConfigClass* list = SettingsListOf(db, kind, owner);
    if (!list) {
        // Lets the caller tell a kind without settings, which is no error, from an index without a
        // setting, which is one.
        known = false;
        return nullptr;
    }
    name = list->GetName(index);
    if (name)
        isDefault = SameName(list->GetDefault(), name);
    return name;
}

// For the index-th data-field configuration: the first maxNames listed names
// that name a data field go into the buffers, their number into *nameCount.
// Nothing is touched when there is no such setting.
void CopyListedFieldNames(TDBManager& db, int32_t index, int32_t owner, int32_t maxNames, int32_t nameSize,
                          int32_t* nameCount, char** names)
{
    TDBFieldConfigContainer& list = db.blocks.settings.FieldConfig;
    // This path doesn't go through SettingsListOf, so it must set the owner itself; otherwise the
    // index would be counted for whichever owner was used last.
    list.OwnerFilter = owner;
    const TDBFieldConfigData* entry = list.Entry(index);
    if (!entry)
        return;
    const int32_t listed = static_cast<int32_t>(entry->Fields.Count());
    // maxNames limits the names looked at, not those copied. With maxNames 3 and the second of
    // five names unknown, two are copied and the fourth isn't tried. A maxNames of 0 or less gives
    // a count of 0.
    const int32_t examined = std::min(maxNames, listed);
    int32_t copied = 0;
    for (int32_t i = 0; i < examined; ++i) {
        const std::string& name = entry->Fields.At(i);
        if (!db.FindField(name))
            continue;
        // Indexed by copied, not i, so the buffers fill without gaps when a name is skipped. A
        // null buffer still uses up its place and is counted.
        char* buffer = names[copied];
        if (buffer && nameSize > 0) {
            // One byte is kept for the terminator: with nameSize 8, a name of 10 bytes is cut to
            // 7.
            const size_t length = std::min(name.size(), static_cast<size_t>(nameSize - 1));
            name.copy(buffer, length);
            buffer[length] = '\0';
        }
        ++copied;
    }
    *nameCount = copied;
}

} // namespace

ErrorCode GetOptionName(TDBManager& db, int32_t kind, int32_t index, int32_t owner, const ListedFieldNames* listed,
                        const char*& name, bool& isDefault)
{
    // The listed names are extra output. Leaving out the buffers or the count skips them without
    // affecting the name lookup below.
    if (kind == KORVAX_OPTION_FIELD_CONFIG && listed && listed->names && listed->count)
        CopyListedFieldNames(db, index, owner, listed->maxNames, listed->nameSize, listed->count, listed->names);
    bool known = false;
    name = OptionName(db, kind, index, owner, known, isDefault);
    if (known && !name)
        return kErrorInputData;
    return kErrorNone;
}

bool SetDefaultOption(TDBManager& db, int32_t kind, const char* name, int32_t owner)
{
    // The name isn't checked against the existing settings, so a default may name one that doesn't
    // exist; no setting is then reported as the default.
    const std::string text = name ? name : "";
    switch (kind) {
    case KORVAX_OPTION_FILTER:
        FilterListOf(db).defaultName = text;
        break;
    case KORVAX_OPTION_PRINT:
        db.blocks.defaultPrintSetup = text;
        break;
    case KORVAX_OPTION_SORT:
        ListAndSortSettingsOf(db).SetDefault(text.c_str());
        break;
    default: {
        TBaseConfigClass* list = SettingsListOf(db, kind, owner);
        // Returns before the database is marked modified, as nothing was changed.
        if (!list)
            return false;
        list->SetDefault(text.c_str());
        break;
    }
    }
    db.MarkModified();
    return true;
}

void MoveOptions(TDBManager& source, TDBManager& destination)
{
    // With one database on both sides there is nothing to copy, but it is still marked modified
    // below.
    if (&source != &destination) {
        // Copied aside: nothing of the destination changes until every copy
        // is made.
        const TDBFilterList& fromFilters = FilterListOf(source);
        std::vector<std::unique_ptr<TDBFilterPartsItem>> filters;
        filters.reserve(fromFilters.filters.size());
        // Each filter is copied into an object of its own, since the list owns its filters through
        // unique pointers and the source must keep them.
        for (const auto& filter : fromFilters.filters)
            filters.push_back(std::make_unique<TDBFilterPartsItem>(*filter));
        std::string defaultFilter = fromFilters.defaultName;

        const TListAndSortDisplayFieldInfoMananger& fromLists = ListAndSortSettingsOf(source);
        // This vector holds the list views as well as the sorts, so both are carried over.
        std::vector<TListAndSortDisplayFieldInfoData> listSettings = fromLists.settings;
        std::string defaultListSetting = fromLists.defaultName;

        TSettingsLists lists;
        lists.CopyFrom(source.blocks.settings);
        std::vector<TPrintData> printSetups = source.blocks.printSetups;
        std::string defaultPrintSetup = source.blocks.defaultPrintSetup;

        // From here on the finished copies are moved or swapped in. The version numbers go along
        // with the contents they belong to.
        TDBFilterList& toFilters = FilterListOf(destination);
        TListAndSortDisplayFieldInfoMananger& toLists = ListAndSortSettingsOf(destination);
        toFilters.version = fromFilters.version;
        toFilters.defaultName = std::move(defaultFilter);
        toFilters.filters = std::move(filters);
        destination.blocks.defaultPrintSetup = std::move(defaultPrintSetup);
        toLists.version = fromLists.version;
        toLists.defaultName = std::move(defaultListSetting);
        toLists.settings = std::move(listSettings);
        TSettingsLists& toSettings = destination.blocks.settings;
        // Each container is taken over singly, so that the destination's owner filters stay. A
        // container added to the settings needs a line here, or its copy is dropped.
        TakeOver(toSettings.Clipboard, lists.Clipboard);
        TakeOver(toSettings.FieldConfig, lists.FieldConfig);
        TakeOver(toSettings.FileExport, lists.FileExport);
        TakeOver(toSettings.Email, lists.Email);
        TakeOver(toSettings.Replace, lists.Replace);
        TakeOver(toSettings.Calc, lists.Calc);
        destination.blocks.printSetups = std::move(printSetups);
    }
    destination.MarkModified();
}

} // namespace korvax
