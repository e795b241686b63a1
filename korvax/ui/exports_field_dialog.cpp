// The export that lets the user edit the data fields of a database.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/ui/data_field_page.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/property_sheet.h"

#include <memory>

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_ConfigDataFields(KORVAX_DB handle, void* parent, const char* caption, int32_t fieldIndex)
{
    return RunFramedDb("ConfigDataFields", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (fieldIndex != -1 && !db.Field(fieldIndex)) {
            SetLastError(kErrorFieldIndex);
            return 0;
        }
        const TDBFieldInfo* initial = db.Field(fieldIndex == -1 ? 0 : fieldIndex);
        // Marked whichever button closes the sheet.
        db.MarkModified();
        int result = PropertySheetRules::kResultCancel;
        if (WidgetsAvailable()) {
            const ParentWindowScope owner(parent);
            TExPropertySheet sheet(nullptr, caption ? caption : "", false);
            sheet.Rules().AddPage(std::make_unique<TDatenFeldTypDialog>(&db, initial));
            result = sheet.Execute();
        }
        if (result != PropertySheetRules::kResultOk) {
            SetLastError(kErrorCancelled);
            return 0;
        }
        return 1;
    });
}

} // extern "C"
