#pragma once
// TConfigurePrintoutDialog: the first page of a database's print settings
// sheet ("Druckeinstellungen: Tabellarischer Ausdruck"). It lists the stored
// print set-ups, creates, copies, renames and deletes them, edits their
// descriptions and exchanges the whole list with ".prn" files. Selecting a
// set-up makes it the database's default print set-up and puts its output
// fields and page set-up pages into the sheet behind this page.
//
// Texts are German on a German system, English otherwise. Every change acts
// on the database's list at once. The controls are mirrored in Controls;
// texts are 1252.

#include <functional>
#include <string>
#include <vector>

#include "korvax/ui/property_page.h"

class QWidget;

namespace korvax {

class PropertySheetRules;
class TDBManager;

class TConfigurePrintoutDialog : public TPropertyPage {
public:
    static constexpr int kHelpContext = 40;

    struct Controls {
        std::vector<std::string> names;
        int selection = -1;
        std::string name;          // the name edit
        std::string description;   // the description edit
        bool selectedEnabled = false;   // delete, rename, copy, export
    };

    TConfigurePrintoutDialog(PropertySheetRules& sheet, TDBManager& db);

    std::string Title() const override;
    bool HasHelp() const override { return true; }
    void SetupWindow() override;
    bool KillActive() override;
    bool Apply() override;
    void Help() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }

    // The user's actions; the widget has written the controls' state first.
    void EvSelectionChange();
    void CmNew();
    void CmCopy();
    void CmDelete();
    void CmRename();
    // With a path (a 1252 file name) the file dialogs are skipped.
    void CmImport(QWidget* owner, const std::string* path = nullptr);
    void CmExport(QWidget* owner, const std::string* path = nullptr);

    // The name of the set-up whose description the edit shows (one for the
    // whole module).
    static std::string& CurrentName();

    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    void Message(const char* german, const char* english) const;
    void AppendAndSelect(const std::string& name);
    // The stored set-up the list's selection names; -1 when none.
    int32_t SelectedSetup() const;

    PropertySheetRules& sheet_;
    TDBManager& db_;
    Controls controls_;
    std::function<void()> changed_;
};

// The runner of ConfigurePrintSetups (installed by InstallUiHooks).
int RunPrintSetupSheet(TDBManager& db);

} // namespace korvax
