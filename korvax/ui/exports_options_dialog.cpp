// KORVAX_ConfigOptions: the settings sheet of one option kind, and the hook
// through which the print dialogs offer their set-up sheet.

#include <memory>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/filter_page.h"
#include "korvax/ui/print_setup_sheet.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/settings_list_page.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/views/option_kinds.h"

using namespace korvax;

namespace {

PrintSetupSheetRunner g_printSetupSheetRunner = nullptr;

// The first page of the kind's sheet: the filter page, or the settings list
// page over the sort settings (owner filter 1, whatever the host asked) or
// over one of the six lists with the host's owner.
std::unique_ptr<SheetPage> PageOfKind(PropertySheetRules& sheet, TDBManager& db, int32_t kind, int32_t owner)
{
    if (kind == KORVAX_OPTION_FILTER)
        return std::make_unique<TFilterDialog>(db);
    if (kind == KORVAX_OPTION_SORT)
        return std::make_unique<TConfigureBaseConfigDialog>(sheet, db, ListAndSortSettingsOf(db), kSettingKindSort);
    if (TBaseConfigClass* list = SettingsListOf(db, kind, owner))
        return std::make_unique<TConfigureBaseConfigDialog>(sheet, db, *list, owner);
    return nullptr;
}

} // namespace

PrintSetupSheetRunner korvax::SetPrintSetupSheetRunner(PrintSetupSheetRunner runner)
{
    PrintSetupSheetRunner previous = g_printSetupSheetRunner;
    g_printSetupSheetRunner = runner;
    return previous;
}

int korvax::ConfigurePrintSetups(TDBManager& db, int32_t kind)
{
    if (kind != KORVAX_OPTION_PRINT)
        return kind - 2;
    if (!g_printSetupSheetRunner || !WidgetsAvailable())
        return PropertySheetRules::kResultCancel;
    return g_printSetupSheetRunner(db);
}

extern "C" {

KORVAX_API int32_t KORVAX_ConfigOptions(KORVAX_DB handle, void* parent, int32_t kind, int32_t owner,
                                        const char* caption, const char* defaultName)
{
    return RunFramedDb("ConfigOptions", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        if (defaultName && *defaultName)
            SetDefaultOption(db, kind, defaultName, owner);
        int result = PropertySheetRules::kResultCancel;
        if (kind == KORVAX_OPTION_PRINT) {
            // The print sheet is owned by the active window, not the host's.
            // Its result is passed on: a sheet left with Cancel is no success.
            result = ConfigurePrintSetups(db, kind);
        } else {
            if (!IsOptionKind(kind))
                return 0;
            SettingsListOf(db, kind, owner);
            if (WidgetsAvailable()) {
                const ParentWindowScope ownerWindow(parent);
                TExPropertySheet sheet(nullptr, caption ? caption : "", true);
                sheet.Rules().AddPage(PageOfKind(sheet.Rules(), db, kind, owner));
                result = sheet.Execute();
            }
        }
        // Marked whichever way the sheet closed: its pages change the
        // database at once.
        db.MarkModified();
        if (result != PropertySheetRules::kResultOk) {
            SetLastError(kErrorCancelled);
            return 0;
        }
        if (kind == KORVAX_OPTION_FILTER)
            db.Notify(kNotifyFiltersEdited, db.CurrentEntry(), kNotifyNoValue);
        else if (kind == KORVAX_OPTION_SORT)
            db.Notify(kNotifyListSettingsEdited, db.CurrentEntry(), kNotifyNoValue);
        return 1;
    });
}

} // extern "C"
