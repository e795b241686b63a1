#pragma once
// TDatenFeldTypDialog: the page on which a user edits the data fields of a
// database. Every field is edited on a working copy; only OK carries the
// deletions, additions, changes and the new order into the database, so
// Cancel leaves the fields as they were.
//
// The page's controls are mirrored in Controls: the widget shows them and
// writes what the user types or picks straight back, then calls the handler
// of the action. Texts are 1252.

#include "korvax/core/field_info.h"
#include "korvax/ui/sheet_page.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvax {

class TDBManager;

// An item of a drop-down list: its text and its item data.
struct ListChoice {
    const char* text;
    int32_t data;
};

class TDatenFeldTypDialog : public SheetPage {
public:
    static const std::vector<ListChoice>& TypeChoices();
    static const std::vector<ListChoice>& ContentKindChoices();
    static const std::vector<ListChoice>& SqlTypeChoices();

    // A list entry: the shown text and the working copy of its field.
    struct Entry {
        std::string text;
        TDBFieldInfo field;
    };

    // What the controls show. Item indexes are -1 when nothing is selected.
    struct Controls {
        std::vector<Entry> entries;   // the field list
        int fieldSelection = -1;
        std::string name;
        int typeItem = -1;
        bool standardChecked = false; // kept for the record; nothing reads it
        int contentKindItem = -1;     // a list the page never shows
        int sqlTypeItem = -1;
        std::string caption;
        std::string decimals;
        std::string initialValue;
        bool counting = false;
        std::string counterStart;
        std::string maxLength;
        bool hasMin = false;
        std::string minimum;
        bool hasMax = false;
        std::string maximum;
        bool readOnly = false;
        std::vector<std::string> linkFields;   // sorted
        int linkFieldItem = -1;
        std::string linkDatabaseText;          // the widget shortens it to fit

        bool newEnabled = false;
        bool deleteEnabled = false;
        bool upEnabled = false;
        bool downEnabled = false;
        bool editEnabled = false;              // name, type, SQL type, caption, initial value, read only
        bool contentKindEnabled = false;
        bool numberEnabled = false;            // decimals, counter, start value, minimum, maximum
        bool lengthEnabled = false;
        bool linkEnabled = false;              // "..." and the link display field
    };

    static constexpr int kDecimalsLimit = 20;

    // db may be null: the page then edits nothing but shows the list empty.
    // initialField names the field the list selects at start (may be null).
    TDatenFeldTypDialog(TDBManager* db, const TDBFieldInfo* initialField);

    std::string Title() const override { return "Datenfelder konfigurieren"; }
    void SetupWindow() override;
    void SetActive() override;
    bool KillActive() override;
    // OK: the edited list goes into the database.
    bool Apply() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }
    const Controls& State() const { return controls_; }
    const std::vector<int32_t>& DeletedSerials() const { return deleted_; }

    // The user's actions; the widget has written the controls' state first.
    void CbnSelChangeField();
    void CbnSelChangeType();
    void CmNew();
    void CmDelete();
    void CmMoveUp();
    void CmMoveDown();
    // The link file the chooser starts with (the shown field's), and the
    // file the user chose in it.
    std::string LinkDatabaseStart() const;
    void CmLinkDatabase(const std::string& chosenFile);

    bool HasFieldName(const std::string& name) const;
    void FillLinkFieldList(const std::string& file);

    // Told when the page changed its controls by itself (SetActive).
    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    void SelectionUpdate();
    void EnableByType();
    void Store(TDBFieldInfo& field, std::string& text);
    void Load(const TDBFieldInfo& field);
    int32_t TypeShown() const;

    TDBManager* db_;
    const TDBFieldInfo* initialField_;
    int previousSelection_ = -1;
    std::vector<int32_t> deleted_;
    Controls controls_;
    std::function<void()> changed_;
};

} // namespace korvax
