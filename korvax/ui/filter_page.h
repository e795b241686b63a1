#pragma once
// TFilterDialog: the page on which a user creates, renames and removes the
// named filters of a database and edits their conditions one by one. It
// works directly on the database's filter list: every change takes effect at
// once, and Cancel does not undo it.
//
// The controls are mirrored in Controls; the widget shows them and writes
// the user's input straight back before it calls the handler. Texts are 1252.

#include "korvax/ui/property_page.h"
#include "platform/cp1252_literal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvax {

class TDBManager;
struct TDBFilterPartsItem;

class TFilterDialog : public TPropertyPage {
public:
    // An item of a drop-down list: its text and its item data.
    struct Choice {
        std::string text;
        int32_t data;
    };
    // The connectives as the sorted list shows them, and the operators.
    static const std::vector<Choice>& ConnectiveChoices();
    static const std::vector<Choice>& OperatorChoices();

    static constexpr size_t kNameLimit = 1023;
    static constexpr size_t kValueLimit = 4095;

    struct Controls {
        std::vector<std::string> names;   // filter names in list order
        int nameSelection = -1;
        std::string nameText;             // the editable name box's text
        int connectiveItem = -1;
        int openingItem = -1;             // "" or "("
        std::vector<Choice> fields;       // sorted; data = field index
        int fieldItem = -1;
        int operatorItem = -1;
        std::string value;
        int closingItem = -1;             // "" or ")"
        std::vector<std::string> lines;   // the selected filter's conditions
        int lineSelection = -1;
        bool caseSensitive = false;
        bool exact = false;
        bool wildcard = false;
        bool startsWith = false;
        bool internalNames = false;

        bool renameEnabled = false;
        bool deleteFilterEnabled = false;
        bool newPartEnabled = false;
        bool deletePartEnabled = false;
    };

    TFilterDialog(TDBManager& db, std::string initialFilterName = std::string());

    std::string Title() const override { return "Filter erzeugen/ändern"_cp1252; }
    bool HasHelp() const override { return true; }
    void Help() override;
    void SetupWindow() override;
    void SetActive() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }
    const Controls& State() const { return controls_; }
    int CurrentFilter() const { return currentFilter_; }
    int CurrentCondition() const { return currentCondition_; }

    // The user's actions; the widget has written the controls' state first.
    void CmNewFilter();
    void CmRenameFilter();
    void CmDeleteFilter();
    void CmNewPart();
    void CmDeletePart();
    void FillPartList();       // another filter chosen in the name box
    void EvPartSelChange();    // another condition line chosen
    void EvPartChanged();      // any condition control changed
    void CmInternalNames();

    // Told when the page changed its controls by itself (SetActive).
    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    TDBFilterPartsItem* Filter(int index) const;
    void FillFieldBox();
    void StorePart();
    std::string ShownFieldName(int32_t fieldIndex) const;
    std::string Readable(int filter, int condition) const;
    bool NameRefused(const std::string& name, bool includeSelected);

    TDBManager& db_;
    int currentFilter_ = -1;
    int currentCondition_ = -1;
    std::string initialFilterName_;
    bool listSync_ = true;
    bool skipReload_ = false;
    bool settingValue_ = false;
    Controls controls_;
    std::function<void()> changed_;
};

} // namespace korvax
