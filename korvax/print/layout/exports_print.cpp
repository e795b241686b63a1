// The two print exports: printing a table through the preview with a stored
// print set-up, and removing a stored print set-up.

#include <cstdlib>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/print/layout/print_run.h"
#include "korvax/print/print_setup_file.h"
#include "korvax/settings/list_sort_settings.h"

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_PrintTable(KORVAX_DB handle, const char* setupName, const char* filter,
                                     PrintCallback callback, int32_t idCount, int32_t* ids, int32_t rowFormatField,
                                     int32_t flags)
{
    return RunFramedDb("PrintTable", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // With an id array (whatever its count) every entry takes part and
        // the array decides; otherwise the filter does.
        if (ids)
            db.SetAllMarks(1);
        else
            db.PreparePrintData(filter);

        const std::string name = setupName ? setupName : "";
        TPrintData working;
        working.Name = name;
        std::vector<TPrintData>& setups = db.blocks.printSetups;
        const int32_t found = FindPrintSetup(setups, name);
        if (found < 0) {
            if (!name.empty())
                setups.push_back(working);
        } else {
            working = setups[static_cast<size_t>(found)];
        }

        int32_t* ownIds = nullptr;
        if (!working.SortName.empty())
            if (const TListAndSortDisplayFieldInfoData* sort =
                    ListAndSortSettingsOf(db).Setting(working.SortName.c_str(), kSettingKindSort)) {
                if (ids) {
                    if (idCount > 0)
                        db.SortIds(*sort, idCount, ids);
                } else {
                    TListAndSortDisplayFieldInfoData fromRoot = *sort;
                    fromRoot.startEntryId = kIdRoot;
                    int32_t count = 0;
                    if (db.SortFlatBySetting(fromRoot, &count, &ownIds)) {
                        idCount = count;
                        ids = ownIds;
                    }
                }
            }

        try {
            PrintRun run(db, working, callback, idCount, ids, rowFormatField, flags);
            ShowPrintPreview(run);
        } catch (...) {
            std::free(ownIds);
            throw;
        }

        const int32_t stored = FindPrintSetup(setups, name);
        if (!name.empty() && stored >= 0)
            setups[static_cast<size_t>(stored)] = working;
        db.MarkModified();
        std::free(ownIds);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_PrintTableDeleteOption(KORVAX_DB handle, const char* setupName)
{
    try {
        TDBManager* db = FindDatabase(handle);
        if (!db)
            return -1;
        std::vector<TPrintData>& setups = db->blocks.printSetups;
        const int32_t found = FindPrintSetup(setups, setupName ? setupName : "");
        if (found < 0)
            return -2;
        setups.erase(setups.begin() + found);
        db->MarkModified();
        return 1;
    } catch (...) {
        return -1;
    }
}

} // extern "C"
