#pragma once
// TTablePrintDialog: the page "Ausgabefelder" of a print set-up. The user
// chooses and orders the output columns and sets, per column, title,
// heading, alignment, size, sums and centring, and for the whole set-up the
// two table fonts, line thickness and colour, spacing, three options, the
// text to ignore and the sort setting.
//
// The page edits the stored set-up of its name in the database's list and,
// when it has one, the preview's working set-up as well. Leaving the page
// writes the controls into both.
//
// The controls are mirrored in Controls; the widget shows them and writes
// the user's input straight back before it calls the handler. Texts are
// 1252.

#include <functional>
#include <string>
#include <vector>

#include "korvax/print/print_item.h"
#include "korvax/ui/property_page.h"

namespace korvax {

class TDBManager;
struct TPrintData;

class TTablePrintDialog : public TPropertyPage {
public:
    static constexpr int kHelpContext = 3600;

    struct AlignmentChoice {
        const char* text;
        int16_t data;
    };
    static const std::vector<AlignmentChoice>& AlignmentChoices();

    struct ShownItem {
        std::string text;
        TPrintItem column;
    };

    struct Controls {
        std::vector<std::string> available;   // sorted
        int availableSelection = -1;
        std::vector<ShownItem> shown;
        int shownSelection = -1;
        // The set-up.
        std::string lineWidth, spacing;
        bool showPictures = false, fitToWidth = false, singleLine = false, ignore = false;
        std::string ignoreText;
        bool sorted = false;
        // The selected column.
        std::string columnTitle, heading, width, height;
        int alignmentItem = -1;
        bool autoWidth = false, autoHeight = false, widthIsMaximum = false, heightIsMaximum = false;
        bool sum = false, subtotals = false, centered = false;

        bool allEnabled = false, addEnabled = false, clearEnabled = false, removeEnabled = false;
        bool upEnabled = false, downEnabled = false;
        bool columnEnabled = false;   // title, heading, alignment, both "automatisch", centring
        bool widthEnabled = false, heightEnabled = false;
        bool widthMaximumEnabled = false, heightMaximumEnabled = false;
        bool sumEnabled = false, subtotalsEnabled = false;
    };

    // working: the preview's set-up that receives the same changes, or null.
    TTablePrintDialog(TDBManager& db, const std::string& setupName, TPrintData* working);

    std::string Title() const override { return "Ausgabefelder"; }
    bool HasHelp() const override { return true; }
    void SetupWindow() override;
    void SetActive() override;
    bool KillActive() override;
    void Help() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }

    // The user's actions; the widget has written the controls' state first.
    void CmAdd();
    void CmAddAll();
    void CmRemove();
    void CmRemoveAll();
    void CmUp();
    void CmDown();
    void EvSelectionChange();
    void EvTitleChange();
    void EvHeadingChange();
    void EvWidthChange();
    void EvHeightChange();
    void EvAlignmentChange();
    void CmAutoWidth();
    void CmAutoHeight();
    void CmWidthMaximum();
    void CmHeightMaximum();
    void CmSum();
    void CmSubtotals();
    void CmCentered();
    // 111, 112: the font chooser on the stored set-up's fonts; 115 the
    // colour chooser on its line colour.
    void CmTitleFont(QWidget* owner);
    void CmFieldFont(QWidget* owner);
    void CmLineColor(QWidget* owner);
    // 133: the sort setting sheet; the chosen setting becomes the sort
    // setting of both set-ups.
    void CmSortSetting(QWidget* owner);

    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    TPrintData* Stored();
    TPrintItem NewColumn(const std::string& fieldName) const;
    void MoveToShown(int index);
    void MoveToAvailable(int index);
    ShownItem* Selected();
    void UpdateControls();

    TDBManager& db_;
    std::string setupName_;
    TPrintData* working_;
    int storedIndex_ = -1;
    bool suppress_ = false;
    Controls controls_;
    std::function<void()> changed_;
};

// The sort setting sheet ("Sortierung festlegen"): runs the sheet of the
// database's sort settings with the current setting selected; 1 after OK.
// InstallUiHooks installs RunSortSettingSheet; tests put in their own.
using SortSettingSheetRunner = int (*)(TDBManager& db, QWidget* owner);
void SetSortSettingSheetRunner(SortSettingSheetRunner runner);
int RunSortSettingSheet(TDBManager& db, QWidget* owner);

} // namespace korvax
