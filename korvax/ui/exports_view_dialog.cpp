// The export that lets the user edit one named list view or sort setting,
// and the page the settings list makes for such a setting.

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/korvax.h"
#include "korvax/ui/dialog_operations.h"
#include "korvax/ui/list_sort_page.h"

using namespace korvax;

TPropertyPage* korvax::MakeListSortPage(TExPropertySheet*, TDBManager* database, TListAndSortDisplayFieldInfoData& setting)
{
    if (!database) return nullptr;
    return new TListSortAndDisplayDialog(*database, setting.name, setting.kind == kSettingKindView);
}

extern "C" {

KORVAX_API int32_t KORVAX_ConfigView(KORVAX_DB handle, void* parent, const char* caption, const char* settingName,
                                     int32_t kind)
{
    return RunFramedDb("ConfigView", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        return Succeeded(ConfigureView(db, parent, caption, settingName, kind)) ? 1 : 0;
    });
}

} // extern "C"
