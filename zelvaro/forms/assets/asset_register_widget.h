#pragma once
// The asset register "Anlagen verwalten" and its disposal dialog
// "Entnahme durch Verkauf" on Qt Widgets. Each mirrors its rule class
// (asset_register_logic.h): what the user typed goes into the rules, one
// handler runs, the rules' state is shown again.

#include <memory>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zelvaro {
class CDBDateEdit;
class CIntegerEdit;
class CTreeListCtrl;
} // namespace zelvaro

namespace zelvaro::bookings {

class CAFAVerwaltung;
class CAFAVerkauf;
class QtAssetPrompts;

class CAFAVerwaltungDialog : public QDialog {
public:
    explicit CAFAVerwaltungDialog(QWidget* parent = nullptr);
    ~CAFAVerwaltungDialog() override;

    CAFAVerwaltung& Logic() { return *logic_; }
    // Shows the rules' state (tests and screenshots change the rules first).
    void Push();

private:
    template <typename F> void Act(F&& action);
    void Pull();
    void ComboChosen(QComboBox* combo, int id);
    // The steps of the constructor, in their order.
    struct PaneButtons;
    QGroupBox* MakeTablePane(PaneButtons& buttons);
    QGroupBox* MakeAssetPane(PaneButtons& buttons);
    QGroupBox* MakePlanPane(PaneButtons& buttons);
    QGroupBox* MakeActionPane(PaneButtons& buttons);
    QHBoxLayout* MakeBottomRow(PaneButtons& buttons);
    void SetTabOrder(const PaneButtons& buttons);
    void ConnectControls(const PaneButtons& buttons);

    std::unique_ptr<QtAssetPrompts> prompts_;
    std::unique_ptr<CAFAVerwaltung> logic_;
    bool pushing_ = false;
    int shownPlan_ = -1;

    CTreeListCtrl* tree_;
    QComboBox* alphabetisch_;
    QLineEdit* kontoNummer_;
    QComboBox* anlagekonto_;
    QCheckBox* unterkategorien_;
    QLineEdit* titel_;
    CDBDateEdit* datum_;
    CIntegerEdit* betrag_;
    QCheckBox* brutto_;
    QComboBox* steuern_;
    QComboBox* konto_;
    QCheckBox* beweglich_;
    QCheckBox* linear_;
    QCheckBox* erinnerung_;
    QLineEdit* jahre_;
    QTreeWidget* plan_;
    QComboBox* auswahl_;
    QComboBox* aktion_;
};

class CAFAVerkaufDialog : public QDialog {
public:
    CAFAVerkaufDialog(CAFAVerkauf& logic, QWidget* parent = nullptr);
    void accept() override;

private:
    void Pull();
    CAFAVerkauf& logic_;
    CDBDateEdit* datum_;
    CIntegerEdit* betrag_;
    QCheckBox* brutto_;
    QComboBox* steuern_;
    QComboBox* konto_;
};

// Makes "Anlagen..." of the main frame run the register.
void RegisterAssetRegister();

} // namespace zelvaro::bookings
