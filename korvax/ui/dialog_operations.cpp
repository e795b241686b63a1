// The operations behind the exports that run an engine dialog.

#include "korvax/ui/dialog_operations.h"

#include <memory>

#include "korvax/core/db_manager.h"
#include "korvax/core/notification.h"
#include "korvax/korvax.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/ui/data_field_page.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/filter_page.h"
#include "korvax/ui/list_sort_page.h"
#include "korvax/ui/password_dialog.h"
#include "korvax/ui/password_dialog_widgets.h"
#include "korvax/ui/print_setup_sheet.h"
#include "korvax/ui/property_sheet.h"
#include "korvax/ui/settings_list_page.h"
#include "korvax/views/option_kinds.h"

namespace korvax {

namespace {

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

ErrorCode ConfigureDataFields(TDBManager& db, void* parent, const char* caption, int32_t fieldIndex)
{
    if (fieldIndex != -1 && !db.Field(fieldIndex))
        return kErrorFieldIndex;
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
    return result == PropertySheetRules::kResultOk ? kErrorNone : kErrorCancelled;
}

ErrorCode ConfigureView(TDBManager& db, void* parent, const char* caption, const char* settingName, int32_t kind)
{
    int result = PropertySheetRules::kResultCancel;
    if (WidgetsAvailable()) {
        const ParentWindowScope owner(parent);
        TExPropertySheet sheet(nullptr, caption ? caption : "", false);
        sheet.Rules().AddPage(
            std::make_unique<TListSortAndDisplayDialog>(db, settingName ? settingName : "", kind == 0));
        result = sheet.Execute();
    }
    // Marked whichever button closed the sheet.
    db.MarkModified();
    return result == PropertySheetRules::kResultOk ? kErrorNone : kErrorCancelled;
}

ErrorCode ConfigureOptions(TDBManager& db, void* parent, int32_t kind, int32_t owner, const char* caption,
                           const char* defaultName)
{
    if (defaultName && *defaultName)
        SetDefaultOption(db, kind, defaultName, owner);
    int result = PropertySheetRules::kResultCancel;
    if (kind == KORVAX_OPTION_PRINT) {
        // The print sheet is owned by the active window, not the host's.
        // Its result is passed on: a sheet left with Cancel is no success.
        result = ConfigurePrintSetups(db, kind);
    } else {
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
    if (result != PropertySheetRules::kResultOk)
        return kErrorCancelled;
    if (kind == KORVAX_OPTION_FILTER)
        db.Notify(kNotifyFiltersEdited, db.CurrentEntry(), kNotifyNoValue);
    else if (kind == KORVAX_OPTION_SORT)
        db.Notify(kNotifyListSettingsEdited, db.CurrentEntry(), kNotifyNoValue);
    return kErrorNone;
}

void ConfigureProtection(TDBManager& db, void* parent)
{
    TPassWordDialog dialog(db.Password(), db.FileState().compressed);
    if (WidgetsAvailable()) {
        const ParentWindowScope owner(parent);
        RunPasswordDialog(dialog, nullptr);
    }
    // Cancel leaves the dialog's start values, so the database keeps its own.
    db.SetProtection(dialog.Password(), dialog.Compressed());
}

} // namespace korvax
