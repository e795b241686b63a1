// The operation behind KORVAX_PrintTable.

#include "korvax/print/layout/print_table.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/print/layout/print_run.h"
#include "korvax/print/print_setup_file.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/views/sorting.h"

namespace korvax {

ErrorCode PrintTable(TDBManager& db, const char* setupName, const char* filter, PrintCallback callback,
                     int32_t idCount, int32_t* ids, int32_t rowFormatField, int32_t flags)
{
    if (ids)
        db.SetAllMarks(1);
    else
        db.PreparePrintData(filter);

    // A null name counts as an empty one. An empty name is neither added to the list nor written
    // back at the end, so what the preview changes is then lost with this call.
    const std::string name = setupName ? setupName : "";
    TPrintData working;
    working.Name = name;
    std::vector<TPrintData>& setups = db.blocks.printSetups;
    const int32_t found = FindPrintSetup(setups, name);
    if (found < 0) {
        if (!name.empty())
            setups.push_back(working);
    } else {
        // The run gets a copy, so the stored set-up keeps its old values until the preview has
        // returned.
        working = setups[static_cast<size_t>(found)];
    }

    // The ids sorted here belong to this call.
    std::unique_ptr<int32_t, decltype(&std::free)> ownIds(nullptr, &std::free);
    if (!working.SortName.empty())
        if (const TListAndSortDisplayFieldInfoData* sort =
                ListAndSortSettingsOf(db).Setting(working.SortName.c_str(), kSettingKindSort)) {
            if (ids) {
                if (idCount > 0)
                    SortIds(db, *sort, idCount, ids);
            } else {
                // The start entry is changed in a copy: the sort begins at the root whatever the
                // stored setting says, and the setting stays as it was.
                TListAndSortDisplayFieldInfoData fromRoot = *sort;
                fromRoot.startEntryId = kIdRoot;
                int32_t count = 0;
                int32_t* sorted = nullptr;
                // If the sort fails, ids stays null and idCount keeps the caller's value.
                if (SortFlat(db, fromRoot, &count, &sorted)) {
                    ownIds.reset(sorted);
                    idCount = count;
                    ids = sorted;
                }
            }
        }

    {
        PrintRun run(db, working, callback, idCount, ids, rowFormatField, flags);
        ShowPrintPreview(run);
    }

    // The name is looked up again because a set-up appended above still has a negative index in
    // found. A set-up that is no longer in the list is not put back.
    const int32_t stored = FindPrintSetup(setups, name);
    if (!name.empty() && stored >= 0)
        setups[static_cast<size_t>(stored)] = working;
    db.MarkModified();
    return kErrorNone;
}

} // namespace korvax
