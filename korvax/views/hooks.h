#pragma once
// The process-wide hooks of the views layer, which the engine's dialogs above
// it install (InstallUiHooks), and the installer of this layer's own part of
// the core's hooks (korvax/core/hooks.h). Each setter's nullptr removes
// what was installed.

#include <cstdint>

namespace korvax {

class TDBManager;
class TExPropertySheet;
class TPropertyPage;
struct TListAndSortDisplayFieldInfoData;

// The page editing one list view or sort setting; without a maker no page
// is offered.
using ListSortPageMaker = TPropertyPage* (*)(TExPropertySheet* parent, TDBManager* database,
                                             TListAndSortDisplayFieldInfoData& setting);
void SetListSortPageMaker(ListSortPageMaker maker);

// The dialog that asks how to sort the categories; it gives the export's
// result. Without it, the dialog counts as cancelled.
using SortCategoriesDialogRunner = int32_t (*)(TDBManager& db, int32_t startId);
void SetSortCategoriesDialogRunner(SortCategoriesDialogRunner runner);

// Installs the stored forms of the named filters and of the list view and
// sort settings into the core's body reader and writer, and the lookup of
// named filters into the query language (korvax/query/hooks.h).
void InstallViewsHooks();

} // namespace korvax
