// The two print exports: printing a table through the preview with a stored
// print set-up, and removing a stored print set-up.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/print/layout/print_table.h"
#include "korvax/print/print_setup_file.h"

using namespace korvax;

extern "C" {

// Both exports run their work as a callback that receives the database behind the handle, and turn
// the outcome into an integer. Printing gives 1 or 0 depending on the result of PrintTable.
KORVAX_API int32_t KORVAX_PrintTable(KORVAX_DB handle, const char* setupName, const char* filter,
                                     PrintCallback callback, int32_t idCount, int32_t* ids, int32_t rowFormatField,
                                     int32_t flags)
{
    return RunFramedDb("PrintTable", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(PrintTable(db, setupName, filter, callback, idCount, ids, rowFormatField, flags)) ? 1 : 0;
    });
}

// Returns 1 after removing the set-up and -2 when FindPrintSetup finds none; a null name is looked
// up as an empty one. The database is marked modified only after an actual removal.
KORVAX_API int32_t KORVAX_PrintTableDeleteOption(KORVAX_DB handle, const char* setupName)
{
    return RunPlainDb(handle, int32_t{-1}, int32_t{-1}, [&](TDBManager& db) -> int32_t {
        std::vector<TPrintData>& setups = db.blocks.printSetups;
        const int32_t found = FindPrintSetup(setups, setupName ? setupName : "");
        if (found < 0)
            return -2;
        setups.erase(setups.begin() + found);
        db.MarkModified();
        return 1;
    });
}

} // extern "C"
