#pragma once
// TConfigureBaseConfigDialog: the first page of a settings sheet. It lists
// the named settings of one list (any TBaseConfigClass) visible under an
// owner filter, creates, copies, deletes and renames them, keeps their
// descriptions, and exports and imports the whole list as a settings file.
// Whenever the shown entry changes it puts that entry's own pages
// (CreatePage) into the sheet behind itself.
//
// The list's DefaultName always names the entry the page shows, so that after
// the sheet closes it names the entry selected last (empty when none was).
//
// The controls are mirrored in Controls; the widget shows them and writes the
// user's input straight back before it calls the handler. Texts are 1252.

#include "korvax/ui/property_page.h"

#include <functional>
#include <string>
#include <vector>

namespace korvax {

class PropertySheetRules;
class TBaseConfigClass;
class TDBManager;

class TConfigureBaseConfigDialog : public TPropertyPage {
public:
    struct Controls {
        std::string name;               // 108: the shown entry's name; New and Rename take it
        std::vector<std::string> items; // 106: names of the visible entries
        int selection = -1;
        std::string description;        // 107
        bool copyEnabled = false;
        bool deleteEnabled = false;
        bool renameEnabled = false;
        bool exportEnabled = false;
    };

    // Chooses a file (engine path) to open or to save; false on Cancel.
    using FileChooser = std::function<bool(std::string& path, bool open, const std::string& filter)>;

    // Sets the list's owner filter. The page joins the sheet as its first
    // page; the caller adds no further pages.
    TConfigureBaseConfigDialog(PropertySheetRules& sheet, TDBManager& db, TBaseConfigClass& list,
                               int32_t ownerFilter);

    std::string Title() const override;
    bool HasHelp() const override { return true; }
    void Help() override;
    void SetupWindow() override;
    bool KillActive() override;
    bool Apply() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }
    const Controls& State() const { return controls_; }

    // The user's actions; the widget has written the controls' state first.
    void LbnSelChange();
    void CmNew();
    void CmCopy();
    void CmDelete();
    void CmRename();
    void CmImport();
    void CmExport();

    // The file dialogs (tests replace them).
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Told when the page changed its controls by itself.
    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    void FillList();
    void EnableButtons();
    // Position of the visible entry the selected item names; -1 for none.
    int32_t SelectedEntry() const;
    std::string FreeName(const std::string& base, bool numberAlways) const;
    void Inform(const char* text) const;
    void Changed();

    PropertySheetRules& sheet_;
    TDBManager& db_;
    TBaseConfigClass& list_;
    bool loadingList_ = true;
    Controls controls_;
    FileChooser chooseFile_;
    std::function<void()> changed_;
};

} // namespace korvax
