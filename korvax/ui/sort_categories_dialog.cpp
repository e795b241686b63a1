/*
 * Carries the sort choices from the remembered state into the dialog's fields, back on OK, and on
 * into a request. Only CmOk writes the state, so a cancelled dialog leaves it unchanged.
 */
#include "korvax/ui/sort_categories_dialog.h"

namespace korvax {

SortDialogState& RememberedSortChoices()
{
    static SortDialogState state;
    return state;
}

TDbSortDlg::TDbSortDlg(SortDialogState& state) : state_(state)
{
    // The first flag set wins; with none set, the whole database is chosen.
    scope = state.wholeDatabase ? kWholeDatabase
          : state.childrenAndSubgroups ? kChildrenAndSubgroups
          : state.children ? kChildren
                           : kWholeDatabase;
    numbers = !state.asStrings;
    punctuation = state.punctuation;
    descending = !state.ascending;
}

void TDbSortDlg::CmOk()
{
    state_.wholeDatabase = scope == kWholeDatabase;
    state_.children = scope == kChildren;
    state_.childrenAndSubgroups = scope == kChildrenAndSubgroups;
    state_.asStrings = !numbers;
    state_.punctuation = punctuation;
    state_.ascending = !descending;
}

// With id 7, children alone gives 7 and false, childrenAndSubgroups 7 and true.
SortCategoriesRequest TDbSortDlg::Request(const SortDialogState& state, int32_t selectedId)
{
    // "Zeichenketten" or "Zahlen" is remembered but changes nothing here.
    return SortCategoriesRequest{state.wholeDatabase ? -2 : selectedId,
                                 state.wholeDatabase || state.childrenAndSubgroups, state.ascending,
                                 state.punctuation};
}

} // namespace korvax
