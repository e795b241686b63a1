#pragma once
// The process-wide hooks of the views layer, which the engine's dialogs above
// it install (InstallUiHooks). Each setter's nullptr removes what was
// installed.

#include <cstdint>

namespace korvax {

class TDBManager;

// The dialog that asks how to sort the categories; it gives the export's
// result. Without it, the dialog counts as cancelled.
using SortCategoriesDialogRunner = int32_t (*)(TDBManager& db, int32_t startId);
void SetSortCategoriesDialogRunner(SortCategoriesDialogRunner runner);

// Installs the lookup of named filters into the query language
// (korvax/query/hooks.h).
void InstallViewsHooks();

} // namespace korvax
