/*
 * Registers this layer's dialog functions with the layers below as plain function pointers, and on
 * removal sets each of them back to null before the shared preview printer, the settings pages and
 * the Qt services are released.
 */
#include "korvax/ui/install_hooks.h"

#include "korvax/actions/hooks.h"
#include "korvax/core/hooks.h"
#include "korvax/print/hooks.h"
#include "korvax/print/layout/hooks.h"
#include "korvax/settings/hooks.h"
#include "korvax/ui/backup_dialog.h"
#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/list_sort_page.h"
#include "korvax/ui/output_fields_page.h"
#include "korvax/ui/print_preview_window.h"
#include "korvax/ui/print_setup_list_page.h"
#include "korvax/ui/print_setup_sheet.h"
#include "korvax/ui/qt_ui_services.h"
#include "korvax/ui/settings_entry_pages.h"
#include "korvax/ui/sort_categories_dialog.h"
#include "korvax/ui/window_helpers.h"
#include "korvax/views/hooks.h"

namespace korvax {

namespace {

// The plug-in library of an action when the caller named none that exists.
bool ChoosePluginWithDialog(std::string& path)
{
    // Cleared first, so a refusal never leaves the caller's unusable path behind.
    path.clear();
    // Without widgets no dialog can open; the caller gets false and an empty path.
    if (!WidgetsAvailable())
        return false;
    return FileOpenSaveDlg(nullptr, path, true, "Laufzeitbibliotheken (*.so)|*.so|", nullptr, kFileMustExist, nullptr,
                           nullptr);
}

} // namespace

void InstallUiHooks()
{
    // Each setter called here needs its counterpart with nullptr in UninstallUiHooks, or a pointer
    // would stay registered after removal.
    SetListSortPageMaker(&MakeListSortPage);
    SetBackupDialogRunner(&RunBackupDialog);
    SetPluginLibraryChooser(&ChoosePluginWithDialog);
    SetSortCategoriesDialogRunner(&SortCategoriesWithDialog);
    SetPrintPreviewRunner(&RunPrintPreview);
    SetPrintSetupSheetRunner(&RunPrintSetupSheet);
    SetScreenResolutionSource(&ScreenPixelsPerInchY);
    SetSortSettingSheetRunner(&RunSortSettingSheet);
    InstallSettingsPages();
    InstallQtUiServices();
}

void UninstallUiHooks()
{
    SetListSortPageMaker(nullptr);
    SetBackupDialogRunner(nullptr);
    SetPluginLibraryChooser(nullptr);
    SetSortCategoriesDialogRunner(nullptr);
    SetPrintPreviewRunner(nullptr);
    SetPrintSetupSheetRunner(nullptr);
    SetScreenResolutionSource(nullptr);
    SetSortSettingSheetRunner(nullptr);
    // Comes after the preview hook is cleared, so no new preview can start through it once the
    // printer is released.
    ReleasePreviewPrinter();
    UninstallSettingsPages();
    UninstallQtUiServices();
}

} // namespace korvax
