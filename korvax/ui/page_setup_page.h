#pragma once
// TDruckDialog: the page "Seite einrichten" of a print set-up: the two page
// titles with their fonts, visibility and alignment, page number and date,
// the four margins (mm, two decimals, at most 5 characters), the separator
// line and the orientation. It edits the set-up it is given: the preview's
// working set-up, or a stored set-up in the print configurations sheet.
//
// The controls are mirrored in Controls; the widget shows them and writes
// the user's input straight back. Texts are 1252.

#include <functional>
#include <string>

#include "korvax/ui/property_page.h"

namespace korvax {

class PropertySheetRules;
struct TPrintData;

class TDruckDialog : public TPropertyPage {
public:
    static constexpr int kMarginLength = 5;
    static constexpr int kHelpContext = 50;

    // A radio group: -1 none checked, else the alignment value (0 left,
    // 1 right, 2 centred).
    struct Controls {
        std::string title1, title2;
        bool showTitle1 = false, showTitle2 = false;
        int title1Align = -1, title2Align = -1;
        bool showPageNumber = false, showDate = false;
        int pageNumberAlign = -1, dateAlign = -1;
        std::string marginLeft, marginRight, marginTop, marginBottom;
        bool separatorLine = false, landscape = false;
    };

    // The set-up the page edits, looked up whenever it is needed (a stored
    // set-up may move in its list meanwhile); null: gone, nothing changes.
    using SetupLookup = std::function<TPrintData*()>;

    // sheet: the sheet whose Cancel button Apply turns into Close (may be
    // null).
    TDruckDialog(PropertySheetRules* sheet, TPrintData& setup);
    TDruckDialog(PropertySheetRules* sheet, SetupLookup setup);

    std::string Title() const override { return "Seite einrichten"; }
    bool HasHelp() const override { return true; }
    void SetActive() override;
    bool KillActive() override;
    bool Apply() override;
    void Help() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }
    TPrintData* Setup() { return setup_(); }

    // The font buttons: the font chooser on the set-up's font, stored at
    // once (which = 1, 2 titles, 0 page number and date).
    void CmFont(int which, QWidget* owner);

    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    PropertySheetRules* sheet_;
    SetupLookup setup_;
    Controls controls_;
    std::function<void()> changed_;
};

} // namespace korvax
