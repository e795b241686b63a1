#include "korvax/ui/install_hooks.h"

#include "korvax/ui/list_sort_page.h"
#include "korvax/ui/qt_ui_services.h"
#include "korvax/ui/sort_categories_dialog.h"
#include "korvax/views/hooks.h"

namespace korvax {

void InstallUiHooks()
{
    SetListSortPageMaker(&MakeListSortPage);
    SetSortCategoriesDialogRunner(&SortCategoriesWithDialog);
    InstallQtUiServices();
}

void UninstallUiHooks()
{
    SetListSortPageMaker(nullptr);
    SetSortCategoriesDialogRunner(nullptr);
    UninstallQtUiServices();
}

} // namespace korvax
