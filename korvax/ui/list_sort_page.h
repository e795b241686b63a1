#pragma once
// TListSortAndDisplayDialog: the page on which a user edits one named list
// view (the columns of a host's list) or one named sort setting (its keys).
// The data fields still available stand on the left, the columns or keys on
// the right; each right item carries a working copy that the option controls
// edit and that leaving the page writes into the setting.
//
// The controls are mirrored in Controls; the widget shows them and writes
// the user's input straight back before it calls the handler. Texts are 1252.

#include "korvax/ui/property_page.h"
#include "korvax/settings/list_sort_settings.h"

#include <functional>
#include <string>
#include <vector>

namespace korvax {

class TDBFieldInfo;
class TDBManager;

class TListSortAndDisplayDialog : public TPropertyPage {
public:
    struct AlignmentChoice {
        const char* text;
        uint8_t data;
    };
    static const std::vector<AlignmentChoice>& AlignmentChoices();

    struct ActiveItem {
        std::string text;
        TListSortAndDisplayFieldInfo copy;
    };

    struct Controls {
        std::vector<std::string> available;
        int availableSelection = -1;
        std::vector<ActiveItem> active;
        int activeSelection = -1;
        // View page.
        std::string caption;
        int alignmentItem = -1;
        std::string width;
        bool readOnly = false;
        // Sort page.
        bool ascending = false;
        bool punctuation = false;
        bool notify = false;
        bool ignoreCategories = false;   // a check box the page does not show

        bool allEnabled = false;
        bool addEnabled = false;
        bool removeEnabled = false;
        bool clearEnabled = false;
        bool upEnabled = false;
        bool downEnabled = false;
        bool optionsEnabled = false;     // the column's or key's own controls
    };

    // A view page (kind 0) or a sort page for the setting of that name.
    TListSortAndDisplayDialog(TDBManager& db, const std::string& settingName, bool viewPage);

    std::string Title() const override;
    void SetupWindow() override;
    void SetActive() override;
    bool KillActive() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    bool IsViewPage() const { return viewPage_; }
    Controls& State() { return controls_; }
    const Controls& State() const { return controls_; }

    // The user's actions; the widget has written the controls' state first.
    void CmAddField();
    void CmAddAll();
    void CmRemoveField();
    void CmRemoveAll();
    void CmMoveUp();
    void CmMoveDown();
    void CmAscending();
    void CmPunctuation();
    void EvListSelChange();
    void EvCaptionChange();
    void EvWidthChange();
    void EvAlignmentChange();
    void CmReadOnly();

    // Told when the page changed its controls by itself (SetActive).
    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    uint8_t Kind() const { return viewPage_ ? kSettingKindView : kSettingKindSort; }
    TListAndSortDisplayFieldInfoData* Setting();
    bool Eligible(const TDBFieldInfo& field) const;
    TListSortAndDisplayFieldInfo NewColumn(const std::string& fieldName, bool ascending, bool stringSort) const;
    void MoveToActive(int index, TListSortAndDisplayFieldInfo copy);
    void MoveToAvailable(int index);
    ActiveItem* Selected();
    void UpdateControls();

    TDBManager& db_;
    std::string settingName_;
    bool viewPage_;
    bool updating_ = false;
    Controls controls_;
    std::function<void()> changed_;
};

// The page of a list view or sort setting for the settings list (installed
// by InstallUiHooks).
TPropertyPage* MakeListSortPage(TExPropertySheet* parent, TDBManager* database,
                                TListAndSortDisplayFieldInfoData& setting);

} // namespace korvax
