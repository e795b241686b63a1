#pragma once
// The merge library's dialogs on Qt Widgets, mirroring the rules of
// korvax/odbc_merge/merge_dialogs.h. The merge library links them and
// installs them when it is loaded; without a QApplication they answer
// Cancel, as the headless library does.

#include "korvax/odbc_merge/merge_dialogs.h"

namespace korvax {

class QtMergeDialogs : public odbc_merge::MergeDialogs {
public:
    // "Daten importieren"
    bool ChooseImport(odbc_merge::ImportChoice& choice, void* parent) override;
    // "Exportdefinition bearbeiten" when editing, else "Daten exportieren"
    bool ChooseExport(odbc_merge::ExportChoice& choice, bool editing, void* parent) override;
};

} // namespace korvax
