#pragma once
// TDbSortDlg: the dialog that asks what to sort (the whole database or the
// children of the selected entry, with or without their sub-groups), in which
// order and how to compare. Its choices are kept for the process from one
// showing to the next. A rule class without widgets; texts are 1252.

#include <cstdint>

#include "korvax/views/sorting.h"

class QWidget;

namespace korvax {

// The remembered choices; each scope flag stands for one radio button.
struct SortDialogState {
    bool ascending = true;
    bool asStrings = true;
    bool wholeDatabase = true;
    bool children = false;
    bool childrenAndSubgroups = false;
    bool punctuation = false;
};

// The process's record.
SortDialogState& RememberedSortChoices();

class TDbSortDlg {
public:
    explicit TDbSortDlg(SortDialogState& state);

    // The radio buttons and the check box, as the widget shows them.
    enum Scope { kWholeDatabase, kChildren, kChildrenAndSubgroups };
    Scope scope = kWholeDatabase;
    bool numbers = false;       // "Zahlen" rather than "Zeichenketten"
    bool punctuation = false;
    bool descending = false;    // "Absteigend" rather than "Aufsteigend"

    // "Sortieren": the choices go back into the record.
    void CmOk();

    // The sort the record asks for, starting at the selected entry.
    static SortCategoriesRequest Request(const SortDialogState& state, int32_t selectedId);

private:
    SortDialogState& state_;
};

// Shows the dialog modally over the owner of the engine's dialogs (or the
// active window) with the remembered choices; true after "Sortieren".
bool RunSortCategoriesDialog(SortDialogState& state);

class TDBManager;
// KORVAX_SortCategories with the dialog (installed by InstallUiHooks).
int32_t SortCategoriesWithDialog(TDBManager& db, int32_t startId);

} // namespace korvax
